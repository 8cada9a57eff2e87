/*
 * Checks how passwords guard the program's modes, from matching one stored string up to switching
 * modes and changing a password. Registry tests fill a PasswordRegistry, let restorePasswords read
 * it into an AccessControl, and then drive setMode or changePassword with scripted answers.
 * ScriptedUserInterface keeps the requests and messages, and RecordingObserver keeps what the
 * window is told, so a test can also show that nothing happened. Hashes are salted, so two hashes
 * of one password differ; expected hashes are therefore kept in tables or variables and compared
 * as the same string, or checked by verifying.
 */
#include <gtest/gtest.h>

#include "app/AccessControl.h"
#include "app/RegistryKey.h"
#include "security/Scrambler.h"
#include "support/ScriptedUserInterface.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "support/TestSupport.h"

#include <sodium.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace libraxis {
namespace {

using platform::RegistryRoot;


// The modes that setMode opens only after a matching password. Maint stands last because it alone
// changes the processing type, and the cancelled-login test runs through this list with one
// AccessControl.
const Mode guardedModes[] = {Mode::admin, Mode::distributor, Mode::internal, Mode::service, Mode::maint};

// Makes a hash with the lowest limits, which keeps the many hashes of these tests quick. Each call
// returns a different string for the same password, so keep the result when it has to be compared
// later. value() throws if no hash could be made, which fails the test at once.
std::string hashOf(std::string_view password)
{
    return hashPassword(password, PasswordHashLimits::minimum()).value();
}

// Limits libsodium refuses: no hash can be made with them.
PasswordHashLimits failingLimits()
{
    // The zero is what makes hashing fail; the memory figure is libsodium's own minimum and would
    // be accepted by itself.
    return {0, crypto_pwhash_MEMLIMIT_MIN};
}

// Records what setMode tells the window ("mode 3").
class RecordingObserver final : public LibraryObserver {
public:
    // The mode is recorded as its number, so an expected entry is built with the same cast and
    // to_string. An empty list proves that setMode never reached the window.
    void modeChanged(Mode mode) override { calls.push_back("mode " + std::to_string(static_cast<int>(mode))); }
    std::vector<std::string> calls;
};

// A registry whose file can never be written: a key that does not exist
// cannot be created, so it cannot be opened.
class UnwritableRegistry final : public platform::RegistryStore {
public:
    explicit UnwritableRegistry(std::string path) : RegistryStore(std::move(path))
    {
        // Makes this store the one that code without a store of its own uses, so an AccessControl
        // meets it without being told. The pointer is global: only one such object should live at
        // a time, and it must outlive the calls under test.
        platform::setDefaultRegistryStore(this);
    }
    // Clears the global pointer before the object is gone; otherwise the next test would reach a
    // destroyed store.
    ~UnwritableRegistry() override { platform::setDefaultRegistryStore(nullptr); }

protected:
    // Refusing each commit is what keeps the missing key from being created.
    bool commitFile(const std::string&, const std::string&) override { return false; }
};

// The registry of one test, with the program's password values by text id.
class PasswordRegistry {
public:
    // Writes one value under the program's key, or under a subkey of it. ASSERT_TRUE leaves only
    // this function when it fails: the failure is recorded, but the calling test goes on with the
    // value missing.
    void set(TextId nameId, const std::string& value, const std::string& subkey = {})
    {
        ASSERT_TRUE(scoped.store().setString(RegistryRoot::LocalMachine, key(subkey), libraxis::text(nameId), value));
    }
    void setAll(const std::map<TextId, std::string>& values, const std::string& subkey = {})
    {
        for (const auto& [nameId, value] : values)
            set(nameId, value, subkey);
    }
    // Stores a number under a name that normally holds a string, which gives restorePasswords a
    // value that exists but has the wrong type.
    void setDword(TextId nameId, std::uint32_t value)
    {
        ASSERT_TRUE(scoped.store().setDword(RegistryRoot::LocalMachine, key({}), libraxis::text(nameId), value));
    }
    // Returns the string now in the registry, or nothing if it can't be read as one. Tests use it
    // to tell what has been written from what an AccessControl only holds in memory.
    std::optional<std::string> get(TextId nameId)
    {
        std::string value;
        scoped.store().load(); // see what was written through other Registry objects
        if (!scoped.store().getString(RegistryRoot::LocalMachine, key({}), libraxis::text(nameId), value))
            return std::nullopt;
        return value;
    }
    // Looks for the file itself, since asking the store for a key could not show whether one had
    // been created on disk.
    bool fileExists() { return std::filesystem::exists(scoped.store().path()); }

    test::ScopedRegistry scoped;

private:
    // An empty subkey means the program's own key, where the five passwords live. With
    // "DefaultPasswords" the result is the program's key, a backslash and that name, where the
    // defaults live.
    static std::string key(const std::string& subkey)
    {
        return subkey.empty() ? programRegistryKey() : programRegistryKey() + "\\" + subkey;
    }
};

// Distinct values, so that a value read into the wrong mode shows.
const std::map<TextId, std::string>& storedValues()
{
    // Static, so the salted hashes are made once and the strings written to the registry are the
    // very ones expected afterwards. The values mix a hash, both scrambled forms and a plain run
    // of 259 characters, because restoring copies a value without judging its form.
    static const std::map<TextId, std::string> values{
        {TextId::RegistryValueMaintPassword, hashOf("maint-pw")},
        {TextId::RegistryValueServicePassword, Encrypt("service-pw")},
        {TextId::RegistryValueAdminPassword, hashOf("admin-pw")},
        {TextId::RegistryValueDistributorPassword, EncryptOld("distributor-pw")},
        {TextId::RegistryValueInternalPassword, std::string(259, 'i')}, // the longest value that can be read
    };
    return values;
}

const std::map<TextId, std::string>& defaultValues()
{
    // Built once for the same reason as storedValues, and different from it in each value, so a
    // test that fills both keys can tell which one was read.
    static const std::map<TextId, std::string> values{
        {TextId::RegistryValueMaintPassword, hashOf("maint-default")},
        {TextId::RegistryValueServicePassword, hashOf("service-default")},
        {TextId::RegistryValueAdminPassword, hashOf("admin-default")},
        {TextId::RegistryValueDistributorPassword, hashOf("distributor-default")},
        {TextId::RegistryValueInternalPassword, Encrypt("internal-default")}, // an older form is accepted as a default
    };
    return values;
}

// Compares all five passwords with the wanted ones. An id missing from want is expected to be
// empty, so a map with one entry also claims that the other four modes have no password, and an
// empty map claims that none has.
void expectPasswords(const AccessControl& access, const std::map<TextId, std::string>& want)
{
    const auto wanted = [&](TextId nameId) {
        const auto found = want.find(nameId);
        return found == want.end() ? std::string() : found->second;
    };
    const StoredPasswords& got = access.passwords().values();
    EXPECT_EQ(got.maint, wanted(TextId::RegistryValueMaintPassword));
    EXPECT_EQ(got.service, wanted(TextId::RegistryValueServicePassword));
    EXPECT_EQ(got.admin, wanted(TextId::RegistryValueAdminPassword));
    EXPECT_EQ(got.distributor, wanted(TextId::RegistryValueDistributorPassword));
    EXPECT_EQ(got.internal, wanted(TextId::RegistryValueInternalPassword));
    // The same five are read again through stored(), which picks the field by mode; a mode mapped
    // to the wrong field would show here even when values() is right.
    EXPECT_EQ(access.passwords().stored(Mode::maint), got.maint);
    EXPECT_EQ(access.passwords().stored(Mode::service), got.service);
    EXPECT_EQ(access.passwords().stored(Mode::admin), got.admin);
    EXPECT_EQ(access.passwords().stored(Mode::distributor), got.distributor);
    EXPECT_EQ(access.passwords().stored(Mode::internal), got.internal);
}

// Common ground for tests that need one registry and one AccessControl. GoogleTest builds a new
// fixture for each test, so nothing carries over between them. Members are made in the order
// written and destroyed in reverse, so the registry is there before access and outlasts it.
class AccessControlTest : public ::testing::Test {
protected:
    PasswordRegistry registry;
    ScriptedUserInterface ui;
    RecordingObserver view;
    AccessControl access{PasswordHashLimits::minimum()};
};

// --- stored forms and the login -----------------------------------------------

TEST(PasswordHash, HashesAreSaltedAndVerifyOnlyTheirPassword)
{
    // One password hashed twice must give two different strings that both verify. This is why
    // stored hashes can't be compared with a freshly made one.
    const std::string first = hashOf("geheim");
    const std::string second = hashOf("geheim");
    EXPECT_NE(first, second);
    EXPECT_TRUE(isPasswordHash(first));
    EXPECT_TRUE(verifyPasswordHash(first, "geheim"));
    EXPECT_TRUE(verifyPasswordHash(second, "geheim"));
    EXPECT_FALSE(verifyPasswordHash(first, "Geheim"));
    EXPECT_FALSE(verifyPasswordHash(first, ""));
    // A hash with its last character cut off, or with 40 characters added, must fail to verify
    // rather than match on the part that is intact.
    EXPECT_FALSE(verifyPasswordHash(first.substr(0, first.size() - 1), "geheim"));
    EXPECT_FALSE(verifyPasswordHash(first + std::string(40, 'x'), "geheim"));
}

// Calls hashPassword without limits, so this one test covers the default limits, while the others
// use the minimum or the failing ones.
TEST(PasswordHash, StoredPasswordsUseTheInteractiveLimits)
{
    // The form lxstool password-hash prints and changed passwords get.
    const std::optional<std::string> hash = hashPassword("a password with blanks");
    ASSERT_TRUE(hash);
    // rfind with position 0 can only match at the start, so this checks the prefix without
    // searching the rest of the string. The prefix names the algorithm in the text form libsodium
    // writes.
    EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(verifyPasswordHash(*hash, "a password with blanks"));
    EXPECT_FALSE(hashPassword("x", failingLimits()));
}

// The result says which form matched and not only that one did, since setMode replaces the older
// forms with a hash after a login. Entries are compared exactly: a trailing blank, another case or
// a missing last letter gives none. An empty stored value matches nothing, not even an empty
// entry.
TEST(StoredPassword, EachFormMatchesOnlyItsPassword)
{
    const std::string hash = hashOf("secret");
    const struct {
        const char* name;
        std::string stored;
        std::string entered;
        PasswordMatch match;
    } cases[] = {
        {"hash", hash, "secret", PasswordMatch::hash},
        {"hash, wrong entry", hash, "secret ", PasswordMatch::none},
        {"scrambled", Encrypt("secret"), "secret", PasswordMatch::scrambled},
        {"scrambled, wrong case", Encrypt("secret"), "Secret", PasswordMatch::none},
        {"older scrambled", EncryptOld("secret"), "secret", PasswordMatch::scrambledOld},
        {"older scrambled, wrong entry", EncryptOld("secret"), "secre", PasswordMatch::none},
        {"empty stored, empty entry", "", "", PasswordMatch::none},
        {"empty stored, any entry", "", "secret", PasswordMatch::none},
        {"clear text is no stored form", "secret", "secret", PasswordMatch::none},
        {"scrambled form entered as such", Encrypt("secret"), Encrypt("secret"), PasswordMatch::none},
        {"damaged hash", hash.substr(0, 40), "secret", PasswordMatch::none},
        // Past 100 characters only the last one is kept, so these log in alike.
        {"long scrambled", Encrypt(std::string(120, 'a') + "z"), std::string(100, 'b') + "z",
         PasswordMatch::scrambled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchStoredPassword(c.stored, c.entered), c.match);
    }
}

// The form is told from the stored string alone, so a scrambled text that looked like a hash would
// be verified as one and its password would stop working. Each byte value is tried at five
// lengths, on both sides of 100 characters, in both forms: 256 x 5 x 2 = 2560 checks.
TEST(StoredPassword, ScrambledFormsAreNeverTakenForHashes)
{
    // An int counter is needed here: an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b)
        for (std::size_t length : {1u, 50u, 99u, 100u, 130u}) {
            const std::string text(length, static_cast<char>(b));
            EXPECT_FALSE(isPasswordHash(Encrypt(text))) << b << " " << length;
            EXPECT_FALSE(isPasswordHash(EncryptOld(text))) << b << " " << length;
        }
}

// Two refused entries and one that matches give three requests but only two messages. The empty
// entry counts as a wrong password and not as a cancel, which is what std::nullopt stands for.
TEST(LogIn, AsksAgainAfterEachWrongPasswordUntilItMatches)
{
    ScriptedUserInterface ui;
    ui.passwordAnswers = {"wrong", "", "secret"};
    EXPECT_EQ(LogIn(hashOf("secret"), ui), 1);
    EXPECT_EQ(ui.passwordRequests, 3u);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::WrongPassword, TextId::WrongPassword}));
    EXPECT_EQ(ui.messages.at(0).style.icon, MessageIcon::Warning);
}

// A login ends with 0 only through a cancel, never because of the number of wrong entries. With an
// empty stored password the answers "" and "secret" are both refused, which gives two messages
// before the third answer cancels.
TEST(LogIn, CancelEndsTheLogin)
{
    const struct {
        const char* name;
        std::string stored;
        std::vector<std::optional<std::string>> answers;
        std::vector<TextId> messages;
    } cases[] = {
        {"cancelled at once", Encrypt("secret"), {std::nullopt}, {}},
        {"cancelled after a wrong entry", Encrypt("secret"), {"nope", std::nullopt}, {TextId::WrongPassword}},
        {"empty stored password", "", {"", "secret", std::nullopt}, {TextId::WrongPassword, TextId::WrongPassword}},
        // Nobody answers: the scripted window is cancelled, as a run without a window is.
        {"no answers", hashOf("secret"), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUserInterface ui;
        ui.passwordAnswers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(LogIn(c.stored, ui), 0);
        EXPECT_EQ(ui.messageIds(), c.messages);
    }
}

// --- restorePasswords ------------------------------------------------------------

// --- restorePasswords ------------------------------------------------------------

TEST_F(AccessControlTest, RestoreReadsAllFiveIntoTheirModes)
{
    // The defaults are filled in as well, so the test would notice if a default were taken while
    // all five stored values can be read. Nothing counts as modified afterwards, because memory
    // and registry agree.
    registry.setAll(storedValues());
    registry.setAll(defaultValues(), "DefaultPasswords");
    EXPECT_EQ(access.restorePasswords(Mode::user, ui), 1);
    expectPasswords(access, storedValues());
    EXPECT_FALSE(access.passwords().modified());
    EXPECT_TRUE(ui.messages.empty());
}

// The five values are restored together or not at all: one that can't be read sends all of them to
// the defaults, with result 0 and a single warning. The first, middle and last value are tried, so
// the reset can't depend on how many were read before. The set counts as modified because the
// registry still holds the damaged one.
TEST(RestorePasswords, AnUnreadableValueResetsAllFiveToTheDefaults)
{
    enum class Damage { missing, dword, tooLong };
    const struct {
        const char* name;
        TextId value;
        Damage damage;
    } cases[] = {
        {"first value missing", TextId::RegistryValueMaintPassword, Damage::missing},
        {"middle value missing", TextId::RegistryValueAdminPassword, Damage::missing},
        {"last value missing", TextId::RegistryValueInternalPassword, Damage::missing},
        {"value of another type", TextId::RegistryValueServicePassword, Damage::dword},
        {"value longer than its buffer", TextId::RegistryValueDistributorPassword, Damage::tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordRegistry registry;
        auto values = storedValues();
        // The value is taken out first and the damaged one put in its place below; for
        // Damage::missing it simply stays away.
        values.erase(c.value);
        registry.setAll(values);
        registry.setAll(defaultValues(), "DefaultPasswords");
        if (c.damage == Damage::dword)
            registry.setDword(c.value, 7);
        // 260 characters are one more than the 259 that storedValues proves readable, so the two
        // tests together fix the limit from both sides.
        if (c.damage == Damage::tooLong)
            registry.set(c.value, std::string(260, 'd'));

        ScriptedUserInterface ui;
        AccessControl access{PasswordHashLimits::minimum()};
        EXPECT_EQ(access.restorePasswords(Mode::admin, ui), 0);
        EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::PasswordsReset});
        EXPECT_EQ(ui.messages.at(0).style.icon, MessageIcon::Warning);
        // Values read before the unreadable one are replaced too.
        expectPasswords(access, defaultValues());
        EXPECT_TRUE(access.passwords().modified());
    }
}

// Where the installation's defaults come from: the registry key
// "DefaultPasswords", the installation's file, both, or neither.
struct DefaultsSource {
    const char* name;
    std::optional<std::map<TextId, std::string>> key;  // nothing: no DefaultPasswords key
    std::optional<std::string> file;                          // nothing: no installation file
    // Ids left out here are expected to be empty, that is, modes without a password.
    std::map<TextId, std::string> expected;
};

// Builds the text of an installation file, one name=value line for each entry. The value names are
// the registry's own, and the leading comment line checks that the reader passes over it.
std::string defaultsFile(const std::map<TextId, std::string>& values)
{
    std::string text = "; the installation's default passwords\n[DefaultPasswords]\n";
    for (const auto& [nameId, value] : values)
        text += libraxis::text(nameId) + "=" + value + "\n";
    return text;
}

// The hashes are held in locals because each row needs the same string twice, as input and as
// expected value. Key and file are merged value by value: with admin in both and maint only in the
// file, admin comes from the key and maint from the file. A refused file value is dropped alone,
// so the 260-character admin still leaves maint usable.
std::vector<DefaultsSource> defaultsSources()
{
    const std::string keyAdmin = hashOf("admin-from-key");
    const std::string fileAdmin = hashOf("admin-from-file");
    const std::string fileMaint = hashOf("maint-from-file");
    return {
        {"key only", std::map<TextId, std::string>{{TextId::RegistryValueAdminPassword, keyAdmin}}, std::nullopt,
         {{TextId::RegistryValueAdminPassword, keyAdmin}}},
        {"file only", std::nullopt, defaultsFile({{TextId::RegistryValueAdminPassword, fileAdmin}, {TextId::RegistryValueMaintPassword, fileMaint}}),
         {{TextId::RegistryValueAdminPassword, fileAdmin}, {TextId::RegistryValueMaintPassword, fileMaint}}},
        {"the key's value before the file's, the file for the others",
         std::map<TextId, std::string>{{TextId::RegistryValueAdminPassword, keyAdmin}},
         defaultsFile({{TextId::RegistryValueAdminPassword, fileAdmin}, {TextId::RegistryValueMaintPassword, fileMaint}}),
         {{TextId::RegistryValueAdminPassword, keyAdmin}, {TextId::RegistryValueMaintPassword, fileMaint}}},
        {"a file value longer than the registry holds is no default", std::nullopt,
         defaultsFile({{TextId::RegistryValueAdminPassword, std::string(260, 'a')}, {TextId::RegistryValueMaintPassword, fileMaint}}), {{TextId::RegistryValueMaintPassword, fileMaint}}},
        {"a file of another section", std::nullopt, "[Passwords]\nAdminPassword=" + fileAdmin + "\n", {}},
        {"neither", std::nullopt, std::nullopt, {}},
    };
}

// A first start means that none of the five values exists. It returns 1 without a message even
// when no default is found, and a DefaultPasswords key alone does not turn it into a reset.
TEST(RestorePasswords, AFirstStartTakesTheDefaultsWithoutAWord)
{
    for (const DefaultsSource& source : defaultsSources()) {
        SCOPED_TRACE(source.name);
        // Registry and installation directory are made anew for each source; a key left from the
        // row before would otherwise take precedence over the next row's file.
        PasswordRegistry registry; // none of the five values: a first start
        test::TempDir installation;
        if (source.key)
            registry.setAll(*source.key, "DefaultPasswords");
        if (source.file)
            test::writeFile(installation / "bin/default-passwords.ini", *source.file);
        ScriptedUserInterface ui;
        AccessControl access{PasswordHashLimits::minimum()};
        EXPECT_EQ(access.restorePasswords(Mode::user, ui, installation / "bin/default-passwords.ini"), 1);
        EXPECT_TRUE(ui.messages.empty());
        expectPasswords(access, source.expected);
        EXPECT_TRUE(access.passwords().modified()) << "the next saveSettings stores them";
    }
}

// Uses the same table as the first start, but one existing value is enough to make it a reset,
// with result 0 and a message. That value is not kept: no source supplies a service password, so
// expectPasswords wants it empty.
TEST(RestorePasswords, AResetTakesTheDefaultsFromTheSamePlaces)
{
    for (const DefaultsSource& source : defaultsSources()) {
        SCOPED_TRACE(source.name);
        PasswordRegistry registry;
        registry.set(TextId::RegistryValueServicePassword, hashOf("kept?")); // one value exists, the others are lost
        test::TempDir installation;
        if (source.key)
            registry.setAll(*source.key, "DefaultPasswords");
        if (source.file)
            test::writeFile(installation / "bin/default-passwords.ini", *source.file);
        ScriptedUserInterface ui;
        AccessControl access{PasswordHashLimits::minimum()};
        EXPECT_EQ(access.restorePasswords(Mode::user, ui, installation / "bin/default-passwords.ini"), 0);
        EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::PasswordsReset});
        expectPasswords(access, source.expected);
    }
}

// Runs all four pairings of first start or reset with two defaults or none. Service, distributor
// and internal have no default in either case, so they must be locked in each pairing.
TEST(RestorePasswords, ModesWithoutADefaultAreLockedAndSaySo)
{
    const std::map<TextId, std::string> someDefaults{{TextId::RegistryValueAdminPassword, hashOf("admin-default")},
                                                            {TextId::RegistryValueMaintPassword, hashOf("maint-default")}};
    for (const bool firstStart : {true, false}) {
        for (const bool withDefaults : {true, false}) {
            SCOPED_TRACE(std::string(firstStart ? "first start" : "reset") + (withDefaults ? ", two defaults" : ", none"));
            PasswordRegistry registry;
            if (!firstStart)
                registry.set(TextId::RegistryValueInternalPassword, hashOf("lost with the others"));
            if (withDefaults)
                registry.setAll(someDefaults, "DefaultPasswords");
            ScriptedUserInterface ui;
            AccessControl access{PasswordHashLimits::minimum()};
            EXPECT_EQ(access.restorePasswords(Mode::user, ui), firstStart ? 1 : 0);
            expectPasswords(access, withDefaults ? someDefaults : std::map<TextId, std::string>{});

            for (Mode mode : {Mode::service, Mode::distributor, Mode::internal}) {
                ScriptedUserInterface login;
                // These answers should never be used. They are there so that a login that did ask
                // would show in passwordRequests.
                login.passwordAnswers = {"", "service-default", "anything"};
                LibraryObserver nobody;
                EXPECT_EQ(access.setMode(mode, login, nobody), 0);
                EXPECT_EQ(access.mode(), Mode::user);
                // No password is asked for: none could match. The message
                // names the mode instead of calling an entry wrong.
                EXPECT_EQ(login.passwordRequests, 0u);
                // ASSERT rather than EXPECT, because the next lines take the first message with
                // at(0), which throws if there is none.
                ASSERT_EQ(login.messageIds(), std::vector<TextId>{TextId::ModeLocked});
                EXPECT_EQ(login.messages.at(0).text,
                          replace(libraxis::text(TextId::ModeLocked), "%s", AccessControl::getModeAsString(mode)));
                // Checks the wording itself. The comparison above builds its expected text from
                // the same resource, so it would pass whatever that text said.
                EXPECT_NE(login.messages.at(0).text.find(AccessControl::getModeAsString(mode) + " mode is locked"),
                          std::string::npos);
            }
            // A mode with a default opens with it.
            if (withDefaults) {
                // The counterpart to the locked modes: admin does have a default, so the same
                // AccessControl still opens where a password exists.
                ScriptedUserInterface login;
                login.passwordAnswers = {"admin-default"};
                LibraryObserver nobody;
                EXPECT_EQ(access.setMode(Mode::admin, login, nobody), 1);
                EXPECT_TRUE(login.messages.empty());
            }
        }
    }
}

// Restoring leaves the scrambled default as it is, and only the login turns it into a hash, since
// the clear password is known only then. The hash is verified and not compared, as its salt can't
// be foreseen.
TEST_F(AccessControlTest, AnOlderFormAmongTheDefaultsLogsInAndIsStoredAsHash)
{
    registry.setAll(defaultValues(), "DefaultPasswords");
    EXPECT_EQ(access.restorePasswords(Mode::user, ui), 1) << "a first start";
    EXPECT_EQ(access.passwords().stored(Mode::internal), Encrypt("internal-default"));
    ui.passwordAnswers = {"internal-default"};
    EXPECT_EQ(access.setMode(Mode::internal, ui, view), 1);
    EXPECT_TRUE(verifyPasswordHash(access.passwords().stored(Mode::internal), "internal-default"));
}

// The password is set in memory first, so the test can tell "left alone" from "reset to empty". A
// key that can't be opened gives 1 and no message, unlike a value that can't be read, which resets
// all five.
TEST(RestorePasswords, KeyThatCannotBeOpenedLeavesThePasswordsAsTheyWere)
{
    test::TempDir dir;
    AccessControl access{PasswordHashLimits::minimum()};
    ASSERT_TRUE(access.passwords().change(Mode::admin, "kept"));
    const std::string admin = access.passwords().stored(Mode::admin);

    UnwritableRegistry registry(dir / "registry");
    ScriptedUserInterface ui;
    EXPECT_EQ(access.restorePasswords(Mode::user, ui), 1);
    EXPECT_TRUE(ui.messages.empty());
    expectPasswords(access, {{TextId::RegistryValueAdminPassword, admin}});
}

// Lite mode must not touch the registry at all, and the missing file is the proof. The second
// call, on the same objects in user mode, creates it and so shows that the check can fail.
TEST_F(AccessControlTest, LiteModeLeavesTheRegistryAlone)
{
    EXPECT_EQ(access.restorePasswords(Mode::lite, ui), 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(access.passwords().modified());
    // Opening the program's key would have created it, and the file with it.
    EXPECT_FALSE(registry.fileExists());
    // The same registry starts afresh in any other mode, and creates the key.
    EXPECT_EQ(access.restorePasswords(Mode::user, ui), 1);
    EXPECT_TRUE(registry.fileExists());
}

// --- setMode ---------------------------------------------------------------------

const std::map<TextId, std::string>& hashedPasswords()
{
    // All five are hashes already, so a login with one of them has nothing to convert; a test that
    // expects no change can rely on that.
    static const std::map<TextId, std::string> values{
        {TextId::RegistryValueMaintPassword, hashOf("m-pw")},       {TextId::RegistryValueServicePassword, hashOf("s-pw")},
        {TextId::RegistryValueAdminPassword, hashOf("a-pw")},       {TextId::RegistryValueDistributorPassword, hashOf("d-pw")},
        {TextId::RegistryValueInternalPassword, hashOf("i-pw")},
    };
    return values;
}

// Runs without restorePasswords, so no mode has a password, and these four still open. The shared
// ui outlives the loop, and its count of 0 at the end covers all four modes.
TEST_F(AccessControlTest, UnguardedModesTakeEffectWithoutAPassword)
{
    const struct {
        Mode mode;
        unsigned long menu;
    } cases[] = {{Mode::unattended, 20000}, {Mode::package, 20000}, {Mode::user, 20000}, {Mode::lite, 20006}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RecordingObserver view;
        AccessControl access{PasswordHashLimits::minimum()};
        EXPECT_EQ(access.setMode(c.mode, ui, view), 1);
        EXPECT_EQ(view.calls, std::vector<std::string>{"mode " + std::to_string(static_cast<int>(c.mode))});
        EXPECT_EQ(AccessControl::menuBarId(c.mode), c.menu);
        EXPECT_EQ(access.mode(), c.mode);
        EXPECT_EQ(access.getModeAsString(), AccessControl::getModeAsString(c.mode));
        EXPECT_EQ(access.processingType(), AccessControl::UserProcessing);
    }
    EXPECT_EQ(ui.passwordRequests, 0u);
}

// One AccessControl goes through all five modes, so each row starts from the guarded mode before
// it. It also carries its processing type along, and maint, the one row that expects another type,
// stands last.
TEST_F(AccessControlTest, GuardedModesTakeEffectAfterTheirPassword)
{
    registry.setAll(hashedPasswords());
    ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
    const struct {
        Mode mode;
        const char* password;
        unsigned long menu;
        TextId value;
        AccessControl::ProcessingType processing;
    } cases[] = {
        {Mode::admin, "a-pw", 20005, TextId::RegistryValueAdminPassword, AccessControl::UserProcessing},
        {Mode::distributor, "d-pw", 20008, TextId::RegistryValueDistributorPassword, AccessControl::UserProcessing},
        {Mode::internal, "i-pw", 20007, TextId::RegistryValueInternalPassword, AccessControl::UserProcessing},
        {Mode::service, "s-pw", 20001, TextId::RegistryValueServicePassword, AccessControl::UserProcessing},
        {Mode::maint, "m-pw", 20002, TextId::RegistryValueMaintPassword, AccessControl::MaintenanceProcessing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        ScriptedUserInterface ui;
        // Another mode's password does not open this one.
        ui.passwordAnswers = {c.mode == Mode::admin ? "m-pw" : "a-pw", c.password};
        RecordingObserver view;
        EXPECT_EQ(access.setMode(c.mode, ui, view), 1);
        EXPECT_EQ(view.calls, std::vector<std::string>{"mode " + std::to_string(static_cast<int>(c.mode))});
        EXPECT_EQ(AccessControl::menuBarId(c.mode), c.menu);
        EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::WrongPassword});
        EXPECT_EQ(access.mode(), c.mode);
        EXPECT_EQ(access.processingType(), c.processing);
        // A hash that logged in stays as it was.
        EXPECT_EQ(access.passwords().stored(c.mode), hashedPasswords().at(c.value));
        EXPECT_EQ(registry.get(c.value), hashedPasswords().at(c.value));
    }
    EXPECT_FALSE(access.passwords().modified());
}

// Each login has one wrong entry and then a cancel. As none succeeds, the mode is still user for
// each row, although the same AccessControl is used throughout.
TEST_F(AccessControlTest, CancelledLoginLeavesModeMenusAndColumnsAlone)
{
    registry.setAll(hashedPasswords());
    ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
    for (Mode mode : guardedModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScriptedUserInterface ui;
        ui.passwordAnswers = {"wrong", std::nullopt};
        RecordingObserver view;
        EXPECT_EQ(access.setMode(mode, ui, view), 0);
        EXPECT_TRUE(view.calls.empty()) << "the window keeps the menus and columns of the mode before";
        EXPECT_EQ(access.mode(), Mode::user);
        // Mode maint sets its processing type whatever the login gave.
        EXPECT_EQ(access.processingType(),
                  mode == Mode::maint ? AccessControl::MaintenanceProcessing : AccessControl::UserProcessing);
    }
}

// Follows an old form through a whole cycle: restore it, log in with it, find a hash in memory and
// in the registry, then log in from a second AccessControl that matches by hash. Unlike
// changePassword, the login writes the registry at once, yet modified() is still true afterwards.
TEST_F(AccessControlTest, OlderStoredFormLogsInAndIsStoredAsHash)
{
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {{"Encrypt", Encrypt("adm1n pw")}, {"EncryptOld", EncryptOld("adm1n pw")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts all five values back before the admin one is replaced, because the row before has
        // left its new hash in the registry.
        registry.setAll(hashedPasswords());
        registry.set(TextId::RegistryValueAdminPassword, c.stored);
        AccessControl access{PasswordHashLimits::minimum()};
        ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);

        ScriptedUserInterface ui;
        ui.passwordAnswers = {"adm1n pw"};
        EXPECT_EQ(access.setMode(Mode::admin, ui, view), 1);
        const std::string stored = access.passwords().stored(Mode::admin);
        EXPECT_TRUE(isPasswordHash(stored));
        EXPECT_TRUE(verifyPasswordHash(stored, "adm1n pw"));
        EXPECT_EQ(access.passwords().values().admin, stored);
        EXPECT_TRUE(access.passwords().modified());
        // Already in the registry, and the next run logs in with it.
        EXPECT_EQ(registry.get(TextId::RegistryValueAdminPassword), stored);
        AccessControl nextRun{PasswordHashLimits::minimum()};
        ASSERT_EQ(nextRun.restorePasswords(Mode::user, ui), 1);
        EXPECT_EQ(matchStoredPassword(nextRun.passwords().stored(Mode::admin), "adm1n pw"), PasswordMatch::hash);
        // The other passwords are untouched.
        EXPECT_EQ(registry.get(TextId::RegistryValueMaintPassword), hashedPasswords().at(TextId::RegistryValueMaintPassword));
    }
}

// Converting the stored form is an extra and not a condition of the login: when hashing fails,
// setMode still returns 1. The old value then stays in memory and registry, and nothing counts as
// modified.
TEST_F(AccessControlTest, OlderFormStaysWhenNoHashCanBeMade)
{
    registry.setAll(hashedPasswords());
    registry.set(TextId::RegistryValueAdminPassword, Encrypt("adm1n pw"));
    AccessControl access{failingLimits()};
    ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
    ui.passwordAnswers = {"adm1n pw"};
    EXPECT_EQ(access.setMode(Mode::admin, ui, view), 1);
    EXPECT_EQ(access.passwords().stored(Mode::admin), Encrypt("adm1n pw"));
    EXPECT_EQ(registry.get(TextId::RegistryValueAdminPassword), Encrypt("adm1n pw"));
    EXPECT_FALSE(access.passwords().modified());
}

// --- processing type and mode texts ------------------------------------------------

TEST_F(AccessControlTest, ProcessingTypeSwitch)
{
    using PT = AccessControl::ProcessingType;
    // Each type is set on an AccessControl in user mode and on one in maint mode. They differ in
    // one row: UserProcessing set in maint mode reads back as MaintenanceProcessing. User and
    // Package count as user processing, Maintenance and Release as internal, so exactly one of the
    // two flags is 1 in each row.
    const struct {
        PT set;
        PT inUserMode;
        PT inMaintMode;
        int user;
        int internal;
    } cases[] = {
        {AccessControl::UserProcessing, AccessControl::UserProcessing, AccessControl::MaintenanceProcessing, 1, 0},
        {AccessControl::MaintenanceProcessing, AccessControl::MaintenanceProcessing,
         AccessControl::MaintenanceProcessing, 0, 1},
        {AccessControl::ReleaseProcessing, AccessControl::ReleaseProcessing, AccessControl::ReleaseProcessing, 0, 1},
        {AccessControl::PackageProcessing, AccessControl::PackageProcessing, AccessControl::PackageProcessing, 1, 0},
    };
    registry.setAll(hashedPasswords());
    AccessControl maint{PasswordHashLimits::minimum()};
    // Has to come before setMode: without the restored password maint would be locked and the
    // login below would not open it.
    ASSERT_EQ(maint.restorePasswords(Mode::user, ui), 1);
    ui.passwordAnswers = {"m-pw"};
    ASSERT_EQ(maint.setMode(Mode::maint, ui, view), 1);
    EXPECT_EQ(maint.processingType(), AccessControl::MaintenanceProcessing);

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.set));
        access.setProcessingMode(c.set);
        EXPECT_EQ(access.processingType(), c.inUserMode);
        EXPECT_EQ(access.isUserProcessing(), c.user);
        EXPECT_EQ(access.isInternalProcessing(), c.internal);
        maint.setProcessingMode(c.set);
        EXPECT_EQ(maint.processingType(), c.inMaintMode);
    }
}

// Takes the nine modes 0 to 8 to text and back, which also proves that no two share a text. A new
// mode needs the upper bound raised here, and then 9 no longer belongs among the unknown values
// below.
TEST(ModeText, EveryModeTextReadsBackAsItsMode)
{
    for (int value = 0; value <= 8; ++value) {
        const Mode mode = static_cast<Mode>(value);
        SCOPED_TRACE(value);
        const std::string text = AccessControl::getModeAsString(mode);
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, libraxis::text(TextId::ModeUnknown));
        EXPECT_EQ(MapStringToMode(text), mode);
    }
    for (int value : {9, 100, 255})
        EXPECT_EQ(AccessControl::getModeAsString(static_cast<Mode>(value)), libraxis::text(TextId::ModeUnknown)) << value;
    // A default-constructed AccessControl starts in user mode.
    EXPECT_EQ(AccessControl().getModeAsString(), libraxis::text(TextId::ModeUser));
}

// --- changing a password -----------------------------------------------------------

TEST_F(AccessControlTest, ChangedPasswordIsStoredAsHashWithoutAskingForTheOldOne)
{
    registry.setAll(hashedPasswords());
    ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
    ui.newPasswordAnswers = {"n3w service pw"};
    EXPECT_TRUE(access.changePassword(Mode::service, ui));
    EXPECT_EQ(ui.passwordRequests, 0u);
    EXPECT_EQ(matchStoredPassword(access.passwords().stored(Mode::service), "n3w service pw"), PasswordMatch::hash);
    EXPECT_TRUE(access.passwords().modified());
    // saveSettings writes it; until then the registry keeps the old value.
    EXPECT_EQ(registry.get(TextId::RegistryValueServicePassword), hashedPasswords().at(TextId::RegistryValueServicePassword));
    // A copy of the table with only the service entry replaced, to show that changing one password
    // leaves the other four alone.
    auto others = hashedPasswords();
    others[TextId::RegistryValueServicePassword] = access.passwords().stored(Mode::service);
    expectPasswords(access, others);

    // The old password is now refused and the new one opens the mode, before anything has been
    // saved.
    ui.passwordAnswers = {"s-pw", "n3w service pw"};
    EXPECT_EQ(access.setMode(Mode::service, ui, view), 1);
    access.passwords().markSaved();
    EXPECT_FALSE(access.passwords().modified());
}

// An empty entry is a real change and returns true, unlike a cancel. It is stored as an empty
// string and not as the hash of one, and since an empty stored value matches nothing, neither ""
// nor the former password opens admin afterwards.
TEST_F(AccessControlTest, AnEmptyNewPasswordLocksTheMode)
{
    registry.setAll(hashedPasswords());
    ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
    ui.newPasswordAnswers = {""};
    EXPECT_TRUE(access.changePassword(Mode::admin, ui));
    EXPECT_EQ(access.passwords().stored(Mode::admin), "");
    ui.passwordAnswers = {"", "a-pw", std::nullopt};
    EXPECT_EQ(access.setMode(Mode::admin, ui, view), 0);
}

// The request count shows how far each attempt got. User mode has no password, so it is turned
// down before anyone is asked (0); the other two ask once and then stop, silently on a cancel and
// with the out-of-memory text when hashing fails. In each case all five passwords stay as
// restored.
TEST_F(AccessControlTest, PasswordChangesThatDoNotHappen)
{
    registry.setAll(hashedPasswords());
    const struct {
        const char* name;
        Mode mode;
        std::optional<std::string> answer;
        PasswordHashLimits limits;
        std::vector<TextId> messages;
        unsigned requests;
    } cases[] = {
        {"cancelled", Mode::maint, std::nullopt, PasswordHashLimits::minimum(), {}, 1},
        {"mode without a password", Mode::user, "new", PasswordHashLimits::minimum(), {}, 0},
        {"no hash can be made", Mode::maint, "new", failingLimits(), {ErrorTextId(OutOfMemory)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccessControl access{c.limits};
        // Works with the failing limits too, because restoring copies the stored strings and makes
        // no hash.
        ASSERT_EQ(access.restorePasswords(Mode::user, ui), 1);
        ScriptedUserInterface ui;
        ui.newPasswordAnswers = {c.answer};
        EXPECT_FALSE(access.changePassword(c.mode, ui));
        EXPECT_EQ(ui.newPasswordRequests, c.requests);
        EXPECT_EQ(ui.messageIds(), c.messages);
        expectPasswords(access, hashedPasswords());
        EXPECT_FALSE(access.passwords().modified());
    }
}

} // namespace
} // namespace libraxis
