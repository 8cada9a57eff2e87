/*
 * Turns the signature lines held by SettingsFile into the policy and key list of one
 * SignatureCheck, working them out again from the settings on each call.
 */
#include "app/SignatureSettings.h"

#include "text/CaseInsensitive.h"

namespace libraxis {

SignaturePolicy signaturePolicyOf(const SettingsFile& settings)
{
    if (!settings.signaturePolicySet || settings.signaturePolicy.empty() || iequals(settings.signaturePolicy, "off"))
        return SignaturePolicy::off;
    if (iequals(settings.signaturePolicy, "warn"))
        return SignaturePolicy::warn;
    // A value that matches neither word, such as "requird", also ends here, so a misspelt policy
    // gives require and not off.
    return SignaturePolicy::require;
}

std::vector<TrustedKey> trustedKeysOf(const SettingsFile& settings)
{
    std::vector<TrustedKey> keys;
    for (const SettingsFile::TrustedKeyLine& line : settings.trustedKeys)
        if (const std::optional<PublicKey> key = parsePublicKeyText(line.key))
            keys.push_back({line.name, *key});
    return keys;
}

SignatureCheck signatureCheckOf(const SettingsFile& settings)
{
    return SignatureCheck(signaturePolicyOf(settings), trustedKeysOf(settings));
}

} // namespace libraxis
