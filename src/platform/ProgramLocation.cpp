#include "platform/ProgramLocation.h"

#include <filesystem>
#include <system_error>

namespace libraxis::platform {

std::string programPath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string programDirectory()
{
    const std::string path = programPath();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace libraxis::platform
