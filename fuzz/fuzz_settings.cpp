// Feeds arbitrary bytes to the settings file reader (header lines and the
// library section) and writes what it read back. A file read whole writes a
// file that reads back whole and writes the same bytes again.
#include "app/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool readWhole(libraxis::SettingsFile& settings, libraxis::BookshelfManager& library, std::string_view text)
{
    libraxis::Mode mode = libraxis::Mode::user;
    return settings.read(text, mode, library) == libraxis::NoError && !settings.damage.isDamaged();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    libraxis::SettingsFile settings;
    libraxis::BookshelfManager library;
    const bool whole = readWhole(settings, library, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = settings.write(library, "User");
    if (!whole)
        return 0;
    libraxis::SettingsFile again;
    libraxis::BookshelfManager againLibrary;
    if (!readWhole(again, againLibrary, first) || again.write(againLibrary, "User") != first)
        std::abort(); // normalizing twice changed the file again
    return 0;
}
