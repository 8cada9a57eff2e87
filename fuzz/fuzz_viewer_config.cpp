// Reads arbitrary bytes as the lite-mode viewer configuration file and
// registers what it names, as start-up does.
#include "viewing/ViewerConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace libraxis;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MacroPaths paths;
    paths.appBasePath = "/lib";
    const auto lines = readViewerConfiguration(text, paths);
    ViewerManager viewers;
    std::string ipfCommand;
    registerConfiguredViewers(viewers, lines, ipfCommand, "/lib/bin");
    if (viewers.count() != lines.size())
        __builtin_trap(); // every line read becomes a viewer
    for (const auto& line : lines)
        if (line.name.size() > 259 || line.name.empty())
            __builtin_trap();
    return 0;
}
