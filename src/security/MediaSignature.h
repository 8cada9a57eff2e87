#pragma once
// Detached signatures of release media and package files (libsodium:
// Ed25519 signatures, SHA-256 digests).
//
// A signature file holds a manifest (every signed file's path, size and
// SHA-256 digest, and the signer's public key) and the Ed25519 signature over
// the manifest's bytes; its format is described in
// docs/files/signature-files.md. A medium (a directory) is signed by
// MEDIUM.LXSIG in its root, covering every file below the root but that one;
// a single file (a package archive, a change file) by "<file>.lxsig" beside it.
//
// The reader is fed untrusted files: it never trusts a count or a length it
// reads, and says which line is damaged and why.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Digest = std::array<unsigned char, 32>;
using SignatureBytes = std::array<unsigned char, 64>;

// The name of a medium's signature file in its root, and the suffix of a single file's.
inline constexpr std::string_view mediumSignatureName = "MEDIUM.LXSIG";
inline constexpr std::string_view fileSignatureSuffix = ".lxsig";
// The largest signature file read: a million files of about 100 bytes a line.
inline constexpr std::size_t signatureFileLimit = 128u * 1024 * 1024;

// False when libsodium cannot be initialised (no randomness source).
bool signingAvailable();

// --- keys ---------------------------------------------------------------------

struct KeyPair {
    PublicKey publicKey{};
    SecretKey secretKey{};
    ~KeyPair();
};
std::optional<KeyPair> generateKeyPair();

// Base64 (the standard alphabet, with padding) of a public key, as the
// settings file's trusted keys and the key files hold it.
std::string publicKeyText(const PublicKey& key);
std::optional<PublicKey> parsePublicKeyText(std::string_view text);

// The key files: a first line naming the kind, then "ed25519<TAB><base64>".
std::string publicKeyFileText(const PublicKey& key);
std::string secretKeyFileText(const SecretKey& key);
// False with `error` set when the text is not such a file (a secret key must
// also hold its own public half).
bool parsePublicKeyFile(std::string_view text, PublicKey& key, std::string& error);
bool parseSecretKeyFile(std::string_view text, SecretKey& key, std::string& error);

// --- the signature file -------------------------------------------------------

enum class SignedKind { medium, file };

struct ManifestEntry {
    std::string path; // relative, "/"-separated; the file's own name for a single file
    std::uint64_t size = 0;
    Digest digest{};
};

struct SignatureFile {
    SignedKind kind = SignedKind::medium;
    PublicKey signer{};
    std::vector<ManifestEntry> entries; // sorted by path, each path once
    SignatureBytes signature{};
    std::string manifest; // the bytes the signature covers
};

// Where a signature file could not be read: its line (from 1; 0 for the file
// as a whole) and what is wrong there.
struct SignatureReadError {
    std::size_t line = 0;
    std::string what;
    std::string message() const;
};

// Reads a signature file from memory; std::nullopt and `error` for anything
// that is not one. The signature itself is not checked here.
std::optional<SignatureFile> parseSignatureFile(std::string_view text, SignatureReadError& error);

// The manifest text of entries (which are sorted here), and the whole file
// with the signature made with `secret`.
std::string manifestText(SignedKind kind, const PublicKey& signer, std::vector<ManifestEntry>& entries);
std::string signedFileText(const std::string& manifest, const SecretKey& secret);
// Whether the signature covers the manifest and was made with the signer's key.
bool signatureMatches(const SignatureFile& file);

// Whether a path may stand in a manifest: relative, no "." or ".." or empty
// components, no control characters.
bool isManifestPath(std::string_view path);

// --- signing and checking files -----------------------------------------------

// The size and SHA-256 digest of a regular file; an error text for anything
// else (a directory, a device, a FIFO, an unreadable file).
struct FileDigest {
    std::uint64_t size = 0;
    Digest digest{};
    std::string error; // empty when the digest was made
};
FileDigest digestFile(const std::string& nativePath);

// The signature file of a medium's root or of a single file; for a medium a
// name differing only in case is found too.
std::string signatureFilePath(const std::string& target, SignedKind kind);
// Whether the target is a directory (a medium) or a file.
SignedKind signedKindOf(const std::string& target);

// The manifest entries of a medium or file as it is now; `problems` names the
// files that cannot be signed (not regular files, unreadable, names that
// cannot stand in a manifest).
struct FileProblem {
    std::string path; // relative to the root
    std::string what;
};
std::vector<ManifestEntry> collectEntries(const std::string& target, SignedKind kind,
                                          std::vector<FileProblem>& problems);

// Writes the signature file of a medium or file. An empty result on success,
// otherwise what stood in the way.
std::string signTarget(const std::string& target, const SecretKey& secret);

// A public key the installation trusts, with the name its administrator gave it.
struct TrustedKey {
    std::string name;
    PublicKey key{};
};

// What checking a medium or file against its signature found.
struct SignatureReport {
    enum class State {
        valid,        // signed by the trusted key, every file as signed
        unsigned_,    // no signature file
        damaged,      // the signature file cannot be read
        badSignature, // the signature does not match the manifest
        unknownKey,   // signed by a key that is not trusted
        filesDiffer,  // missing, extra or changed files
    };
    State state = State::unsigned_;
    std::string signatureFile; // native path
    std::string readError;     // damaged: the reader's message
    PublicKey signer{};
    std::string signerName; // the trusted key's name
    std::vector<std::string> missing, extra, changed;

    bool valid() const { return state == State::valid; }
    // What is wrong, naming the files ("changed: new/R2UP.LIF"); empty when valid.
    std::string problem() const;
};

// Checks a medium or a file. With `trusted` the signer must be one of those
// keys; without, any signer whose signature matches is accepted (the key is
// in the report). Files are compared only once the signature matches.
SignatureReport verifyTarget(const std::string& target, const std::vector<TrustedKey>* trusted);

} // namespace libraxis
