#include "app/AccessControl.h"

#include "app/RegistryKey.h"
#include "security/Scrambler.h"
#include "common/ResourceTexts.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <array>

namespace libraxis {
namespace {

// The subkey of the program's key that holds the installation's default
// passwords, under the same value names as the passwords themselves.
constexpr std::string_view defaultPasswordsKey = "DefaultPasswords";
// Registry strings are read into a buffer of this size, terminator included;
// a longer value counts as unreadable.
constexpr unsigned long valueBufferSize = 260;

// The registry values of the passwords, in the order they are read.
struct PasswordValue {
    Mode mode;
    TextId nameId;
    std::string StoredPasswords::*member;
};
constexpr std::array<PasswordValue, 5> passwordValues{{
    {Mode::maint, TextId::RegistryValueMaintPassword, &StoredPasswords::maint},
    {Mode::service, TextId::RegistryValueServicePassword, &StoredPasswords::service},
    {Mode::admin, TextId::RegistryValueAdminPassword, &StoredPasswords::admin},
    {Mode::distributor, TextId::RegistryValueDistributorPassword, &StoredPasswords::distributor},
    {Mode::internal, TextId::RegistryValueInternalPassword, &StoredPasswords::internal},
}};

const PasswordValue* passwordValueOf(Mode mode)
{
    for (const PasswordValue& value : passwordValues)
        if (value.mode == mode)
            return &value;
    return nullptr;
}

// What reading one password value gave.
struct ReadValue {
    std::optional<std::string> text; // nothing: the value could not be read
    bool missing = false;            // ... because there is no value of that name
};

ReadValue readString(platform::Registry& key, TextId nameId)
{
    std::array<char, valueBufferSize> buffer{};
    unsigned long size = valueBufferSize;
    const long result = key.GetValue(libraxis::text(nameId).c_str(), buffer.data(), &size);
    if (result != platform::kRegistryOk)
        return {std::nullopt, result == platform::kRegistryNotFound};
    return {std::string(buffer.data(), size - 1), false};
}

platform::Registry openProgramKey()
{
    return platform::Registry(programRegistryKey(), platform::RegistryRoot::LocalMachine,
                              platform::kKeySettingsAccess, true);
}

// The installation's defaults: for each mode the value of the registry key
// "DefaultPasswords", else the value of the same name in the section
// [DefaultPasswords] of the installation's file; a mode without either gets
// the empty password. Neither is ever created or changed here.
StoredPasswords defaultPasswords(const std::string& installationFile)
{
    StoredPasswords defaults;
    platform::Registry key(programRegistryKey() + "\\" + std::string(defaultPasswordsKey),
                           platform::RegistryRoot::LocalMachine, platform::kKeyRead, false);
    platform::IniFile file;
    const bool fileRead = !installationFile.empty() && file.load(installationFile);
    for (const PasswordValue& value : passwordValues) {
        std::optional<std::string> text;
        if (key.IsOpen())
            text = readString(key, value.nameId).text;
        if (!text && fileRead) {
            text = file.value(defaultPasswordsKey, libraxis::text(value.nameId));
            // What the registry could not hold could not be read back either.
            if (text && text->size() >= valueBufferSize)
                text.reset();
        }
        defaults.*value.member = text.value_or(std::string());
    }
    return defaults;
}

// What each mode gives: its text, its menu bar and the columns the details
// view shows after the base columns.
struct ModeProfile {
    TextId textId;
    unsigned long menuBarId;
    std::vector<TextId> extraColumns;
};

const ModeProfile& profileOf(Mode mode)
{
    static const std::array<ModeProfile, 9> profiles{{
        /* unattended */ {TextId::ModeUnattended, 20000, {}},
        /* package */ {TextId::ModePackage, 20000, {}},
        /* user */ {TextId::ModeUser, 20000, {}},
        /* admin */ {TextId::ModeAdministrator, 20005, {}},
        /* lite */ {TextId::ModeLite, 20006, {}},
        /* distributor */ {TextId::ModeDistributor, 20008, {TextId::ColumnFileType, TextId::ColumnLevel}},
        /* internal */ {TextId::ModeInternal, 20007, {TextId::ColumnFileType, TextId::ColumnAccessLevel, TextId::ColumnFileName, TextId::ColumnDirectory}},
        /* service */ {TextId::ModeService, 20001, {TextId::ColumnFileType, TextId::ColumnSecurityLevel, TextId::ColumnFileName, TextId::ColumnDirectory}},
        /* maint */ {TextId::ModeMaintenance, 20002, {TextId::ColumnFileType, TextId::ColumnAccessLevel, TextId::ColumnFileName, TextId::ColumnDirectory, TextId::ColumnChangeId}},
    }};
    static const ModeProfile unknown{TextId::ModeUnknown, 0, {}};
    const auto index = static_cast<std::size_t>(mode);
    return index < profiles.size() ? profiles[index] : unknown;
}

} // namespace

PasswordMatch matchStoredPassword(std::string_view stored, std::string_view entered)
{
    if (stored.empty())
        return PasswordMatch::none;
    if (isPasswordHash(stored))
        return verifyPasswordHash(stored, entered) ? PasswordMatch::hash : PasswordMatch::none;
    if (stored == Encrypt(entered))
        return PasswordMatch::scrambled;
    if (stored == EncryptOld(entered))
        return PasswordMatch::scrambledOld;
    return PasswordMatch::none;
}

std::optional<Login> askForPassword(std::string_view stored, UserInterface& ui)
{
    for (;;) {
        std::optional<std::string> entry = ui.askPassword();
        if (!entry)
            return std::nullopt;
        if (const PasswordMatch match = matchStoredPassword(stored, *entry); match != PasswordMatch::none)
            return Login{std::move(*entry), match};
        messageBox(ui, TextId::WrongPassword, MessageStyle::warning());
    }
}

int LogIn(std::string_view storedPassword, UserInterface& ui)
{
    return askForPassword(storedPassword, ui) ? 1 : 0;
}

// --- ModePasswords ---------------------------------------------------------

bool ModePasswords::isGuarded(Mode mode)
{
    return passwordValueOf(mode) != nullptr;
}

std::string* ModePasswords::slot(Mode mode)
{
    const PasswordValue* value = passwordValueOf(mode);
    return value ? &(values_.*value->member) : nullptr;
}

const std::string& ModePasswords::stored(Mode mode) const
{
    static const std::string none;
    const PasswordValue* value = passwordValueOf(mode);
    return value ? values_.*value->member : none;
}

int ModePasswords::restore(Mode mode, UserInterface& ui, const std::string& installationDefaults)
{
    // The lite mode runs from a CD and guards nothing.
    if (mode == Mode::lite)
        return 1;
    platform::Registry key = openProgramKey();
    if (!key.IsOpen())
        return 1;
    StoredPasswords read;
    std::size_t missing = 0;
    bool unreadable = false;
    for (const PasswordValue& value : passwordValues) {
        ReadValue result = readString(key, value.nameId);
        if (!result.text) {
            if (!result.missing) {
                unreadable = true;
                break;
            }
            ++missing;
            continue;
        }
        read.*value.member = std::move(*result.text);
    }
    if (missing == 0 && !unreadable) {
        values_ = std::move(read);
        modified_ = false;
        return 1;
    }
    // A registry without any of the values is a first start: the passwords
    // begin as the installation's defaults, and nothing is wrong.
    values_ = defaultPasswords(installationDefaults);
    modified_ = true;
    if (missing == passwordValues.size())
        return 1;
    // One value lost or damaged means the set cannot be trusted: all five go
    // back to the defaults, including those that could be read.
    messageBox(ui, TextId::PasswordsReset, MessageStyle::warning());
    return 0;
}

bool ModePasswords::change(Mode mode, std::string_view newPassword)
{
    std::string* target = slot(mode);
    if (!target)
        return false;
    // The scrambled form of an empty text was empty, which matches no entry;
    // an empty new password keeps that meaning instead of becoming a hash
    // that an empty entry would match.
    if (newPassword.empty()) {
        target->clear();
    } else {
        std::optional<std::string> hash = hashPassword(newPassword, limits_);
        if (!hash)
            return false;
        *target = std::move(*hash);
    }
    modified_ = true;
    return true;
}

void ModePasswords::storeAsHash(Mode mode, std::string_view password)
{
    std::string* target = slot(mode);
    if (!target)
        return;
    std::optional<std::string> hash = hashPassword(password, limits_);
    if (!hash)
        return;
    *target = std::move(*hash);
    modified_ = true;
    // Written at once, so that the older form leaves the registry even when
    // the run ends without saving its settings. A failure here is not shown:
    // the next saveSettings writes the value again and reports its failures.
    platform::Registry key = openProgramKey();
    key.SetValue(libraxis::text(passwordValueOf(mode)->nameId).c_str(), target->c_str());
}

// --- AccessControl ---------------------------------------------------------

AccessControl::AccessControl(PasswordHashLimits limits) : passwords_(limits) {}

std::string AccessControl::getModeAsString(Mode mode)
{
    return libraxis::text(profileOf(mode).textId);
}

unsigned long AccessControl::menuBarId(Mode mode)
{
    return profileOf(mode).menuBarId;
}

std::vector<TextId> AccessControl::detailsColumnHeadings(Mode mode)
{
    std::vector<TextId> headings{TextId::ColumnTitle, TextId::ColumnDescription, TextId::ColumnPubNumber, TextId::ColumnRevision};
    const std::vector<TextId>& extra = profileOf(mode).extraColumns;
    headings.insert(headings.end(), extra.begin(), extra.end());
    return headings;
}

int AccessControl::logInTo(Mode mode, UserInterface& ui)
{
    // An empty stored password matches no entry: asking for one would only
    // say that every entry is wrong.
    if (passwords_.stored(mode).empty()) {
        ui.showMessage({messageBoxTitle(), replace(libraxis::text(TextId::ModeLocked), "%s", getModeAsString(mode)),
                        MessageStyle::warning(), TextId::ModeLocked});
        return 0;
    }
    std::optional<Login> login = askForPassword(passwords_.stored(mode), ui);
    if (!login)
        return 0;
    if (login->match == PasswordMatch::scrambled || login->match == PasswordMatch::scrambledOld)
        passwords_.storeAsHash(mode, login->entered);
    return 1;
}

int AccessControl::setMode(Mode mode, UserInterface& ui, LibraryObserver& observer)
{
    processingType_ = UserProcessing;
    const int result = ModePasswords::isGuarded(mode) ? logInTo(mode, ui) : 1;
    if (mode == Mode::maint)
        processingType_ = MaintenanceProcessing;
    if (result) {
        mode_ = mode;
        observer.modeChanged(mode);
    }
    return result;
}

bool AccessControl::changePassword(Mode mode, UserInterface& ui)
{
    if (!ModePasswords::isGuarded(mode))
        return false;
    const std::optional<std::string> newPassword = ui.askNewPassword();
    if (!newPassword)
        return false;
    if (!passwords_.change(mode, *newPassword)) {
        messageBox(ui, OutOfMemory, MessageStyle::error());
        return false;
    }
    return true;
}

void AccessControl::setProcessingMode(ProcessingType type)
{
    if (mode_ == Mode::maint && (type == UserProcessing || type == MaintenanceProcessing))
        processingType_ = MaintenanceProcessing;
    else
        processingType_ = type;
}

int AccessControl::isUserProcessing() const
{
    return processingType_ == UserProcessing || processingType_ == PackageProcessing;
}

int AccessControl::isInternalProcessing() const
{
    return processingType_ == MaintenanceProcessing || processingType_ == ReleaseProcessing;
}

} // namespace libraxis
