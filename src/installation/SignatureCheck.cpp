#include "installation/SignatureCheck.h"

#include "text/CaseInsensitive.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "release/ReleaseOrder.h"

#include <utility>

namespace libraxis {

namespace {

constexpr unsigned long refusedText = 12600;
constexpr unsigned long warnedText = 12601;
constexpr unsigned long signedByText = 12602;
constexpr unsigned long unsignedText = 12603;
constexpr unsigned long notCorrectlySignedText = 12604;
constexpr unsigned long mediumText = 12605;
constexpr unsigned long archiveText = 12606;
constexpr unsigned long changeFileText = 12607;
constexpr unsigned long releaseInstalledText = 12608;
constexpr unsigned long releaseNotNewerText = 12609;
constexpr unsigned long releaseRefusedText = 12610;
constexpr unsigned long releaseWarnedText = 12611;

std::string fill(unsigned long id, const std::string& first, const std::string& second = {},
                 const std::string& third = {})
{
    std::string text = LoadStringA(id);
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

std::string SignatureCheck::mediumName(const std::string& path) { return fill(mediumText, path); }
std::string SignatureCheck::archiveName(const std::string& path) { return fill(archiveText, path); }
std::string SignatureCheck::changeFileName(const std::string& path) { return fill(changeFileText, path); }

std::string SignatureCheck::logLine(const std::string& warning)
{
    std::string line = "\tSignature\t" + warning;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line + '\n';
}

std::string SignatureCheck::signerText(const SignatureReport& report) const
{
    if (report.valid())
        return fill(signedByText, report.signerName);
    return report.state == SignatureReport::State::unsigned_ ? LoadStringA(unsignedText)
                                                             : fill(notCorrectlySignedText, report.problem());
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
        verdict.proceed = false;
        const std::string text = replaceProgramMacro(fill(refusedText, what, problem));
        ui.showMessage({messageBoxTitle(), text, MessageStyle::error(), refusedText});
        return verdict;
    }
    verdict.warning = replaceProgramMacro(fill(warnedText, what, problem));
    ui.showMessage({messageBoxTitle(), verdict.warning, MessageStyle::warning(), warnedText});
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
    const std::string reason = comparison.standing == ReleaseStanding::installed
                                   ? fill(releaseInstalledText, what, releaseID)
                                   : fill(releaseNotNewerText, what, releaseID, comparison.installedID);
    if (policy_ == SignaturePolicy::require) {
        verdict.proceed = false;
        verdict.refusal = fill(releaseRefusedText, reason);
        return verdict;
    }
    verdict.warning = fill(releaseWarnedText, reason);
    ui.showMessage({messageBoxTitle(), verdict.warning, MessageStyle::warning(), releaseWarnedText});
    return verdict;
}

} // namespace libraxis
