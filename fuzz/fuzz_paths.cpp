// Feeds arbitrary stored paths and patterns to the path and text functions
// that take paths from bookshelf, change and settings files.
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "platform/NativePath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view first = input.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    (void)libraxis::StringsMatch(first, second);
    (void)libraxis::containsMacro(first);
    (void)libraxis::extractMacro(first);
    (void)libraxis::replaceMacros(first, {"/media/cd", "/opt/lx", "/home/u/lx"});
    (void)libraxis::ReplaceInternalMacros(first, 0x3F0);
    std::string directory, fileName;
    libraxis::SplitPathName(first, directory, fileName, 1);
    // Only relative paths below a directory that does not exist, so the fuzzer
    // never walks the real file system.
    (void)libraxis::platform::toNativePath("/nonexistent-lxs-fuzz/" + std::string(first));
    return 0;
}
