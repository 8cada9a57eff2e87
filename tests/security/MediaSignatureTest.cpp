// Signature files of media and single files: signing and checking a medium
// made in the test, the reader's answers to damaged files, and the key files.

#include "security/MediaSignature.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using State = SignatureReport::State;

// Fixture with a small medium of four files under "cd" and a new key pair. The tests sign the
// medium or one of its files, alter something and verify again, mostly with the fixture's public
// key as the one trusted key.
class MediaSignatureTest : public ::testing::Test {
protected:
    MediaSignatureTest()
    {
        writeFile(dir / "cd/install.dat", "Customer\n");
        writeFile(dir / "cd/new/release.chg", "lxsviewreleasefile\t9\n");
        writeFile(dir / "cd/new/R2UP.LIF", "lifdatafileversion 9\nABC0200|d||up|\n* up\n");
        writeFile(dir / "cd/docs/a manual.pdf", "%PDF-1.4 manual");
        // A constructor cannot use ASSERT, which returns from the function, so the failure is
        // recorded and the optional is read only if it holds a pair.
        std::optional<KeyPair> made = generateKeyPair();
        EXPECT_TRUE(made);
        if (made)
            pair = *made;
    }

    // Trusts exactly one key. A list given by pointer differs from nullptr, which means that no
    // list of trusted keys applies.
    SignatureReport verifyWithVendorKey(const std::string& target)
    {
        const std::vector<TrustedKey> trusted{{"Vendor", pair.publicKey}};
        return verifyTarget(target, &trusted);
    }

    test::TempDir dir;
    KeyPair pair;
};

TEST_F(MediaSignatureTest, ASignedMediumVerifiesWithItsKeysName)
{
    // signTarget answers with an error text; an empty one means that the signature was written.
    ASSERT_EQ(signTarget(dir / "cd", pair.secretKey), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "cd/MEDIUM.LXSIG"));
    const SignatureReport report = verifyWithVendorKey(dir / "cd");
    EXPECT_EQ(report.state, State::valid) << report.problem();
    EXPECT_EQ(report.signerName, "Vendor");
    EXPECT_EQ(report.problem(), "");

    SignatureReadError error;
    const std::optional<SignatureFile> file = parseSignatureFile(readFile(dir / "cd/MEDIUM.LXSIG"), error);
    ASSERT_TRUE(file) << error.message();
    std::vector<std::string> paths;
    for (const ManifestEntry& entry : file->entries)
        paths.push_back(entry.path);
    // The order is by bytes, so "R2UP.LIF" comes before "release.chg". The signature file does not
    // list itself.
    EXPECT_THAT(paths, ElementsAre("docs/a manual.pdf", "install.dat", "new/R2UP.LIF", "new/release.chg"));
    // Entry 1 is install.dat, whose content "Customer" and a line end make 9 bytes.
    EXPECT_EQ(file->entries[1].size, 9u);
}

// What changes to a signed medium the check finds, and how it names them.
TEST_F(MediaSignatureTest, EveryChangeToASignedMediumIsNamed)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& cd)> change;
        State state;
        const char* problem;
    };
    const Case cases[] = {
        {"one byte of a change file", [](const std::string& cd) {
             std::string text = readFile(cd + "/new/R2UP.LIF");
             // The file ends in "up" and a line end, so the last but one byte is the "p". Its size
             // stays the same, which leaves the content hash to reveal the change.
             text[text.size() - 2] = 'P';
             writeFile(cd + "/new/R2UP.LIF", text);
         }, State::filesDiffer, "changed: new/R2UP.LIF"},
        {"an added file", [](const std::string& cd) { writeFile(cd + "/new/EXTRA.LIF", "x"); },
         State::filesDiffer, "not signed: new/EXTRA.LIF"},
        {"a missing file", [](const std::string& cd) { std::filesystem::remove(cd + "/docs/a manual.pdf"); },
         State::filesDiffer, "missing: docs/a manual.pdf"},
        {"a file replaced by a directory", [](const std::string& cd) {
             // The path still exists afterwards but is no longer a file, so it has to be reported
             // as missing.
             std::filesystem::remove(cd + "/install.dat");
             std::filesystem::create_directory(cd + "/install.dat");
         }, State::filesDiffer, "missing: install.dat"},
        {"a FIFO added", [](const std::string& cd) { ASSERT_EQ(::mkfifo((cd + "/new/pipe").c_str(), 0600), 0); },
         State::filesDiffer, "not signed: new/pipe"},
        {"no signature file", [](const std::string& cd) { std::filesystem::remove(cd + "/MEDIUM.LXSIG"); },
         State::unsigned_, "it has no signature file"},
        {"a manifest edited to match", [](const std::string& cd) {
             std::string text = readFile(cd + "/MEDIUM.LXSIG");
             // Changes the size listed for install.dat from 9 to 8. The signature covers the
             // manifest, so this must be a bad signature and not merely a file that differs.
             text.replace(text.find("\t9\t"), 3, "\t8\t");
             writeFile(cd + "/MEDIUM.LXSIG", text);
         }, State::badSignature, "does not match its manifest"},
        {"a cut-off signature file", [](const std::string& cd) {
             const std::string text = readFile(cd + "/MEDIUM.LXSIG");
             writeFile(cd + "/MEDIUM.LXSIG", text.substr(0, text.size() / 2));
         }, State::damaged, "cannot be read: line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs and alters its own copy, so no change carries over to the next case.
        test::TempDir copy;
        std::filesystem::copy(dir / "cd", copy / "cd", std::filesystem::copy_options::recursive);
        ASSERT_EQ(signTarget(copy / "cd", pair.secretKey), "");
        c.change(copy / "cd");
        const SignatureReport report = verifyWithVendorKey(copy / "cd");
        EXPECT_EQ(report.state, c.state);
        EXPECT_THAT(report.problem(), HasSubstr(c.problem));
    }
}

// A directory of the medium that cannot be read would leave its files out
// of the signature: nothing is signed, and the directory is named.
TEST_F(MediaSignatureTest, AMediumWithADirectoryThatCannotBeListedIsNotSigned)
{
    // The directory is named relative to the medium, which makes the medium's own top directory
    // ".".
    const struct {
        const char* directory;
        const char* named;
    } cases[] = {{"cd", "."}, {"cd/new", "new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        test::FaultyFileSystem fs;
        fs.failListing = dir / c.directory;
        fs.listError = EACCES;
        EXPECT_EQ(signTarget(dir / "cd", pair.secretKey),
                  std::string("these files cannot be signed:\n  ") + c.named + ": " + std::strerror(EACCES));
        // The refusal must come before anything is written, so that no incomplete signature is
        // left on the medium.
        EXPECT_FALSE(std::filesystem::exists(dir / "cd/MEDIUM.LXSIG"));
    }
}

TEST_F(MediaSignatureTest, ASignatureByAnotherKeyIsNotTrusted)
{
    const std::optional<KeyPair> other = generateKeyPair();
    ASSERT_TRUE(other);
    ASSERT_EQ(signTarget(dir / "cd", other->secretKey), "");
    const SignatureReport report = verifyWithVendorKey(dir / "cd");
    EXPECT_EQ(report.state, State::unknownKey);
    // The report quotes the unknown key, so that a reader can compare it with the one expected.
    EXPECT_THAT(report.problem(), HasSubstr(publicKeyText(other->publicKey)));
    // Without keys to trust, a matching signature is accepted and names its key.
    EXPECT_EQ(verifyTarget(dir / "cd", nullptr).state, State::valid);
}

TEST_F(MediaSignatureTest, ASingleFileIsSignedBesideItAndAMediumSignatureDoesNotFitIt)
{
    const std::string archive = dir / "cd/new/R2UP.LIF";
    ASSERT_EQ(signTarget(archive, pair.secretKey), "");
    EXPECT_EQ(verifyWithVendorKey(archive).state, State::valid);
    // The signature lies in a file of its own beside the archive and is now out of date. The
    // report gives just the file's name, without the directories above it.
    writeFile(archive, readFile(archive) + "* appended\n");
    EXPECT_EQ(verifyWithVendorKey(archive).problem(), "changed: R2UP.LIF");

    // A medium's signature copied beside a file is not taken as the file's.
    ASSERT_EQ(signTarget(dir / "cd", pair.secretKey), "");
    // The archive's own signature is already at this path, and copy_file would fail without
    // overwrite_existing.
    std::filesystem::copy_file(dir / "cd/MEDIUM.LXSIG", archive + ".lxsig",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(verifyWithVendorKey(archive).state, State::damaged);
}

TEST_F(MediaSignatureTest, TheReaderSaysWhichLineOfADamagedFileIsWrong)
{
    ASSERT_EQ(signTarget(dir / "cd", pair.secretKey), "");
    const std::string good = readFile(dir / "cd/MEDIUM.LXSIG");
    // Replaces the first occurrence only. The text sought must be present in the good file, or
    // replace() throws because find() returned no position.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The whole first "file" line with its line end (hence the + 1), so that doubling it gives a
    // second complete line.
    const std::string firstFile = good.substr(good.find("file\t"), good.find('\n', good.find("file\t")) -
                                                                       good.find("file\t") + 1);
    struct Case {
        std::string text;
        std::size_t line;
        const char* what;
    };
    const Case cases[] = {
        {"", 1, "ends before its first line"},
        {"lxsviewsignature\t2\n", 1, "version this program does not know"},
        {"%PDF-1.4\n", 1, "not a signature file"},
        {replaced("\n", "\r\n"), 1, "carriage return"},
        {replaced("kind\tmedium", "kind\tdisk"), 2, "kind line"},
        {replaced("key\ted25519\t", "key\ted25519\tAA"), 3, "key line"},
        {replaced("hash\tsha256", "hash\tmd5"), 4, "hash line"},
        {replaced("docs/a manual.pdf", "../a manual.pdf"), 5, "relative path"},
        {replaced("docs/a manual.pdf", "/etc/passwd"), 5, "relative path"},
        {replaced(firstFile, firstFile + firstFile), 6, "not in order or a file is named twice"},
        {replaced("\t15\t", "\t-1\t"), 5, "size is not a decimal number"},
        {replaced("\t15\t", "\t99999999999999999999999\t"), 5, "size is not a decimal number"},
        {replaced("end\t4", "end\t5"), 9, "differs from the files listed"},
        {replaced("end\t4\n", ""), 9, "neither a file line nor the end line"},
        {good.substr(0, good.size() - 1), 10, "no line end"},
        {good + "more\n", 11, "text follows the signature line"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, because most cases hold an entire signature file.
        SCOPED_TRACE(c.text.substr(0, 60));
        SignatureReadError error;
        EXPECT_FALSE(parseSignatureFile(c.text, error));
        EXPECT_EQ(error.line, c.line) << error.message();
        EXPECT_THAT(error.what, HasSubstr(c.what));
    }
}

TEST_F(MediaSignatureTest, KeyFilesReadBackAndASecretKeyMustHoldItsOwnPublicHalf)
{
    PublicKey publicKey{};
    SecretKey secretKey{};
    std::string error;
    ASSERT_TRUE(parsePublicKeyFile(publicKeyFileText(pair.publicKey), publicKey, error)) << error;
    EXPECT_EQ(publicKey, pair.publicKey);
    ASSERT_TRUE(parseSecretKeyFile(secretKeyFileText(pair.secretKey), secretKey, error)) << error;
    EXPECT_EQ(secretKey, pair.secretKey);

    SecretKey mixed = pair.secretKey;
    // In the usual 64-byte form of an Ed25519 secret key the seed takes bytes 0 to 31 and the
    // public key the rest, so byte 40 lies in the public half.
    mixed[40] ^= 1; // the public half no longer belongs to the seed
    EXPECT_FALSE(parseSecretKeyFile(secretKeyFileText(mixed), secretKey, error));
    EXPECT_THAT(error, HasSubstr("do not belong together"));
    // A secret key file given where a public one is expected must be refused, not read in part.
    EXPECT_FALSE(parsePublicKeyFile(secretKeyFileText(pair.secretKey), publicKey, error));
    EXPECT_FALSE(parsePublicKeyText(publicKeyText(pair.publicKey) + "A"));
    // Only the one spelling the writer gives a key is read (bytes outside
    // base64 that a decoder might let pass are refused).
    std::string spelled = publicKeyText(pair.publicKey);
    // Two characters give way to two bytes, so the length stays right and a check of the length
    // alone would not notice.
    spelled.replace(10, 2, "\xbf\x90");
    EXPECT_FALSE(parsePublicKeyText(spelled));
}

} // namespace
} // namespace libraxis
