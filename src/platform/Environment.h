#pragma once
// The environment variables through which a user or a test points the program
// at another installation, registry file or CD-ROM directory.

#include <optional>
#include <string>

namespace libraxis::platform {

// LIBRAXIS_HOME: the application base directory, replacing the one derived
// from the program's path.
std::optional<std::string> homeOverride();

// LIBRAXIS_REGISTRY: the file of the registry emulation.
std::optional<std::string> registryFileOverride();

// LIBRAXIS_CDROM: a directory that stands for the CD-ROM drive.
std::optional<std::string> cdromOverride();

// LIBRAXIS_CDROM_LABEL: the volume label of that directory.
std::optional<std::string> cdromLabelOverride();

// A variable's value; nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

} // namespace libraxis::platform
