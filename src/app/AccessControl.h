#pragma once
// The access mode of a run and the passwords that guard five of the modes.
//
// The mode decides the main window's menu bar and details columns, whether a
// password must be given before the window opens, and in mode `maint` the
// processing type with which the library is changed. The modes `admin`,
// `distributor`, `internal`, `service` and `maint` are guarded, each by a
// password of its own, kept under the program's registry key.
//
// Stored forms of a password (see docs/passwords.md):
// - empty: nobody can enter the mode;
// - a salted slow hash (PasswordHash.h): what the program stores;
// - an older scrambled form (`Encrypt` or `EncryptOld`, Scrambler.h),
//   written by earlier versions: it still logs in, and a successful login
//   replaces it by a hash at once.
// On a first start (the registry holds none of the five values yet) the
// passwords begin as the installation's defaults; when some of them cannot
// be read, all five are reset to those defaults. The defaults are kept under
// the program's key in the subkey "DefaultPasswords" with the same value
// names, or in the installation's file bin/default-passwords.ini (section
// [DefaultPasswords], the same names); a mode without a default gets an empty
// password, and nobody can enter it.

#include "common/TextId.h"
#include "security/PasswordHash.h"
#include "app/RegistrySettings.h" // StoredPasswords
#include "port/UserInterface.h"
#include "common/Constants.h"
#include "library/LibraryEvents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

// The form of a stored password that an entry matched.
enum class PasswordMatch { none, hash, scrambled, scrambledOld };

// How `entered` matches `stored`: a hash is verified; an older form must
// equal the entry's Encrypt or EncryptOld form exactly. An empty stored
// password matches no entry.
PasswordMatch matchStoredPassword(std::string_view stored, std::string_view entered);

// A successful login: the entry, in clear text, and the form it matched.
struct Login {
    std::string entered;
    PasswordMatch match = PasswordMatch::none;
};

// Asks for the password until an entry matches `stored` or the window is
// cancelled (nothing then); each wrong entry shows warning 10220 and asks
// again, without limit.
std::optional<Login> askForPassword(std::string_view stored, UserInterface& ui);

// 1 when the user gave a password that matches `storedPassword`, 0 when the
// password window was cancelled.
int LogIn(std::string_view storedPassword, UserInterface& ui);

// The installation's file of default passwords, in its bin directory.
inline constexpr const char* defaultPasswordsFileName = "default-passwords.ini";

// The five stored mode passwords: read from and re-stored to the registry,
// reset to the installation's defaults, changed.
class ModePasswords {
public:
    explicit ModePasswords(PasswordHashLimits limits) : limits_(limits) {}

    // True for the five modes that have a password.
    static bool isGuarded(Mode mode);

    // Reads the five values from the program's key, in the order maint,
    // service, admin, distributor, internal. In mode `lite` nothing is read
    // (1). When the key cannot be opened the passwords stay as they are (1).
    // When none of the five exists (a first start) they become the defaults
    // without a word (1). When one cannot be read (missing while others
    // exist, not a string, longer than 259 characters) all five are reset to
    // the defaults, warning 10225 is shown and the result is 0. Either way
    // the next saveSettings stores them. `installationDefaults` is the native
    // path of the installation's default-passwords file (may be empty).
    int restore(Mode mode, UserInterface& ui, const std::string& installationDefaults = {});
    // Stores the hash of `newPassword` for the guarded `mode` (an empty
    // password stays empty and locks the mode, as its scrambled form did).
    // False, and nothing changes, when the mode has no password or the hash
    // cannot be made.
    bool change(Mode mode, std::string_view newPassword);
    // Replaces an older stored form of `mode`'s password by the hash of
    // `password`, which has just logged in, and writes it to the registry at
    // once. When the hash cannot be made the older form stays.
    void storeAsHash(Mode mode, std::string_view password);

    // The stored form for `mode`; empty for a mode without a password.
    const std::string& stored(Mode mode) const;
    // All five, for saveSettings.
    const StoredPasswords& values() const { return values_; }

    // True when a value changed since they were read or last saved, so the
    // next saveSettings must write them.
    bool modified() const { return modified_; }
    void markSaved() { modified_ = false; }

private:
    std::string* slot(Mode mode);

    PasswordHashLimits limits_;
    StoredPasswords values_;
    bool modified_ = false;
};

class AccessControl {
public:
    // Which kind of work is changing the library. One byte.
    enum ProcessingType : std::uint8_t {
        UserProcessing = 0,        // interactive editing by the user
        MaintenanceProcessing = 1, // maintenance (mode `maint`)
        ReleaseProcessing = 2,     // release installation
        PackageProcessing = 3,     // package installation
    };

    // `limits`: the cost of the hashes made for new and re-stored passwords.
    explicit AccessControl(PasswordHashLimits limits = PasswordHashLimits::interactive());

    // Applies `mode` (one of the nine modes) to the run. A guarded mode asks
    // for its password first; a guarded mode whose stored password is empty
    // is locked: text 10430 says so and who can unlock it, and the result is 0. 1 when the mode took effect, and `observer` is
    // told modeChanged (the window then shows the mode's menus and columns);
    // 0 when the login was cancelled: the current mode stays and nothing is
    // told. The processing type becomes 0, or 1 in mode `maint` (also after
    // a cancelled login).
    int setMode(Mode mode, UserInterface& ui, LibraryObserver& observer);
    Mode mode() const { return mode_; }

    // The mode's text (texts 10007 to 10025, 10370; 10012 for a value that
    // is no mode). The settings file stores the mode with it, and
    // MapStringToMode reads it back.
    static std::string getModeAsString(Mode mode);
    std::string getModeAsString() const { return getModeAsString(mode_); }
    // The menu bar resource of the mode (20000 to 20008).
    static unsigned long menuBarId(Mode mode);
    // The text ids of the details view's column headings after the title
    // column: 10208, 10211, 10292, 10293, then the mode's own columns.
    static std::vector<TextId> detailsColumnHeadings(Mode mode);

    int restorePasswords(Mode mode, UserInterface& ui, const std::string& installationDefaults = {})
    {
        return passwords_.restore(mode, ui, installationDefaults);
    }
    // Asks for a new password for the guarded `mode` (the old one is not
    // asked for) and stores its hash; saveSettings writes it. False when the
    // window was cancelled or the mode has no password; when the hash cannot
    // be made the out-of-memory message is shown and nothing changes.
    bool changePassword(Mode mode, UserInterface& ui);
    const ModePasswords& passwords() const { return passwords_; }
    ModePasswords& passwords() { return passwords_; }

    // The install password of the command line, in clear text, unchanged.
    void setInstallPassword(std::string_view text) { installPassword_ = text; }
    const std::string& installPassword() const { return installPassword_; }

    // In mode `maint`, types 0 and 1 both set 1; otherwise `type` is set.
    void setProcessingMode(ProcessingType type);
    ProcessingType processingType() const { return processingType_; }
    // Types 0 and 3.
    int isUserProcessing() const;
    // Types 1 and 2: passed to the bookshelf manager when container records
    // are made.
    int isInternalProcessing() const;

private:
    int logInTo(Mode mode, UserInterface& ui);

    Mode mode_ = Mode::user;
    ModePasswords passwords_;
    ProcessingType processingType_ = UserProcessing;
    std::string installPassword_;
};

} // namespace libraxis
