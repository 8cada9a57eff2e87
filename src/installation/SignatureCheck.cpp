/*
 * Applies the signature policy to what is about to be installed and hands the caller a verdict.
 * check() verifies a medium or file against the trusted keys, while checkReleaseOrder() compares a
 * release with the installed ones; with the policy off both return a default verdict before doing
 * any of that work. Under warn the text is shown and also kept in the verdict, and under require
 * `proceed` becomes false, which the caller has to test. check() shows its refusal itself, whereas
 * checkReleaseOrder() only returns the text.
 */
#include "installation/SignatureCheck.h"

#include "text/CaseInsensitive.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "release/ReleaseOrder.h"

#include <utility>

namespace libraxis {

namespace {


// "%s1" is looked for first because "%s" is also the start of "%s1": filling "%s" with "disk"
// there would leave "disk1". A text without "%s1" takes only `first`; the other two values are
// dropped.
std::string fill(TextId id, const std::string& first, const std::string& second = {},
                 const std::string& third = {})
{
    std::string text = libraxis::text(id);
    if (text.find("%s1") != std::string::npos) {
        text = replace(text, "%s1", first);
        text = replace(text, "%s2", second);
        return replace(text, "%s3", third);
    }
    return replace(text, "%s", first);
}

} // namespace

SignatureCheck::SignatureCheck(SignaturePolicy policy, std::vector<TrustedKey> trusted)
    : policy_(policy), trusted_(std::move(trusted))
{
}

std::string SignatureCheck::mediumName(const std::string& path) { return fill(TextId::SignatureMedium, path); }
std::string SignatureCheck::archiveName(const std::string& path) { return fill(TextId::SignatureArchive, path); }
std::string SignatureCheck::changeFileName(const std::string& path) { return fill(TextId::SignatureChangeFile, path); }

std::string SignatureCheck::logLine(const std::string& warning)
{
    // The row's own line end is added after the loop, so a warning of several lines still gives a
    // single row: "a\nb" is logged as "a b".
    std::string line = "\tSignature\t" + warning;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line + '\n';
}

std::string SignatureCheck::signerText(const SignatureReport& report) const
{
    if (report.valid())
        return fill(TextId::SignatureSignedBy, report.signerName);
    // An unsigned target has a text of its own; every other invalid state is told with the
    // report's problem.
    return report.state == SignatureReport::State::unsigned_ ? libraxis::text(TextId::SignatureUnsigned)
                                                             : fill(TextId::SignatureNotCorrectlySigned, report.problem());
}

std::string SignatureCheck::signerOf(const std::string& target) const
{
    return policy_ == SignaturePolicy::off ? std::string() : signerText(verifyTarget(target, &trusted_));
}

SignatureVerdict SignatureCheck::check(const std::string& target, const std::string& what, UserInterface& ui) const
{
    SignatureVerdict verdict;
    if (policy_ == SignaturePolicy::off)
        return verdict;
    const SignatureReport report = verifyTarget(target, &trusted_);
    verdict.signer = signerText(report);
    if (report.valid())
        return verdict;
    const std::string problem = report.problem();
    if (policy_ == SignaturePolicy::require) {
        // `warning` stays empty here; the refusal shows only in `proceed` and in the message.
        verdict.proceed = false;
        const std::string text = replaceProgramMacro(fill(TextId::SignatureRefused, what, problem));
        ui.showMessage({messageBoxTitle(), text, MessageStyle::error(), TextId::SignatureRefused});
        return verdict;
    }
    verdict.warning = replaceProgramMacro(fill(TextId::SignatureWarned, what, problem));
    ui.showMessage({messageBoxTitle(), verdict.warning, MessageStyle::warning(), TextId::SignatureWarned});
    return verdict;
}

SignatureVerdict SignatureCheck::checkReleaseOrder(const VidFile& vid, const std::string& releaseID,
                                                   const std::string& what, UserInterface& ui) const
{
    SignatureVerdict verdict;
    if (policy_ == SignaturePolicy::off)
        return verdict;
    const ReleaseComparison comparison = compareWithInstalled(vid, releaseID);
    if (comparison.standing == ReleaseStanding::newer)
        return verdict;
    // A standing other than newer or installed is told as not newer, and that text also names the
    // installed release that stands against it.
    const std::string reason = comparison.standing == ReleaseStanding::installed
                                   ? fill(TextId::SignatureReleaseInstalled, what, releaseID)
                                   : fill(TextId::SignatureReleaseNotNewer, what, releaseID, comparison.installedID);
    if (policy_ == SignaturePolicy::require) {
        verdict.proceed = false;
        verdict.refusal = fill(TextId::SignatureReleaseRefused, reason);
        return verdict;
    }
    verdict.warning = fill(TextId::SignatureReleaseWarned, reason);
    ui.showMessage({messageBoxTitle(), verdict.warning, MessageStyle::warning(), TextId::SignatureReleaseWarned});
    return verdict;
}

} // namespace libraxis
