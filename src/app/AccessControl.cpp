#include "app/AccessControl.h"

#include "app/RegistryKey.h"
#include "app/Scrambler.h"
#include "common/ResourceTexts.h"
#include "platform/Registry.h"

#include <array>

namespace libraxis {
namespace {

constexpr unsigned long wrongPasswordText = 10220;
constexpr unsigned long passwordsResetText = 10225;
// The subkey of the program's key that holds the installation's default
// passwords, under the same value names as the passwords themselves.
constexpr std::string_view defaultPasswordsKey = "DefaultPasswords";
// Registry strings are read into a buffer of this size, terminator included;
// a longer value counts as unreadable.
constexpr unsigned long valueBufferSize = 260;

// The registry values of the passwords, in the order they are read.
struct PasswordValue {
    Mode mode;
    unsigned long nameId;
    std::string StoredPasswords::*member;
};
constexpr std::array<PasswordValue, 5> passwordValues{{
    {Mode::maint, 10224, &StoredPasswords::maint},
    {Mode::service, 10223, &StoredPasswords::service},
    {Mode::admin, 10253, &StoredPasswords::admin},
    {Mode::distributor, 10332, &StoredPasswords::distributor},
    {Mode::internal, 10333, &StoredPasswords::internal},
}};

const PasswordValue* passwordValueOf(Mode mode)
{
    for (const PasswordValue& value : passwordValues)
        if (value.mode == mode)
            return &value;
    return nullptr;
}

std::optional<std::string> readString(platform::Registry& key, unsigned long nameId)
{
    std::array<char, valueBufferSize> buffer{};
    unsigned long size = valueBufferSize;
    if (key.GetValue(LoadStringA(nameId).c_str(), buffer.data(), &size) != platform::kRegistryOk)
        return std::nullopt;
    return std::string(buffer.data(), size - 1);
}

platform::Registry openProgramKey()
{
    return platform::Registry(programRegistryKey(), platform::RegistryRoot::LocalMachine,
                              platform::kKeySettingsAccess, true);
}

// The installation's defaults; a mode without one gets the empty password.
// The key is only read, never created.
StoredPasswords defaultPasswords()
{
    StoredPasswords defaults;
    platform::Registry key(programRegistryKey() + "\\" + std::string(defaultPasswordsKey),
                           platform::RegistryRoot::LocalMachine, platform::kKeyRead, false);
    if (!key.IsOpen())
        return defaults;
    for (const PasswordValue& value : passwordValues)
        defaults.*value.member = readString(key, value.nameId).value_or(std::string());
    return defaults;
}

// What each mode gives: its text, its menu bar and the columns the details
// view shows after the base columns.
struct ModeProfile {
    unsigned long textId;
    unsigned long menuBarId;
    std::vector<unsigned long> extraColumns;
};

const ModeProfile& profileOf(Mode mode)
{
    static const std::array<ModeProfile, 9> profiles{{
        /* unattended */ {10020, 20000, {}},
        /* package */ {10370, 20000, {}},
        /* user */ {10007, 20000, {}},
        /* admin */ {10011, 20005, {}},
        /* lite */ {10008, 20006, {}},
        /* distributor */ {10025, 20008, {10212, 10213}},
        /* internal */ {10024, 20007, {10212, 10215, 10209, 10210}},
        /* service */ {10009, 20001, {10212, 10214, 10209, 10210}},
        /* maint */ {10010, 20002, {10212, 10215, 10209, 10210, 10216}},
    }};
    static const ModeProfile unknown{10012, 0, {}};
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
        messageBox(ui, wrongPasswordText, MessageStyle::warning());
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

int ModePasswords::restore(Mode mode, UserInterface& ui)
{
    // The lite mode runs from a CD and guards nothing.
    if (mode == Mode::lite)
        return 1;
    platform::Registry key = openProgramKey();
    if (!key.IsOpen())
        return 1;
    StoredPasswords read;
    for (const PasswordValue& value : passwordValues) {
        std::optional<std::string> text = readString(key, value.nameId);
        if (!text) {
            // One value lost means the set cannot be trusted: all five go
            // back to the defaults, including those already read.
            messageBox(ui, passwordsResetText, MessageStyle::warning());
            values_ = defaultPasswords();
            modified_ = true;
            return 0;
        }
        read.*value.member = std::move(*text);
    }
    values_ = std::move(read);
    modified_ = false;
    return 1;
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
    key.SetValue(LoadStringA(passwordValueOf(mode)->nameId).c_str(), target->c_str());
}

// --- AccessControl ---------------------------------------------------------

AccessControl::AccessControl(PasswordHashLimits limits) : passwords_(limits) {}

std::string AccessControl::getModeAsString(Mode mode)
{
    return LoadStringA(profileOf(mode).textId);
}

unsigned long AccessControl::menuBarId(Mode mode)
{
    return profileOf(mode).menuBarId;
}

std::vector<unsigned long> AccessControl::detailsColumnHeadings(Mode mode)
{
    std::vector<unsigned long> headings{10208, 10211, 10292, 10293};
    const std::vector<unsigned long>& extra = profileOf(mode).extraColumns;
    headings.insert(headings.end(), extra.begin(), extra.end());
    return headings;
}

int AccessControl::logInTo(Mode mode, UserInterface& ui)
{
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
