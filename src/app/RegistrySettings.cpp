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

    std::optional<std::string> string(unsigned long nameId)
    {
        std::string value;
        if (key_.GetValue(LoadStringA(nameId).c_str(), value) != platform::kRegistryOk)
            return std::nullopt;
        if (value.size() > RegistrySettings::maxStringValue - 1)
            value.resize(RegistrySettings::maxStringValue - 1);
        return value;
    }
    std::optional<unsigned long> dword(unsigned long nameId)
    {
        unsigned long value = 0;
        if (key_.GetValue(LoadStringA(nameId).c_str(), &value) != platform::kRegistryOk)
            return std::nullopt;
        return value;
    }

private:
    platform::Registry& key_;
};

namespace {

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
    void string(unsigned long nameId, const std::string& value)
    {
        if (ok_)
            ok_ = key_.SetValue(LoadStringA(nameId).c_str(), value.c_str()) == platform::kRegistryOk;
    }
    void dword(unsigned long nameId, unsigned long value)
    {
        if (ok_)
            ok_ = key_.SetValue(LoadStringA(nameId).c_str(), value) == platform::kRegistryOk;
    }
    bool ok() const { return ok_; }

private:
    platform::Registry& key_;
    bool ok_ = true;
};

constexpr unsigned long viewerCommandValue = 10236;
constexpr unsigned long appBasePathValue = 10248;
constexpr unsigned long localBasePathValue = 10254;
constexpr unsigned long cdDriveValue = 10264;
constexpr unsigned long notesExtensionValue = 10308;
constexpr unsigned long updateLogValue = 10018;
constexpr unsigned long viewValue = 10289;
constexpr unsigned long accessFilterValue = 10309;
constexpr unsigned long sortValue = 10290;
constexpr unsigned long iconTitleValue = 10291;
constexpr unsigned long navigationValue = 10307;
constexpr unsigned long liteWelcomeDoneValue = 10303;
constexpr unsigned long liteWelcomeStateValue = 10359;
constexpr unsigned long settingsNotSavedText = 10390;

} // namespace

void RegistrySettings::readViewPreferences(RegistryReader& reader, Mode mode)
{
    if (auto v = reader.dword(viewValue))
        viewSetting = static_cast<std::uint8_t>(*v);
    if (mode > Mode::lite)
        accessFilterView = static_cast<std::uint8_t>(reader.dword(accessFilterValue).value_or(5));
    if (auto v = reader.dword(sortValue))
        sortSetting = static_cast<std::uint8_t>(*v);
    if (auto v = reader.dword(iconTitleValue))
        iconTitleSetting = static_cast<std::uint8_t>(*v);
    if (auto v = reader.dword(navigationValue))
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
    const std::optional<std::string> command = reader.string(viewerCommandValue);
    const std::optional<std::string> base = reader.string(appBasePathValue);
    const std::optional<std::string> local = reader.string(localBasePathValue);
    const bool firstStart = !command && !base && !local;
    auto missing = [&](unsigned long textId) {
        if (!firstStart)
            messageBox(ui, textId, MessageStyle::warning());
        result = 0;
    };

    if (command) {
        ipfViewerCommand = *command;
    } else if (std::optional<std::string> desktop = FindFileTypeCommand(".inf")) {
        // The viewer the desktop names for IPF books serves as the IPF viewer.
        ipfViewerCommand = *desktop;
        result = 0;
    } else {
        ipfViewerCommand = ".\\Iview.exe";
        missing(10237);
    }
    // An installation chosen with LIBRAXIS_HOME keeps its own base paths.
    if (!paths.homeFromEnvironment()) {
        if (base)
            paths.setAppBasePath(*base);
        else
            missing(10249);
        if (local)
            paths.setLocalBasePath(*local);
        else
            missing(10249);
    }
    // LIBRAXIS_CDROM stands for the drive in this run, whatever the registry
    // keeps: a second run with another medium installs that medium.
    storedCdDrive_ = reader.string(cdDriveValue).value_or(platform::systemCdRomDrive());
    cdDriveOverride_ = platform::cdRomDriveOverride();
    paths.setCDRomDrive(cdDriveOverride_.value_or(storedCdDrive_));
    if (auto extension = reader.string(notesExtensionValue))
        notesExtension = *extension;
    if (auto log = reader.string(updateLogValue))
        updateLogPath = *log;
    readViewPreferences(reader, mode);
    restored = true;
    return result;
}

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
    writer.string(10224, passwords.maint);
    writer.string(10223, passwords.service);
    writer.string(viewerCommandValue, ipfViewerCommand);
    writer.string(10253, passwords.admin);
    writer.string(10332, passwords.distributor);
    writer.string(10333, passwords.internal);
    writer.string(appBasePathValue, paths.getAppBasePath());
    writer.string(localBasePathValue, paths.getLocalBasePath());
    if (!updateLogPath.empty())
        writer.string(updateLogValue, updateLogPath);
    writer.string(cdDriveValue, cdDriveToStore(paths));
    if (!notesExtension.empty())
        writer.string(notesExtensionValue, notesExtension);
    writer.dword(viewValue, viewSetting);
    if (mode > Mode::lite)
        writer.dword(accessFilterValue, accessFilterView);
    writer.dword(sortValue, sortSetting);
    writer.dword(iconTitleValue, iconTitleSetting);
    writer.dword(navigationValue, static_cast<unsigned long>(navigationSetting));
    if (!key.IsOpen() || !writer.ok()) {
        messageBox(ui, settingsNotSavedText, MessageStyle::error());
        return false;
    }
    return true;
}

int RegistrySettings::restoreLiteSettings(InstallationPaths& paths)
{
    {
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
    if (!platform::cdRomDriveOverride() && platform::driveTypeOf(home) == platform::DriveType::CdRom &&
        !platform::isPathWithin(home, drive))
        if (const auto volume = platform::volumeOf(home))
            drive = volume->rootPath;
    paths.setCDRomDrive(drive);
    cdVolumeName = GetVolumeName(paths.getCDRomDrive());
    if (cdVolumeName.empty())
        cdVolumeName = "BlankCD";

    platform::Registry volumeKey = openProgramKey(cdVolumeName);
    if (!volumeKey.IsOpen())
        return 1;
    RegistryReader reader(volumeKey);
    if (auto v = reader.dword(liteWelcomeDoneValue))
        liteWelcomeDone = static_cast<std::int32_t>(*v);
    if (auto v = reader.dword(liteWelcomeStateValue))
        liteWelcomeState = static_cast<std::int32_t>(*v);
    return 1;
}

bool RegistrySettings::saveLiteSettings() const
{
    platform::Registry key = openProgramKey(cdVolumeName.empty() ? std::string("BlankCD") : cdVolumeName);
    RegistryWriter writer(key);
    writer.dword(liteWelcomeDoneValue, static_cast<unsigned long>(liteWelcomeDone));
    writer.dword(liteWelcomeStateValue, static_cast<unsigned long>(liteWelcomeState));
    return key.IsOpen() && writer.ok();
}

ViewPreferences RegistrySettings::initialPreferences() const
{
    return {iconTitleSetting, viewSetting, accessFilterView, sortSetting, navigationSetting != 0};
}

void RegistrySettings::setInitialPreferences(const ViewPreferences& chosen)
{
    iconTitleSetting = static_cast<std::uint8_t>(chosen.label);
    viewSetting = static_cast<std::uint8_t>(chosen.view);
    accessFilterView = static_cast<std::uint8_t>(chosen.filter);
    sortSetting = static_cast<std::uint8_t>(chosen.sort);
    navigationSetting = chosen.toolBar ? 1 : 0;
}

} // namespace libraxis
