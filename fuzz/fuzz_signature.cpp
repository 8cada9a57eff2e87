// Feeds arbitrary bytes to the signature file reader (and the key file
// readers): a file it accepts has the one form the writer gives it, so the
// manifest written again from what was read is byte for byte the signed part;
// a file it refuses says why.
#include "security/MediaSignature.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    libraxis::SignatureReadError error;
    std::optional<libraxis::SignatureFile> file = libraxis::parseSignatureFile(text, error);
    if (!file) {
        if (error.message().empty())
            std::abort();
    } else {
        for (const libraxis::ManifestEntry& entry : file->entries)
            if (!libraxis::isManifestPath(entry.path))
                std::abort();
        std::vector<libraxis::ManifestEntry> entries = file->entries;
        if (libraxis::manifestText(file->kind, file->signer, entries) != file->manifest)
            std::abort();
        if (text.substr(0, file->manifest.size()) != file->manifest)
            std::abort();
        (void)libraxis::signatureMatches(*file);
    }

    libraxis::PublicKey publicKey{};
    libraxis::SecretKey secretKey{};
    std::string keyError;
    if (!libraxis::parsePublicKeyFile(text, publicKey, keyError) && keyError.empty())
        std::abort();
    keyError.clear();
    if (!libraxis::parseSecretKeyFile(text, secretKey, keyError) && keyError.empty())
        std::abort();
    return 0;
}
