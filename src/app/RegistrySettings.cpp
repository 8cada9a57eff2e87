/*
 * Moves the settings between the object's fields and the registry, through a small reader and a
 * small writer that look values up by numbered text. A normal run uses the program's key alone;
 * lite mode reads its view preferences there and keeps its welcome values in a subkey named after
 * the CD volume. Restoring must come before saving: it finds the drive to write back and, in lite
 * mode, the volume name that selects the subkey.
 */
#include "app/RegistrySettings.h"

#include "app/RegistryKey.h"
#include "common/FileUtil.h"
#include "common/ResourceTexts.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"

#include <optional>

namespace libraxis {

// Reads named values of one open key; names are numbered texts.
class RegistryReader {
public:
    explicit RegistryReader(platform::Registry& key) : key_(key) {}

    // An empty result stands for any failed read, so a missing value and an unreadable one look
    // the same to the callers. Longer values are cut to 259 bytes: one of 300 loses its last 41.
    std::optional<std::string> string(TextId nameId)
    {
        std::string value;
        if (key_.GetValue(text(nameId).c_str(), value) != platform::kRegistryOk)
            return std::nullopt;
        if (value.size() > RegistrySettings::maxStringValue - 1)
            value.resize(RegistrySettings::maxStringValue - 1);
        return value;
    }
    std::optional<unsigned long> dword(TextId nameId)
    {
        unsigned long value = 0;
        if (key_.GetValue(text(nameId).c_str(), &value) != platform::kRegistryOk)
            return std::nullopt;
        return value;
    }

private:
    platform::Registry& key_;
};

namespace {

// With a subkey the path goes one level deeper, to "<program key>\<subkey>"; an empty subkey means
// the program's key itself.
platform::Registry openProgramKey(const std::string& subkey = {})
{
    std::string key = programRegistryKey();
    if (!subkey.empty())
        key += "\\" + subkey;
    return platform::Registry(key, platform::RegistryRoot::LocalMachine, platform::kKeySettingsAccess, true);
}

// Writes values in order and remembers the first failure.
class RegistryWriter {
public:
    explicit RegistryWriter(platform::Registry& key) : key_(key) {}
    // Once ok_ is false, later calls do nothing, so callers can list their writes and ask ok()
    // once at the end. Values written before the failure stay written.
    void string(TextId nameId, const std::string& value)
    {
        if (ok_)
            ok_ = key_.SetValue(text(nameId).c_str(), value.c_str()) == platform::kRegistryOk;
    }
    void dword(TextId nameId, unsigned long value)
    {
        if (ok_)
            ok_ = key_.SetValue(text(nameId).c_str(), value) == platform::kRegistryOk;
    }
    bool ok() const { return ok_; }

private:
    platform::Registry& key_;
    bool ok_ = true;
};


} // namespace

// Shared by normal and lite mode. A value that cannot be read leaves its field as it was, except
// the access filter, which becomes 5. The byte-sized fields keep only the low eight bits, so a
// stored 257 is read as 1.
void RegistrySettings::readViewPreferences(RegistryReader& reader, Mode mode)
{
    if (auto v = reader.dword(TextId::RegistryValueView))
        viewSetting = static_cast<std::uint8_t>(*v);
    // Modes up to lite leave accessFilterView alone; saveSettings has the same condition, so such
    // a run does not overwrite the stored filter.
    if (mode > Mode::lite)
        accessFilterView = static_cast<std::uint8_t>(reader.dword(TextId::RegistryValueAccessFilter).value_or(5));
    if (auto v = reader.dword(TextId::RegistryValueSort))
        sortSetting = static_cast<std::uint8_t>(*v);
    if (auto v = reader.dword(TextId::RegistryValueIconTitle))
        iconTitleSetting = static_cast<std::uint8_t>(*v);
    if (auto v = reader.dword(TextId::RegistryValueNavigation))
        navigationSetting = static_cast<std::int32_t>(*v);
}

int RegistrySettings::restoreSettings(Mode mode, InstallationPaths& paths, UserInterface& ui)
{
    if (mode == Mode::lite)
        return restoreLiteSettings(paths);
    platform::Registry key = openProgramKey();
    if (!key.IsOpen())
        return 1;
    RegistryReader reader(key);
    int result = 1;
    // A registry that holds none of these yet is a first start: the values
    // begin as their defaults, and nothing is wrong. Later, a missing value
    // is said.
    const std::optional<std::string> command = reader.string(TextId::RegistryValueViewerCommand);
    const std::optional<std::string> base = reader.string(TextId::RegistryValueAppBasePath);
    const std::optional<std::string> local = reader.string(TextId::RegistryValueLocalBasePath);
    // One value found is enough to end the first start: with only the viewer command stored, both
    // base paths are reported as missing.
    const bool firstStart = !command && !base && !local;
    // Sets the result to 0 on a first start too; only the warning is held back.
    auto missing = [&](TextId textId) {
        if (!firstStart)
            messageBox(ui, textId, MessageStyle::warning());
        result = 0;
    };

    if (command) {
        ipfViewerCommand = *command;
    } else if (std::optional<std::string> desktop = FindFileTypeCommand(".inf")) {
        // The viewer the desktop names for IPF books serves as the IPF viewer.
        ipfViewerCommand = *desktop;
        // A default was taken, so the result is 0, but no warning is needed because a usable
        // command was found.
        result = 0;
    } else {
        ipfViewerCommand = ".\\Iview.exe";
        missing(TextId::NoViewerForIpfBooks);
    }
    // An installation chosen with LIBRAXIS_HOME keeps its own base paths.
    if (!paths.homeFromEnvironment()) {
        // Each path is checked by itself, so the same warning appears twice when both are missing
        // on a later start.
        if (base)
            paths.setAppBasePath(*base);
        else
            missing(TextId::LibraryDirectoriesNotSet);
        if (local)
            paths.setLocalBasePath(*local);
        else
            missing(TextId::LibraryDirectoriesNotSet);
    }
    // LIBRAXIS_CDROM stands for the drive in this run, whatever the registry
    // keeps: a second run with another medium installs that medium.
    storedCdDrive_ = reader.string(TextId::RegistryValueCdDrive).value_or(platform::systemCdRomDrive());
    cdDriveOverride_ = platform::cdRomDriveOverride();
    // Both drives are kept in members because cdDriveToStore needs them later to tell the
    // variable's directory from a drive the user chose.
    paths.setCDRomDrive(cdDriveOverride_.value_or(storedCdDrive_));
    if (auto extension = reader.string(TextId::RegistryValueNotesExtension))
        notesExtension = *extension;
    if (auto log = reader.string(TextId::RegistryValueUpdateLogPath))
        updateLogPath = *log;
    readViewPreferences(reader, mode);
    // Reached only when the program's key was open; the early return above leaves the flag false.
    restored = true;
    return result;
}

// Example: the registry holds D: and the variable names /tmp/cd. If the paths still say /tmp/cd
// when saving, D: is written back; if the user picked E: meanwhile, E: is written.
std::string RegistrySettings::cdDriveToStore(const InstallationPaths& paths) const
{
    // The variable's directory is for the run that was given it; a drive
    // chosen in the window replaces the stored one.
    if (cdDriveOverride_ && paths.getCDRomDrive() == *cdDriveOverride_)
        return storedCdDrive_;
    return paths.getCDRomDrive();
}

bool RegistrySettings::saveSettings(Mode mode, const InstallationPaths& paths, const StoredPasswords& passwords,
                                    UserInterface& ui) const
{
    platform::Registry key = openProgramKey();
    RegistryWriter writer(key);
    writer.string(TextId::RegistryValueMaintPassword, passwords.maint);
    writer.string(TextId::RegistryValueServicePassword, passwords.service);
    writer.string(TextId::RegistryValueViewerCommand, ipfViewerCommand);
    writer.string(TextId::RegistryValueAdminPassword, passwords.admin);
    writer.string(TextId::RegistryValueDistributorPassword, passwords.distributor);
    writer.string(TextId::RegistryValueInternalPassword, passwords.internal);
    writer.string(TextId::RegistryValueAppBasePath, paths.getAppBasePath());
    writer.string(TextId::RegistryValueLocalBasePath, paths.getLocalBasePath());
    // An empty path is not written, so a path already in the registry stays there; the notes
    // extension below is treated the same way.
    if (!updateLogPath.empty())
        writer.string(TextId::RegistryValueUpdateLogPath, updateLogPath);
    writer.string(TextId::RegistryValueCdDrive, cdDriveToStore(paths));
    if (!notesExtension.empty())
        writer.string(TextId::RegistryValueNotesExtension, notesExtension);
    writer.dword(TextId::RegistryValueView, viewSetting);
    if (mode > Mode::lite)
        writer.dword(TextId::RegistryValueAccessFilter, accessFilterView);
    writer.dword(TextId::RegistryValueSort, sortSetting);
    writer.dword(TextId::RegistryValueIconTitle, iconTitleSetting);
    writer.dword(TextId::RegistryValueNavigation, static_cast<unsigned long>(navigationSetting));
    // The writer's state covers all writes above, so one message reports the failure, whichever
    // value caused it.
    if (!key.IsOpen() || !writer.ok()) {
        messageBox(ui, TextId::SettingsNotSaved, MessageStyle::error());
        return false;
    }
    return true;
}

int RegistrySettings::restoreLiteSettings(InstallationPaths& paths)
{
    {
        // The block limits the life of the program's key and its reader, so they are gone before
        // the volume's key is opened.
        platform::Registry key = openProgramKey();
        if (!key.IsOpen())
            return 1;
        RegistryReader reader(key);
        readViewPreferences(reader, Mode::lite);
    }
    // The program runs from its CD: the CD is the drive that holds it, or the
    // system's CD-ROM drive when it does not lie on one. LIBRAXIS_CDROM wins
    // over both.
    const std::string home = paths.nativePath(paths.getAppBasePath());
    std::string drive = GetCDRomDrive();
    // The drive found is replaced only when no override is set, the program lies on a CD-ROM drive
    // and that is not the drive already found. If the volume cannot be determined, the drive found
    // stays.
    if (!platform::cdRomDriveOverride() && platform::driveTypeOf(home) == platform::DriveType::CdRom &&
        !platform::isPathWithin(home, drive))
        if (const auto volume = platform::volumeOf(home))
            drive = volume->rootPath;
    paths.setCDRomDrive(drive);
    cdVolumeName = GetVolumeName(paths.getCDRomDrive());
    // The name becomes a subkey, and an empty one would make openProgramKey return the program's
    // key itself, mixing the volume's values with the general settings.
    if (cdVolumeName.empty())
        cdVolumeName = "BlankCD";

    platform::Registry volumeKey = openProgramKey(cdVolumeName);
    if (!volumeKey.IsOpen())
        return 1;
    RegistryReader reader(volumeKey);
    // Each CD volume has its own pair of values, so a disc not seen before keeps the fields'
    // present values.
    if (auto v = reader.dword(TextId::RegistryValueLiteWelcomeDone))
        liteWelcomeDone = static_cast<std::int32_t>(*v);
    if (auto v = reader.dword(TextId::RegistryValueLiteWelcomeState))
        liteWelcomeState = static_cast<std::int32_t>(*v);
    return 1;
}

bool RegistrySettings::saveLiteSettings() const
{
    // Uses the same fallback name as restoreLiteSettings, so values saved for a disc without a
    // name are found again, and a save before any restore still goes to a subkey.
    platform::Registry key = openProgramKey(cdVolumeName.empty() ? std::string("BlankCD") : cdVolumeName);
    RegistryWriter writer(key);
    writer.dword(TextId::RegistryValueLiteWelcomeDone, static_cast<unsigned long>(liteWelcomeDone));
    writer.dword(TextId::RegistryValueLiteWelcomeState, static_cast<unsigned long>(liteWelcomeState));
    return key.IsOpen() && writer.ok();
}

ViewPreferences RegistrySettings::initialPreferences() const
{
    // Any navigationSetting other than 0 shows the tool bar. setInitialPreferences stores only 1
    // or 0, so a 5 from the registry becomes 1 after a round trip.
    return {iconTitleSetting, choiceFromNumber<ViewType>(viewSetting), choiceFromNumber<AccessType>(accessFilterView),
            choiceFromNumber<CompareType>(sortSetting), navigationSetting != 0};
}

// Changes the fields only; nothing reaches the registry until saveSettings runs.
void RegistrySettings::setInitialPreferences(const ViewPreferences& chosen)
{
    iconTitleSetting = static_cast<std::uint8_t>(chosen.label);
    viewSetting = static_cast<std::uint8_t>(chosen.view);
    accessFilterView = static_cast<std::uint8_t>(chosen.filter);
    sortSetting = static_cast<std::uint8_t>(chosen.sort);
    navigationSetting = chosen.toolBar ? 1 : 0;
}

} // namespace libraxis
