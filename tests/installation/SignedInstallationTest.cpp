// The installers under the three signature policies: a release medium and a
// package archive signed in the test, and copies changed the ways an attacker
// or a damaged medium would change them. Under "off" everything installs as
// it always did; under "warn" it installs and the warning is shown and
// logged; under "require" it is refused before anything changes.

#include "common/TextId.h"
#include "app/Application.h"
#include "security/MediaSignature.h"
#include "installation/PackageInstaller.h"
#include "installation/ReleaseInstaller.h"
#include "app/SignatureSettings.h"
#include "installation/SignatureCheck.h"
#include "changes/CommandProcessor.h"
#include "release/LcpFile.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;
using ::testing::HasSubstr;
using ::testing::Not;


const std::string installedR1 =
    "lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nABC0100|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n";
const std::string mediumChain = "lxsviewreleasefile\t9\n"
                                "ABC0200|2026-06-01|ABC0100|R2UP|R2FULL|Release 2|LOC2|REL2|7|\n"
                                "ABC0300|2026-07-01|ABC0200|R3UP|R3FULL|Release 3|LOC3|REL2||\n";

// An archive of one member "manual.txt" with `content`; every archive made
// so is whole, its check value matching its member.
void makeArchive(const std::string& archive, const std::string& sources, const std::string& content,
                 const std::vector<std::pair<std::string, std::string>>& more = {})
{
    writeFile(sources + "/manual.txt", content);
    test::makeDirectories(std::filesystem::path(archive).parent_path().string());
    LXSCompressedFile file;
    ASSERT_EQ(file.Create(archive.c_str()), NoError);
    ASSERT_EQ(file.AddFile((sources + "/manual.txt").c_str(), 0), NoError);
    for (const auto& [name, text] : more) {
        writeFile(sources + "/" + name, text);
        ASSERT_EQ(file.AddFile((sources + "/" + name).c_str(), 0), NoError);
    }
    ASSERT_EQ(file.Close(), NoError);
}

enum class Policy { off, warn, require };
const char* policyWord(Policy policy)
{
    return policy == Policy::off ? "off" : policy == Policy::warn ? "warn" : "require";
}

// One way of changing what was signed, and the file the messages must name.
struct Tampering {
    const char* name;
    std::function<void(const std::string& root, const test::TempDir& scratch)> change;
    const char* named;
};

class SignedInstallationTest : public ::testing::Test {
public: // the setups below read the keys and the settings file
    SignedInstallationTest()
    {
        vendor = *generateKeyPair();
        stranger = *generateKeyPair();
    }

    // The settings file with the policy and the vendor's key as "Acme Docs".
    std::string settings(Policy policy, const std::string& rest) const
    {
        return "Version 9\nVERIFY=" + std::string(policyWord(policy)) + "\nTRUSTKEY=Acme Docs|" +
               publicKeyText(vendor.publicKey) + "|\n[Categories]\n" + rest;
    }

    KeyPair vendor;
    KeyPair stranger;
};

// An installation with release 1 and a signed medium with releases 2 and 3.
struct ReleaseSetup {
    ReleaseSetup(const SignedInstallationTest& test, Policy policy, const KeyPair& vendor)
        : cdrom("LIBRAXIS_CDROM", dir / "cd"), label("LIBRAXIS_CDROM_LABEL", "REL2"),
          registry("LIBRAXIS_REGISTRY", dir / "registry")
    {
        app.paths().setAppBasePath(dir.path());
        app.paths().setLocalBasePath(dir.path());
        app.paths().setCDRomDrive(dir / "cd");
        writeFile(dir / "bin/libraxis.ini",
                  test.settings(policy, "[Libraxis:Program shelf]\n$+HOME.\\data\\libraxis.lbs\n\n1\tactive\n"
                                        "D\t1\t$+HOME.\\books\\\n\n"));
        writeFile(dir / "data/libraxis.lbs", "lxbooksdatafile 9\n");
        writeFile(dir / "data/Libraxis.vid", installedR1);
        writeFile(dir / "data/release.chg",
                  "lxsviewreleasefile\t9\nABC0100|2026-01-01||R1UP|R1FULL|Release 1|LOC1|REL1||\n");
        writeFile(dir / "cd/new/release.chg", mediumChain);
        for (const char* name : {"R2UP", "R2FULL", "R3UP", "R3FULL"})
            writeFile(dir / ("cd/new/" + std::string(name) + ".LIF"),
                      "lifdatafileversion 9\n" + std::string(name[1] == '2' ? "ABC0200" : "ABC0300") +
                          "|2026-06-01||" + name + "|\n* " + name + "\n");
        makeArchive(dir / "cd/new/DOCS.LCP", dir / "sources", "the manual as the vendor wrote it");
        EXPECT_EQ(signTarget(dir / "cd", vendor.secretKey), "");
        Mode mode = Mode::user;
        EXPECT_EQ(app.loadIniFile(mode), NoError);
    }

    test::TempDir dir;
    test::ScopedEnv cdrom, label, registry;
    ScriptedUserInterface ui;
    Application app{ui};
    CommandProcessor processor{app.changeContext()};
    ReleaseInstaller installer{app.installationContext(), processor};
};

// Ways a signed medium or archive is changed after it was signed.
std::vector<Tampering> tamperings(const KeyPair& stranger, const std::string& changeFile, const std::string& archive)
{
    return {
        {"a changed byte in a change file",
         [changeFile](const std::string& root, const test::TempDir&) {
             std::string text = readFile(root + "/" + changeFile);
             text[text.size() - 2] ^= 0x20; // a letter of the comment changes case
             writeFile(root + "/" + changeFile, text);
         },
         ""},
        {"an archive member replaced, its check value fixed",
         [archive](const std::string& root, const test::TempDir& scratch) {
             makeArchive(root + "/" + archive, scratch / "forged", "a manual the vendor never wrote");
         },
         ""},
        {"an added file", [](const std::string& root, const test::TempDir&) { writeFile(root + "/new/EXTRA.PDF", "x"); },
         "new/EXTRA.PDF"},
        {"a missing file",
         [](const std::string& root, const test::TempDir&) { std::filesystem::remove(root + "/new/R3FULL.LIF"); },
         "new/R3FULL.LIF"},
        {"a signature by an unknown key",
         [stranger](const std::string& root, const test::TempDir&) {
             ASSERT_EQ(signTarget(root, stranger.secretKey), "");
         },
         "does not trust"},
    };
}

TEST_F(SignedInstallationTest, TheSignedMediumInstallsUnderEveryPolicyAndTheWindowNamesTheSigner)
{
    for (Policy policy : {Policy::off, Policy::warn, Policy::require}) {
        SCOPED_TRACE(policyWord(policy));
        ReleaseSetup setup(*this, policy, vendor);
        ASSERT_EQ(setup.app.access().setMode(Mode::user, setup.ui, setup.app.notifier()), 1);
        setup.ui.releaseConfirmationAnswers.push_back(std::string("OK"));
        EXPECT_TRUE(setup.installer.newReleaseCmd());
        EXPECT_TRUE(setup.ui.messageIds().empty() ||
                    setup.ui.messageIds() == std::vector<TextId>{TextId::InstallationFinishedRestart}); // "restart the program"
        ASSERT_EQ(setup.ui.releaseConfirmations.size(), 1u);
        EXPECT_EQ(setup.ui.releaseConfirmations[0].signature, policy == Policy::off ? "" : "Signed by Acme Docs");
        EXPECT_THAT(readFile(setup.dir / "data/ABC0300.log"), Not(HasSubstr("Signature")));
    }
}

TEST_F(SignedInstallationTest, EachChangeToASignedMediumIsHandledByThePolicy)
{
    for (const Tampering& tampering : tamperings(stranger, "new/R2UP.LIF", "new/DOCS.LCP")) {
        for (Policy policy : {Policy::off, Policy::warn, Policy::require}) {
            SCOPED_TRACE(std::string(tampering.name) + " under " + policyWord(policy));
            ReleaseSetup setup(*this, policy, vendor);
            test::TempDir scratch;
            tampering.change(setup.dir / "cd", scratch);
            ASSERT_EQ(setup.app.access().setMode(Mode::unattended, setup.ui, setup.app.notifier()), 1);
            const std::string named = *tampering.named ? tampering.named
                                      : std::string(tampering.name).find("archive") != std::string::npos
                                          ? "new/DOCS.LCP"
                                          : "new/R2UP.LIF";

            const bool installed = setup.installer.newReleaseCmd();
            const std::string vid = readFile(setup.dir / "data/Libraxis.vid");
            switch (policy) {
            case Policy::off:
                EXPECT_TRUE(installed);
                EXPECT_TRUE(setup.ui.messages.empty()) << setup.ui.messages[0].text;
                EXPECT_THAT(readFile(setup.dir / "data/ABC0200.log"), Not(HasSubstr("Signature")));
                break;
            case Policy::warn:
                EXPECT_TRUE(installed);
                ASSERT_EQ(setup.ui.messageIds(), std::vector<TextId>{TextId::SignatureWarned});
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr(named));
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr(setup.dir / "cd"));
                for (const char* log : {"data/ABC0200.log", "data/ABC0300.log"})
                    EXPECT_THAT(readFile(setup.dir / log), HasSubstr("\tSignature\t" + setup.ui.messages[0].text));
                break;
            case Policy::require:
                EXPECT_FALSE(installed);
                ASSERT_EQ(setup.ui.messageIds(), std::vector<TextId>{TextId::SignatureRefused});
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr(named));
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr("nothing was changed"));
                EXPECT_EQ(vid, installedR1);
                EXPECT_FALSE(std::filesystem::exists(setup.dir / "data/ABC0200.log"));
                break;
            }
            if (policy != Policy::require) {
                EXPECT_THAT(vid, HasSubstr("\nABC0300\n"));
            }
        }
    }
}

TEST_F(SignedInstallationTest, AMissingIdentityFileIsNotTakenFromARefusedMedium)
{
    ReleaseSetup setup(*this, Policy::require, vendor);
    std::filesystem::remove(setup.dir / "data/Libraxis.vid");
    writeFile(setup.dir / "cd/new/DOZ0011o.VID", installedR1); // added after signing
    ASSERT_EQ(setup.app.access().setMode(Mode::unattended, setup.ui, setup.app.notifier()), 1);
    EXPECT_FALSE(setup.installer.newReleaseCmd());
    EXPECT_EQ(setup.ui.messageIds(), std::vector<TextId>{TextId::SignatureRefused});
    EXPECT_FALSE(std::filesystem::exists(setup.dir / "data/Libraxis.vid"));
}

// An installation at release 3 whose download directory holds a signed package.
struct PackageSetup {
    PackageSetup(const SignedInstallationTest& test, Policy policy, const KeyPair& vendor)
        : registry("LIBRAXIS_REGISTRY", dir / "registry")
    {
        app.paths().setAppBasePath(dir.path());
        app.paths().setLocalBasePath(dir.path());
        writeFile(dir / "bin/libraxis.ini", test.settings(policy, ""));
        writeFile(dir / "data/Libraxis.vid",
                  "lxsviewvidfile\t5\nOK\nABC0300\n[DLS]\nABC0300|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n");
        writeFile(dir / "data/release.chg", "lxsviewreleasefile\t9\nABC0300|d||U|F|Release 3|L|V||\n");
        makeArchive(dir / "download/PKG1.LCP", dir / "sources", "the manual as the vendor wrote it",
                    {{"PKG1.lif", "lifdatafileversion 9\nPKG1|2026-12-02||Package 1|\n* applied PKG1\n"}});
        EXPECT_EQ(signTarget(dir / "download/PKG1.LCP", vendor.secretKey), "");
        writeFile(dir / "list.txt", "ABC0300|PKG1.LCP|\n");
        Mode mode = Mode::user;
        EXPECT_EQ(app.loadIniFile(mode), NoError);
        EXPECT_EQ(app.access().setMode(Mode::package, ui, app.notifier()), 1);
    }

    test::TempDir dir;
    test::ScopedEnv registry;
    ScriptedUserInterface ui;
    Application app{ui};
    CommandProcessor processor{app.changeContext()};
    PackageInstaller installer{app.installationContext(), processor};
};

TEST_F(SignedInstallationTest, EachChangeToASignedPackageIsHandledByThePolicy)
{
    const std::vector<Tampering> cases = {
        {"untouched", [](const std::string&, const test::TempDir&) {}, ""},
        {"an archive member replaced, its check value fixed",
         [](const std::string& download, const test::TempDir& scratch) {
             makeArchive(download + "/PKG1.LCP", scratch / "forged", "a manual the vendor never wrote",
                         {{"PKG1.lif", "lifdatafileversion 9\nPKG1|2026-12-02||Package 1|\n* applied PKG1\n"}});
         },
         "PKG1.LCP"},
        {"a signature by an unknown key",
         [this](const std::string& download, const test::TempDir&) {
             ASSERT_EQ(signTarget(download + "/PKG1.LCP", stranger.secretKey), "");
         },
         "does not trust"},
        {"no signature",
         [](const std::string& download, const test::TempDir&) { std::filesystem::remove(download + "/PKG1.LCP.lxsig"); },
         "PKG1.LCP.lxsig"},
    };
    for (const Tampering& c : cases) {
        for (Policy policy : {Policy::off, Policy::warn, Policy::require}) {
            SCOPED_TRACE(std::string(c.name) + " under " + policyWord(policy));
            PackageSetup setup(*this, policy, vendor);
            test::TempDir scratch;
            c.change(setup.dir / "download", scratch);
            const bool applied = setup.installer.packageUpdateCmd(setup.dir / "list.txt");
            const bool untouched = !*c.named;
            if (untouched || policy == Policy::off) {
                EXPECT_TRUE(applied);
                EXPECT_TRUE(setup.ui.messages.empty()) << setup.ui.messages[0].text;
                EXPECT_THAT(readFile(setup.dir / "data/PKG1.log"), Not(HasSubstr("Signature")));
            } else if (policy == Policy::warn) {
                EXPECT_TRUE(applied);
                ASSERT_EQ(setup.ui.messageIds(), std::vector<TextId>{TextId::SignatureWarned}); // once per archive
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr(c.named));
                EXPECT_THAT(readFile(setup.dir / "data/PKG1.log"), HasSubstr("\tSignature\t"));
            } else {
                EXPECT_FALSE(applied);
                ASSERT_EQ(setup.ui.messageIds(), std::vector<TextId>{TextId::SignatureRefused});
                EXPECT_THAT(setup.ui.messages[0].text, HasSubstr(c.named));
                EXPECT_FALSE(std::filesystem::exists(setup.dir / "data/PKG1.lif"));
                EXPECT_FALSE(std::filesystem::exists(setup.dir / "data/manual.txt"));
                EXPECT_THAT(readFile(setup.dir / "data/Libraxis.vid"), Not(HasSubstr("PKG1")));
            }
        }
    }
}

TEST_F(SignedInstallationTest, UnderRequireAChangeFileWithoutItsArchiveNeedsASignatureOfItsOwn)
{
    PackageSetup setup(*this, Policy::require, vendor);
    ASSERT_EQ(setup.app.access().setMode(Mode::user, setup.ui, setup.app.notifier()), 1);
    // A change file in the work directory that no archive brought.
    writeFile(setup.dir / "data/PKG7.LIF", "lifdatafileversion 9\nPKG7|2026-12-02||Package 7|\n* applied PKG7\n");
    setup.ui.packageLocationAnswers.push_back(PackageLocations{setup.dir / "download", setup.dir / "data", "OK"});
    setup.ui.listAnswers.push_back(ListAnswer{{0, 1}, false});
    setup.installer.newPackageCmd();
    ASSERT_EQ(setup.ui.lists.size(), 1u);
    // The choice says who signed each package.
    std::vector<std::string> rows = setup.ui.lists[0].rows;
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[0], ::testing::StartsWith("PKG1\t"));
    EXPECT_THAT(rows[0], ::testing::EndsWith("\tSigned by Acme Docs"));
    EXPECT_THAT(rows[1], ::testing::EndsWith("\tUnsigned"));
    EXPECT_THAT(readFile(setup.dir / "data/PKG1.log"), HasSubstr("applied PKG1"));
    EXPECT_FALSE(std::filesystem::exists(setup.dir / "data/PKG7.log"));
    EXPECT_THAT(setup.ui.messageIds(), ::testing::Contains(TextId::SignatureRefused));

    // Signed beside it, it is applied.
    PackageSetup signedSetup(*this, Policy::require, vendor);
    ASSERT_EQ(signedSetup.app.access().setMode(Mode::user, signedSetup.ui, signedSetup.app.notifier()), 1);
    writeFile(signedSetup.dir / "data/PKG7.LIF", "lifdatafileversion 9\nPKG7|2026-12-02||Package 7|\n* applied PKG7\n");
    ASSERT_EQ(signTarget(signedSetup.dir / "data/PKG7.LIF", vendor.secretKey), "");
    signedSetup.ui.packageLocationAnswers.push_back(
        PackageLocations{signedSetup.dir / "download", signedSetup.dir / "data", "OK"});
    signedSetup.ui.listAnswers.push_back(ListAnswer{{0, 1}, false});
    signedSetup.installer.newPackageCmd();
    EXPECT_THAT(readFile(signedSetup.dir / "data/PKG7.log"), HasSubstr("applied PKG7"));
    EXPECT_THAT(signedSetup.ui.messageIds(), Not(::testing::Contains(TextId::SignatureRefused)));
}

// A signature shows who made a change file, not that it is new: a change
// file of the installed release or an older one is refused under require and
// applied with a warning under warn; a newer release goes on under every policy.
TEST(ReleaseOrderOfChangeFiles, AnInstalledOrOlderReleaseIsHandledByThePolicy)
{
    VidFile vid;
    ASSERT_EQ(vid.readText("lxsviewvidfile\t5\nOK\nABC0200\n[DLS]\nABC0200|d|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n"),
              NoError);
    const std::string what = SignatureCheck::changeFileName("/media/r.lif");
    const struct {
        const char* releaseID;
        const char* reason; // empty: nothing stands in the way
    } releases[] = {
        {"ABC0300", ""},
        {"ABC0200", "The change file /media/r.lif is of release ABC0200, which is already installed"},
        {"ABC0100", "The change file /media/r.lif is of release ABC0100, and the installed release ABC0200 is the "
                    "same or newer"},
    };
    for (const Policy policy : {Policy::off, Policy::warn, Policy::require}) {
        for (const auto& release : releases) {
            SCOPED_TRACE(std::string(policyWord(policy)) + " " + release.releaseID);
            SettingsFile settings;
            settings.signaturePolicySet = 1;
            settings.signaturePolicy = policyWord(policy);
            ScriptedUserInterface ui;
            const SignatureVerdict verdict = signatureCheckOf(settings).checkReleaseOrder(vid, release.releaseID, what, ui);
            const bool stands = *release.reason != '\0' && policy != Policy::off;
            EXPECT_EQ(verdict.proceed, !(stands && policy == Policy::require));
            if (stands && policy == Policy::require) {
                EXPECT_THAT(verdict.refusal, ::testing::StartsWith(std::string(release.reason) + ": "));
                EXPECT_THAT(verdict.refusal, HasSubstr("nothing was changed"));
                EXPECT_EQ(ErrorAsString(LifReleaseNotNewer).find("%s"), std::string::npos);
            } else {
                EXPECT_EQ(verdict.refusal, "");
            }
            if (stands && policy == Policy::warn) {
                EXPECT_EQ(verdict.warning, std::string(release.reason) +
                                               ". The signature policy is warn, so it is applied all the same.");
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_EQ(ui.messages[0].text, verdict.warning);
                EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Warning);
            } else {
                EXPECT_EQ(verdict.warning, "");
                EXPECT_TRUE(ui.messages.empty()) << "a refusal is the caller's to report";
            }
        }
    }
}

} // namespace
} // namespace libraxis
