// Feeds arbitrary bytes to the settings file reader (header lines and the
// library section) and writes what it read back.
#include "app/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    libraxis::SettingsFile settings;
    libraxis::BookshelfManager library;
    libraxis::Mode mode = libraxis::Mode::user;
    settings.read(std::string_view(reinterpret_cast<const char*>(data), size), mode, library);
    (void)settings.write(library, "User");
    return 0;
}
