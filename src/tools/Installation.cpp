/*
 * Opens the installation for commands that work on one, either for reading or for a change. Both
 * ways check LIBRAXIS_HOME, build the Installation and read its settings; the way for changes
 * takes the lock in between. Failures print their message, set status and return null, while
 * success leaves status as the caller set it. The returned pointer owns the application object, so
 * the caller must keep it for as long as it works on the installation.
 */
#include "tools/Installation.h"

#include "platform/Environment.h"
#include "platform/ProgramLocation.h"
#include "tools/Commands.h"

#include <charconv>

namespace libraxis::tools {

// Members are built in declaration order, so ui exists before app is constructed with it, and it
// outlives app on destruction.
Installation::Installation() : app(ui) { app.paths().setDefaultPaths(platform::programPath()); }

namespace {

std::unique_ptr<Installation> namedInstallation(std::string_view command, int& status)
{
    // An unset variable and one set to an empty string are treated alike.
    if (platform::environmentValue("LIBRAXIS_HOME").value_or("").empty()) {
        std::cerr << "lxstool " << command << ": LIBRAXIS_HOME must name the installation\n";
        status = exitUsage;
        return nullptr;
    }
    return std::make_unique<Installation>();
}

// Takes ownership, so when the settings cannot be read the installation is destroyed on return,
// and with it a lock taken earlier.
std::unique_ptr<Installation> withSettingsRead(std::unique_ptr<Installation> installation, int& status)
{
    if (const ErrorCodes loaded = installation->app.loadIniFile(installation->mode); IsError(loaded)) {
        status = reportError(loaded);
        return nullptr;
    }
    return installation;
}

} // namespace

std::unique_ptr<Installation> openInstallation(std::string_view command, int& status)
{
    auto installation = namedInstallation(command, status);
    return installation ? withSettingsRead(std::move(installation), status) : nullptr;
}

std::unique_ptr<Installation> openInstallationForChange(std::string_view command, const std::string& description,
                                                        std::chrono::seconds wait, int& status)
{
    auto installation = namedInstallation(command, status);
    if (!installation)
        return nullptr;
    Application& app = installation->app;
    // The wait has to be set before beginChange, which is the call that may have to wait for the
    // lock.
    app.setLockWait(wait);
    // Taken before anything of the installation is read: what another writer
    // saved before it let go is what this change starts from.
    if (!app.beginChange("lxstool", description)) {
        status = reportError(app.lastLockError());
        return nullptr;
    }
    return withSettingsRead(std::move(installation), status);
}

// Removes the first "--wait" and its value wherever they stand: {"--wait", "5", "--shelf", "X"}
// leaves {"--shelf", "X"}. Without the option it returns true and wait keeps the caller's default.
// On false, both args and wait are unchanged.
bool takeWaitOption(Args& args, std::chrono::seconds& wait)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--wait")
            continue;
        if (i + 1 >= args.size())
            return false;
        const std::string& value = args[i + 1];
        long long seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // The whole string must be a number from 0 to 31536000, the seconds in 365 days; "5s"
        // fails because parsing ends before the "s".
        if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0 ||
            seconds > 24 * 3600 * 365)
            return false;
        wait = std::chrono::seconds(seconds);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

} // namespace libraxis::tools
