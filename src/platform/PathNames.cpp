/*
 * Wraps std::filesystem path operations so that callers deal in plain strings, with failed
 * look-ups reported as an empty string.
 */
#include "platform/PathNames.h"

#include <filesystem>

namespace libraxis::platform {

std::string lexicallyNormal(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The ".." is removed as text: "link/.." gives the directory holding the link, whereas
    // weaklyCanonical follows the link first.
    return error ? std::string() : absolute.lexically_normal().string();
}

std::string weaklyCanonical(const std::string& path)
{
    std::error_code error;
    // The error_code form reports file system failures here instead of throwing.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::string() : canonical.string();
}

std::string parentPath(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string fileStem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

} // namespace libraxis::platform
