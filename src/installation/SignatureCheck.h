#pragma once
// What the installers do with the signatures of what they install, by the
// settings file's signature policy (VERIFY=) and trusted keys (TRUSTKEY=),
// which the application reads (app/SignatureSettings.h):
//   off      nothing is checked (the default; media and packages install as
//            they always did)
//   warn     a medium or file that is unsigned or not signed as it is now by a
//            trusted key is reported, and installed
//   require  it is refused before anything is changed
// A policy the program does not know counts as require: an administrator who
// wrote one wanted signatures checked.

#include "security/MediaSignature.h"
#include "port/UserInterface.h"
#include "release/VidFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

enum class SignaturePolicy { off, warn, require };

// What the check of one medium or file decided.
struct SignatureVerdict {
    bool proceed = true;
    // For the confirmation window: who signed it, or that it is unsigned or
    // not correctly signed; empty when the policy is off.
    std::string signer;
    // Under warn, for the update log; empty otherwise.
    std::string warning;
    // A refusal the caller reports itself (checkReleaseOrder); empty otherwise.
    std::string refusal;
};

class SignatureCheck {
public:
    SignatureCheck(SignaturePolicy policy, std::vector<TrustedKey> trusted);

    SignaturePolicy policy() const { return policy_; }
    bool enabled() const { return policy_ != SignaturePolicy::off; }

    // Checks the medium (a directory) or file; `what` names it in the
    // messages ("The release medium /media/cdrom"). A refusal (require) is
    // shown as an error, a warning (warn) as a warning.
    SignatureVerdict check(const std::string& target, const std::string& what, UserInterface& ui) const;
    // A signature shows who made a change file, not that it is new: a signed
    // change file of a release the installation already has, or of one older
    // than an installed release (the release installer's rule,
    // release/ReleaseOrder.h), would be applied again. Under require such a
    // file is refused: `proceed` is false and `refusal` says why, for the
    // caller to report with its error code (LifReleaseNotNewer). Under warn
    // it goes on with a warning, shown and kept for the update log.
    SignatureVerdict checkReleaseOrder(const VidFile& vid, const std::string& releaseID, const std::string& what,
                                       UserInterface& ui) const;
    // Who signed the medium or file, as the verdict's `signer` says it, without
    // showing anything (for lists of what may be installed).
    std::string signerOf(const std::string& target) const;

    // The texts that name what is checked.
    static std::string mediumName(const std::string& path);
    static std::string archiveName(const std::string& path);
    static std::string changeFileName(const std::string& path);

    // The line an update log gets for a warning: a row without a change
    // identifier whose reason is "Signature".
    static std::string logLine(const std::string& warning);

private:
    std::string signerText(const SignatureReport& report) const;

    SignaturePolicy policy_;
    std::vector<TrustedKey> trusted_;
};

} // namespace libraxis
