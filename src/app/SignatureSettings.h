#pragma once
// The meaning of the settings file's signature lines for the installers:
// the policy (VERIFY=) and the trusted keys (TRUSTKEY=) of a SignatureCheck.

#include "app/SettingsFile.h"
#include "installation/SignatureCheck.h"

#include <vector>

namespace libraxis {

SignaturePolicy signaturePolicyOf(const SettingsFile& settings);
// The trusted keys of the settings file; lines whose key is not a valid public key are left out.
std::vector<TrustedKey> trustedKeysOf(const SettingsFile& settings);
// The check the installers make by the settings file as it is now.
SignatureCheck signatureCheckOf(const SettingsFile& settings);

} // namespace libraxis
