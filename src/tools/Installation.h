#pragma once
// The installation LIBRAXIS_HOME names, for the lxstool commands that work on
// one: its application object with the settings file read, answering every
// question of the program through messages on standard error.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "tools/Commands.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string_view>

namespace libraxis::tools {

struct Installation {
    Installation();

    NonInteractiveUserInterface ui{std::cerr};
    Application app;
    Mode mode = Mode::user; // the mode the settings file asks for
};

// The installation, or null when LIBRAXIS_HOME is not set (`status` exitUsage)
// or its settings file cannot be read (`status` exitFailed, its error printed).
std::unique_ptr<Installation> openInstallation(std::string_view command, int& status);

// The installation for a command that changes it: its lock is taken (waiting
// at most `wait` for another writer, saying who it is) before the settings
// file is read, and held until the installation is let go. Null with
// `status` exitFailed ("error 10004: ..." printed) when it was not had.
// `description` says what is done, for whoever waits ("apply /x/y.lif").
std::unique_ptr<Installation> openInstallationForChange(std::string_view command, const std::string& description,
                                                        std::chrono::seconds wait, int& status);

// Takes "--wait SECONDS" out of a command's arguments (anywhere before its
// operands). False when SECONDS is not a whole number of seconds.
bool takeWaitOption(Args& args, std::chrono::seconds& wait);
inline constexpr std::chrono::seconds defaultLockWait{180};

} // namespace libraxis::tools
