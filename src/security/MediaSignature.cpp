/*
 * Writes and checks Ed25519 signatures over a single file or a directory tree. Signing collects
 * the size and SHA-256 digest of each file, writes them as a sorted text manifest and appends one
 * signature over the manifest's exact bytes. Checking parses that text strictly, verifies the
 * signature, looks the signer up if a list of trusted keys is given, then collects the files
 * afresh and compares the two lists. Because the signature covers bytes, manifestText() and
 * parseSignatureFile() must agree on every character. signingAvailable() has to succeed before
 * keys are made or used.
 */
#include "security/MediaSignature.h"

#include "text/CaseInsensitive.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathNames.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>

namespace libraxis {

namespace {

// Each header is a name, a tab and a format version. The parsers use the part before the tab in
// their messages, so the tab must stay.
constexpr std::string_view signatureHeader = "lxsviewsignature\t1";
constexpr std::string_view publicKeyHeader = "lxsviewpublickey\t1";
constexpr std::string_view secretKeyHeader = "lxsviewsecretkey\t1";
constexpr std::size_t maxEntries = 1000000;
constexpr std::size_t maxPathLength = 4096;

// The length libsodium gives includes a terminating zero: 32 bytes need 45 characters, and the
// text returned has 44.
std::string base64(const unsigned char* bytes, std::size_t count)
{
    std::string text(sodium_base64_encoded_len(count, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, count, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Exactly `N` bytes from canonical base64; nothing for anything else.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromBase64(std::string_view text)
{
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
    const char* end = nullptr;
    // The length is settled first: 44 characters for a 32-byte key, 88 for a 64-byte key or
    // signature. The subtracted 1 is the terminating zero.
    if (text.size() != sodium_base64_encoded_len(N, sodium_base64_VARIANT_ORIGINAL) - 1)
        return std::nullopt;
    // Given an end pointer, the decoder stops at a character it does not know and reports where,
    // instead of failing, so the end must be compared with the end of the text.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != N || end != text.data() + text.size())
        return std::nullopt;
    // One spelling only (the signed bytes have one form): what does not
    // encode back to the same text is refused, whatever the decoder let pass.
    if (base64(bytes.data(), bytes.size()) != text)
        return std::nullopt;
    return bytes;
}

// The library writes a terminating zero after the digits, so the buffer is one longer than the
// text, and that last character is dropped again.
std::string hex(const Digest& digest)
{
    std::string text(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
    text.pop_back();
    return text;
}

// Takes just the form hex() writes. The characters are checked before decoding because
// sodium_hex2bin accepts capitals as well.
std::optional<Digest> fromHex(std::string_view text)
{
    if (text.size() != 64)
        return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt; // one spelling only: the signed bytes have one form
    Digest digest{};
    std::size_t length = 0;
    if (sodium_hex2bin(digest.data(), digest.size(), text.data(), text.size(), nullptr, &length, nullptr) != 0 ||
        length != digest.size())
        return std::nullopt;
    return digest;
}

// The fields of a line separated by tabs.
std::vector<std::string_view> fields(std::string_view line, std::size_t most)
{
    // The last field keeps any tabs left over once `most` is reached. Callers that expect three
    // fields ask for four, so that a surplus tab shows up as a wrong count. The fields are views
    // into the line and hold no text of their own.
    std::vector<std::string_view> out;
    while (out.size() + 1 < most) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            break;
        out.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    out.push_back(line);
    return out;
}

// One spelling for each number: "0" passes, "007" does not. Twenty digits is the length of the
// largest 64-bit value, 18446744073709551615; a larger number of the same length is refused by
// from_chars as out of range.
std::optional<std::uint64_t> decimal(std::string_view text)
{
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Lines of a key or signature file: each ends in a line feed; a carriage
// return would change the signed bytes, so it is reported, not dropped.
class Lines {
public:
    // Keeps a view, so the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : text_(text) {}
    bool atEnd() const { return position_ >= text_.size(); }
    std::size_t number() const { return number_; }
    // The offset just after the line last read; parseSignatureFile() cuts the signed part out of
    // the text with it.
    std::size_t position() const { return position_; }
    // The next line; false at the end or (with `error`) when it is not a proper line.
    bool next(std::string_view& line, std::string& error)
    {
        // At the end `error` is left alone. Callers tell a missing line from a malformed one by
        // whether `error` is still empty.
        if (atEnd())
            return false;
        // Counted before the line is examined, so that an error carries the number of the faulty
        // line itself.
        ++number_;
        const std::size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) {
            error = "the line has no line end (the file is cut off)";
            return false;
        }
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
        if (!line.empty() && line.back() == '\r') {
            error = "the line ends in a carriage return (the file was converted; sign it again)";
            return false;
        }
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
};

// Reads a header line and a line with the algorithm and the key, and accepts nothing after them.
// `error` must be empty on entry, because an empty text is what makes this function supply its own
// message. `key` is written only once the whole file has been accepted.
template <std::size_t N>
bool parseKeyFile(std::string_view text, std::string_view header, std::array<unsigned char, N>& key,
                  std::string& error)
{
    Lines lines(text);
    std::string_view line;
    if (!lines.next(line, error) || line != header) {
        if (error.empty())
            error = "it is not a key file of this kind (its first line is not \"" +
                    std::string(header.substr(0, header.find('\t'))) + "\")";
        return false;
    }
    if (!lines.next(line, error)) {
        if (error.empty())
            error = "the key line is missing";
        return false;
    }
    const std::vector<std::string_view> parts = fields(line, 3);
    std::optional<std::array<unsigned char, N>> bytes;
    if (parts.size() != 2 || parts[0] != "ed25519" || !(bytes = fromBase64<N>(parts[1]))) {
        error = "line 2 is not \"ed25519\", a tab and the key in base64";
        return false;
    }
    // Even one extra empty line at the end is refused.
    if (!lines.atEnd()) {
        error = "the file holds more than its key";
        return false;
    }
    key = *bytes;
    // The same template reads secret keys, so this copy is wiped once the key has been handed
    // over.
    sodium_memzero(bytes->data(), bytes->size());
    return true;
}

} // namespace

// sodium_init() gives 0 the first time, 1 when the library was already initialised and -1 on
// failure, hence the test for 0 or more. The result is worked out once and kept, so a failure
// lasts as long as the program runs.
bool signingAvailable()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// --- keys ---------------------------------------------------------------------

KeyPair::~KeyPair() { sodium_memzero(secretKey.data(), secretKey.size()); }

std::optional<KeyPair> generateKeyPair()
{
    if (!signingAvailable())
        return std::nullopt;
    // The pair is built inside the optional, so no temporary pair with a copy of the secret key is
    // made on the way.
    std::optional<KeyPair> pair(std::in_place);
    if (crypto_sign_keypair(pair->publicKey.data(), pair->secretKey.data()) != 0)
        return std::nullopt;
    return pair;
}

std::string publicKeyText(const PublicKey& key) { return base64(key.data(), key.size()); }

// Takes the 44 characters of publicKeyText() and no line end or space around them.
std::optional<PublicKey> parsePublicKeyText(std::string_view text) { return fromBase64<32>(text); }

std::string publicKeyFileText(const PublicKey& key)
{
    return std::string(publicKeyHeader) + "\ned25519\t" + publicKeyText(key) + "\n";
}

// The same two-line layout as the public key file, but under its own header, so that neither kind
// is accepted in place of the other.
std::string secretKeyFileText(const SecretKey& key)
{
    return std::string(secretKeyHeader) + "\ned25519\t" + base64(key.data(), key.size()) + "\n";
}

bool parsePublicKeyFile(std::string_view text, PublicKey& key, std::string& error)
{
    return parseKeyFile(text, publicKeyHeader, key, error);
}

// Reads the file and then checks that the key is consistent in itself. The key is already in the
// caller's array by then, which is why it is wiped when the halves do not match.
bool parseSecretKeyFile(std::string_view text, SecretKey& key, std::string& error)
{
    if (!parseKeyFile(text, secretKeyHeader, key, error))
        return false;
    // An Ed25519 secret key ends in its public half; a key whose halves do
    // not belong together would make signatures nobody can check.
    PublicKey derived{};
    if (!signingAvailable() || crypto_sign_ed25519_sk_to_pk(derived.data(), key.data()) != 0) {
        error = "the key cannot be used";
        return false;
    }
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char checkPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char checkSecret[crypto_sign_SECRETKEYBYTES];
    // The seed is the first half of the secret key. Rebuilding the pair from it gives the public
    // half that belongs to it, so comparing all 64 bytes finds a second half taken from another
    // key.
    crypto_sign_ed25519_sk_to_seed(seed, key.data());
    crypto_sign_seed_keypair(checkPublic, checkSecret, seed);
    const bool consistent = sodium_memcmp(checkSecret, key.data(), key.size()) == 0;
    // Wiped before the result is looked at, so that both outcomes leave no seed or rebuilt key
    // behind in these buffers.
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(checkSecret, sizeof checkSecret);
    if (!consistent) {
        sodium_memzero(key.data(), key.size());
        error = "the key's two halves do not belong together";
        return false;
    }
    return true;
}

// --- the signature file -------------------------------------------------------

std::string SignatureReadError::message() const
{
    return line == 0 ? what : "line " + std::to_string(line) + ": " + what;
}

// A path must be relative, with "/" between its parts. "a/b" passes; "/a", "a/", "a//b" and
// "a/../b" do not. Both signing and parsing use this rule, so a path that can be signed can also
// be read back.
bool isManifestPath(std::string_view path)
{
    if (path.empty() || path.size() > maxPathLength || path.front() == '/' || path.back() == '/')
        return false;
    // Tabs and line feeds would break the manifest's lines. The cast matters where char is signed:
    // bytes from 0x80 up, as in UTF-8 names, would otherwise be negative and count as control
    // characters.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    std::size_t start = 0;
    // For "a/b" the parts start at 0 and 2; the last one ends at 3, the start becomes 4 and the
    // loop stops. Capping a missing slash at the path's size is what lets the last part be checked
    // too.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Reads the lines in their one permitted order and stops at the first that does not fit. This
// checks form alone: whether the signature fits is left to signatureMatches(), and whether the
// files fit to verifyTarget().
std::optional<SignatureFile> parseSignatureFile(std::string_view text, SignatureReadError& error)
{
    error = {};
    if (text.size() > signatureFileLimit) {
        error.what = "the file is larger than a signature file can be";
        return std::nullopt;
    }
    SignatureFile file;
    Lines lines(text);
    std::string_view line;
    // For a line that was read but has the wrong content; the line number is that of the line last
    // read.
    const auto fail = [&](std::string what) {
        error.line = lines.number();
        if (error.what.empty())
            error.what = std::move(what);
        return std::nullopt;
    };
    const auto need = [&](std::string_view what) {
        if (lines.next(line, error.what))
            return true;
        error.line = lines.number();
        if (error.what.empty()) { // the line asked for is not there
            error.line = lines.number() + 1;
            error.what = "the file ends before its " + std::string(what);
        }
        return false;
    };

    if (!need("first line"))
        return std::nullopt;
    // The name before the tab is compared on its own, so "lxsviewsignature", a tab and 2 is
    // reported as an unknown version and not as some other kind of file.
    if (line != signatureHeader)
        return fail(line.substr(0, signatureHeader.find('\t')) == signatureHeader.substr(0, signatureHeader.find('\t'))
                        ? "the signature file has a version this program does not know"
                        : "it is not a signature file (its first line is not \"lxsviewsignature\", a tab and 1)");
    if (!need("kind line"))
        return std::nullopt;
    if (line == "kind\tmedium")
        file.kind = SignedKind::medium;
    else if (line == "kind\tfile")
        file.kind = SignedKind::file;
    else
        return fail("the kind line is not \"kind\", a tab and \"medium\" or \"file\"");
    if (!need("key line"))
        return std::nullopt;
    {
        const std::vector<std::string_view> parts = fields(line, 4);
        std::optional<PublicKey> key;
        if (parts.size() != 3 || parts[0] != "key" || parts[1] != "ed25519" || !(key = parsePublicKeyText(parts[2])))
            return fail("the key line is not \"key\", \"ed25519\" and a public key in base64, separated by tabs");
        file.signer = *key;
    }
    if (!need("hash line"))
        return std::nullopt;
    if (line != "hash\tsha256")
        return fail("the hash line is not \"hash\", a tab and \"sha256\"");

    for (;;) {
        if (!need("end line"))
            return std::nullopt;
        const std::vector<std::string_view> parts = fields(line, 4);
        // Tested before the number of fields, as the end line has fewer. `line` still holds it
        // after the loop, where its count is checked.
        if (parts[0] == "end")
            break;
        // Four fields are both asked for and expected here, so a further tab ends up in the path,
        // and isManifestPath() refuses it as a control character.
        if (parts.size() != 4 || parts[0] != "file")
            return fail("the line is neither a file line nor the end line");
        if (file.entries.size() >= maxEntries)
            return fail("the manifest names more files than a signature file may");
        ManifestEntry entry;
        const std::optional<std::uint64_t> size = decimal(parts[1]);
        if (!size)
            return fail("the file's size is not a decimal number");
        const std::optional<Digest> digest = fromHex(parts[2]);
        if (!digest)
            return fail("the file's digest is not 64 lower-case hexadecimal digits");
        if (!isManifestPath(parts[3]))
            return fail("the file's path is not a relative path below the signed root");
        // Strictly ascending order excludes duplicates at the same time, and the comparison in
        // verifyTarget() depends on it. The order is by bytes, so "B" comes before "a".
        if (!file.entries.empty() && !(file.entries.back().path < parts[3]))
            return fail("the files are not in order or a file is named twice");
        entry.size = *size;
        entry.digest = *digest;
        entry.path = parts[3];
        file.entries.push_back(std::move(entry));
    }
    {
        const std::vector<std::string_view> parts = fields(line, 3);
        const std::optional<std::uint64_t> count = parts.size() == 2 ? decimal(parts[1]) : std::nullopt;
        if (!count)
            return fail("the end line is not \"end\", a tab and the number of files");
        // Catches file lines that were lost or added without the end line being changed.
        if (*count != file.entries.size())
            return fail("the end line's number of files differs from the files listed");
    }
    if (file.kind == SignedKind::file && file.entries.size() != 1)
        return fail("the signature of a single file names " + std::to_string(file.entries.size()) + " files");
    // The signed part runs from the first byte through the line feed of the end line. It has to be
    // taken before the signature line is read, because reading moves the position on.
    file.manifest.assign(text.substr(0, lines.position()));
    if (!need("signature line"))
        return std::nullopt;
    {
        const std::vector<std::string_view> parts = fields(line, 4);
        std::optional<SignatureBytes> signature;
        if (parts.size() != 3 || parts[0] != "signature" || parts[1] != "ed25519" ||
            !(signature = fromBase64<64>(parts[2])))
            return fail("the signature line is not \"signature\", \"ed25519\" and a signature in base64, "
                        "separated by tabs");
        file.signature = *signature;
    }
    // The signature covers nothing after the end line, so further text could not be vouched for.
    if (!lines.atEnd()) {
        error.line = lines.number() + 1;
        error.what = "text follows the signature line";
        return std::nullopt;
    }
    return file;
}

// Gives the bytes to be signed and sorts the caller's entries in place. The paths are written as
// they are, so they must already have passed isManifestPath(), as those from collectEntries()
// have.
std::string manifestText(SignedKind kind, const PublicKey& signer, std::vector<ManifestEntry>& entries)
{
    // The same strict byte order that parseSignatureFile() demands; an unsorted manifest would be
    // signed but could not be read back.
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.path < b.path; });
    std::string text(signatureHeader);
    text += kind == SignedKind::medium ? "\nkind\tmedium\n" : "\nkind\tfile\n";
    text += "key\ted25519\t" + publicKeyText(signer) + "\nhash\tsha256\n";
    for (const ManifestEntry& entry : entries)
        text += "file\t" + std::to_string(entry.size) + '\t' + hex(entry.digest) + '\t' + entry.path + '\n';
    text += "end\t" + std::to_string(entries.size()) + '\n';
    return text;
}

// Signs the manifest exactly as given and appends the signature as its last line. The length is
// not asked for, since an Ed25519 signature is always 64 bytes.
std::string signedFileText(const std::string& manifest, const SecretKey& secret)
{
    SignatureBytes signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(manifest.data()),
                         manifest.size(), secret.data());
    return manifest + "signature\ted25519\t" + base64(signature.data(), signature.size()) + '\n';
}

// Shows that the key named in the file made the signature over this manifest. Whether that key is
// trusted is a separate question, which verifyTarget() answers.
bool signatureMatches(const SignatureFile& file)
{
    return signingAvailable() &&
           crypto_sign_verify_detached(file.signature.data(),
                                       reinterpret_cast<const unsigned char*>(file.manifest.data()),
                                       file.manifest.size(), file.signer.data()) == 0;
}

// --- signing and checking files -----------------------------------------------

FileDigest digestFile(const std::string& nativePath)
{
    // A non-empty `error` means the size and digest are not to be used.
    FileDigest result;
    // The platform's reader refuses anything but a regular file without
    // waiting for data (a FIFO swapped in would block).
    platform::FileReadStream in;
    if (const int error = in.open(nativePath, std::numeric_limits<std::size_t>::max())) {
        result.error = error == EISDIR ? "it is a directory"
                       : error == EINVAL ? "it is not a regular file"
                                         : std::strerror(error);
        return result;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buffer(256 * 1024);
    // The size is summed from the bytes read and not asked of the file system, so size and digest
    // describe the same data. An empty file leaves at the first read with size 0 and the digest of
    // no bytes.
    for (;;) {
        const long count = in.read(buffer.data(), buffer.size());
        if (count < 0) {
            result.error = std::strerror(in.error());
            return result;
        }
        if (count == 0)
            break;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                  static_cast<unsigned long long>(count));
        result.size += static_cast<std::uint64_t>(count);
    }
    crypto_hash_sha256_final(&state, result.digest.data());
    return result;
}

// Whatever is not reported as a directory counts as a single file, so signTarget() checks
// separately that the target exists.
SignedKind signedKindOf(const std::string& target)
{
    return platform::fileSystem().status(target).isDirectory() ? SignedKind::medium : SignedKind::file;
}

// A single file has its signature beside it, under its own name with a suffix; a directory has it
// inside. Slashes at the end are removed first, so "/data/disc//" and "/data/disc" lead to the
// same path.
std::string signatureFilePath(const std::string& target, SignedKind kind)
{
    if (kind == SignedKind::file)
        return platform::resolveCaseInsensitive(target + std::string(fileSignatureSuffix));
    std::string root = target;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return platform::resolveCaseInsensitive(root + "/" + std::string(mediumSignatureName));
}

// Gathers the files as they are now, for signing and checking alike. A file that cannot be used
// goes into `problems` and the work continues, so that the caller learns of all such files at
// once. The entries come in the order of the walk; both users sort them.
std::vector<ManifestEntry> collectEntries(const std::string& target, SignedKind kind,
                                          std::vector<FileProblem>& problems)
{
    std::vector<ManifestEntry> entries;
    const auto add = [&](const std::string& native, const std::string& relative) {
        if (!isManifestPath(relative)) {
            problems.push_back({relative, "its name cannot stand in a manifest (control characters)"});
            return;
        }
        FileDigest digest = digestFile(native);
        if (!digest.error.empty()) {
            problems.push_back({relative, digest.error});
            return;
        }
        entries.push_back({relative, digest.size, digest.digest});
    };
    if (kind == SignedKind::file) {
        // The manifest holds the name without its directory, so the file and its signature can be
        // moved together, but a renamed file no longer matches.
        add(target, platform::fileName(target));
        return entries;
    }
    // Symbolic links are not followed into directories; a link to a file is
    // signed by the content it leads to, a link to a directory cannot be signed.
    std::string failedAt;
    const int error = platform::walkTree(target, [&](const platform::TreeEntry& entry) {
        if (entry.kind == platform::FileKind::directory)
            return;
        // Applies at the top level alone: a file of this name in a subdirectory has a slash in its
        // relative path and is signed like the others.
        if (entry.relative.find('/') == std::string::npos && iequals(entry.relative, mediumSignatureName))
            return; // the signature file does not sign itself
        add(entry.path, entry.relative);
    }, failedAt);
    // A walk that breaks off is recorded as a problem, so the entries gathered so far are not
    // taken for the whole tree.
    if (error)
        problems.push_back({failedAt, std::strerror(error)});
    return entries;
}

// Gives an empty string on success and otherwise the reason. One file that cannot be signed stops
// the whole signing before anything is written, as the manifest would otherwise leave it out.
std::string signTarget(const std::string& target, const SecretKey& secret)
{
    if (!signingAvailable())
        return "the signing library cannot be initialised";
    if (!platform::fileSystem().status(target).exists())
        return target + " does not exist";
    const SignedKind kind = signedKindOf(target);
    std::vector<FileProblem> problems;
    std::vector<ManifestEntry> entries = collectEntries(target, kind, problems);
    if (!problems.empty()) {
        std::string text = "these files cannot be signed:";
        for (const FileProblem& problem : problems)
            text += "\n  " + problem.path + ": " + problem.what;
        return text;
    }
    // The public key is taken from the secret key, so the manifest names the key that really signs
    // it.
    PublicKey signer{};
    crypto_sign_ed25519_sk_to_pk(signer.data(), secret.data());
    const std::string path = signatureFilePath(target, kind);
    if (const int written = platform::fileSystem().writeFileAtomically(
            path, signedFileText(manifestText(kind, signer, entries), secret));
        written != 0)
        return "the signature file " + path + " cannot be written: " + std::strerror(written);
    return {};
}

// Empty for a valid target. With "a" and "b" changed and "c" extra, the text is "changed: a, b;
// not signed: c"; groups without files are left out.
std::string SignatureReport::problem() const
{
    const auto join = [](const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths)
            text += (text.empty() ? "" : ", ") + path;
        return text;
    };
    switch (state) {
    case State::valid:
        return {};
    case State::unsigned_:
        return "it has no signature file (" + signatureFile + ")";
    case State::damaged:
        return "its signature file " + signatureFile + " cannot be read: " + readError;
    case State::badSignature:
        return "the signature in " + signatureFile + " does not match its manifest";
    case State::unknownKey:
        return "it is signed by a key the installation does not trust (" + publicKeyText(signer) + ")";
    case State::filesDiffer:
        break;
    }
    std::string text;
    const auto add = [&](const char* what, const std::vector<std::string>& paths) {
        if (!paths.empty())
            text += (text.empty() ? "" : "; ") + std::string(what) + join(paths);
    };
    add("changed: ", changed);
    add("missing: ", missing);
    add("not signed: ", extra);
    return text;
}

// Goes from cheap checks to costly ones: the signature file, its form and kind, the signature, the
// key, and last the digests of the files. The first failure decides the state, so the lists of
// files are filled only when the manifest has been accepted. Without a `trusted` list the key is
// not judged and no signer's name is set; an empty list makes every key unknown.
SignatureReport verifyTarget(const std::string& target, const std::vector<TrustedKey>* trusted)
{
    SignatureReport report;
    const SignedKind kind = signedKindOf(target);
    report.signatureFile = signatureFilePath(target, kind);
    if (!platform::fileSystem().linkStatus(report.signatureFile).exists()) {
        report.state = SignatureReport::State::unsigned_;
        return report;
    }
    std::string text;
    if (const int read = platform::readWholeFile(report.signatureFile, text, signatureFileLimit); read != 0) {
        report.state = SignatureReport::State::damaged;
        report.readError = read == EFBIG ? "it is larger than a signature file can be" : std::strerror(read);
        return report;
    }
    SignatureReadError readError;
    const std::optional<SignatureFile> file = parseSignatureFile(text, readError);
    // The parser succeeded, so the error's line is still 0 and the message comes out without a
    // line number.
    if (file && file->kind != kind) {
        readError.what = kind == SignedKind::medium ? "it signs a single file, not a medium"
                                                    : "it signs a medium, not a single file";
    }
    if (!file || file->kind != kind) {
        report.state = SignatureReport::State::damaged;
        report.readError = readError.message();
        return report;
    }
    // Set before the signature is checked, so a report of a bad signature also holds the key the
    // file names.
    report.signer = file->signer;
    if (!signatureMatches(*file)) {
        report.state = SignatureReport::State::badSignature;
        return report;
    }
    if (trusted) {
        const auto known = std::find_if(trusted->begin(), trusted->end(), [&](const TrustedKey& key) {
            return sodium_memcmp(key.key.data(), file->signer.data(), key.key.size()) == 0;
        });
        if (known == trusted->end()) {
            report.state = SignatureReport::State::unknownKey;
            return report;
        }
        report.signerName = known->name;
    }

    std::vector<FileProblem> problems;
    std::vector<ManifestEntry> present = collectEntries(target, kind, problems);
    // The comparison below needs both lists in the same order; the manifest's was enforced when it
    // was parsed.
    std::sort(present.begin(), present.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.path < b.path; });
    // A file that is there but cannot be read is changed when it was signed, else extra.
    std::set<std::string> unreadable;
    for (const FileProblem& problem : problems)
        unreadable.insert(problem.path);
    std::set<std::string> named;
    for (const ManifestEntry& entry : file->entries)
        named.insert(entry.path);
    // Each problem ends up in one of the two lists, so a target with an unreadable file or a walk
    // that broke off cannot come out as valid.
    for (const std::string& path : unreadable)
        (named.count(path) ? report.changed : report.extra).push_back(path);
    auto signedEntry = file->entries.begin();
    auto presentEntry = present.begin();
    // Steps through both sorted lists together and moves on in the one with the smaller path. With
    // a, b, d signed and a, c, d present, b is missing, c is extra, and a and d are compared by
    // size and digest.
    while (signedEntry != file->entries.end() || presentEntry != present.end()) {
        if (presentEntry == present.end() ||
            (signedEntry != file->entries.end() && signedEntry->path < presentEntry->path)) {
            // An unreadable file is absent from `present` but has already been listed as changed,
            // so it must not be reported as missing too.
            if (!unreadable.count(signedEntry->path))
                report.missing.push_back(signedEntry->path);
            ++signedEntry;
        } else if (signedEntry == file->entries.end() || presentEntry->path < signedEntry->path) {
            report.extra.push_back(presentEntry->path);
            ++presentEntry;
        } else {
            if (signedEntry->size != presentEntry->size ||
                sodium_memcmp(signedEntry->digest.data(), presentEntry->digest.data(), signedEntry->digest.size()) != 0)
                report.changed.push_back(signedEntry->path);
            ++signedEntry;
            ++presentEntry;
        }
    }
    // These two lists received the unreadable files first and the others after them, so they need
    // sorting again; `missing` was filled in order.
    std::sort(report.changed.begin(), report.changed.end());
    std::sort(report.extra.begin(), report.extra.end());
    report.state = report.changed.empty() && report.missing.empty() && report.extra.empty()
                       ? SignatureReport::State::valid
                       : SignatureReport::State::filesDiffer;
    return report;
}

} // namespace libraxis
