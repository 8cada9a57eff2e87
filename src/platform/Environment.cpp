#include "platform/Environment.h"

#include <cstdlib>

namespace libraxis::platform {

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeOverride() { return environmentValue("LIBRAXIS_HOME"); }
std::optional<std::string> registryFileOverride() { return environmentValue("LIBRAXIS_REGISTRY"); }
std::optional<std::string> cdromOverride() { return environmentValue("LIBRAXIS_CDROM"); }

std::optional<std::string> cdromLabelOverride()
{
    // An empty label is a valid answer for a directory standing for a blank CD.
    const char* value = std::getenv("LIBRAXIS_CDROM_LABEL");
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace libraxis::platform
