#pragma once
// The installation LIBRAXIS_HOME names, for the lxstool commands that work on
// one: its application object with the settings file read, answering every
// question of the program through messages on standard error.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"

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

} // namespace libraxis::tools
