#pragma once
// Where the running program lives, without needing a Qt application object.

#include <string>

namespace libraxis::platform {

// Full path of the running executable; empty when the system cannot tell.
std::string programPath();

// Directory of the running executable, without a trailing separator.
std::string programDirectory();

} // namespace libraxis::platform
