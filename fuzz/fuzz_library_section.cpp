// Feeds arbitrary bytes to the reader of the library section of the settings
// file (categories, bookshelves and their containers), and writes it back.
#include "library/BookshelfManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the settings file version, 4 to 9.
    const int version = 4 + data[0] % 6;
    libraxis::BookshelfManager library;
    libraxis::TextScanner in(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    library.readConfigFile(in, version);
    std::string out;
    library.writeConfigFile(out, version);
    library.getNextUserDirIndex(library.shelves().empty() ? nullptr : &library.shelves()[0]);
    (void)library.needToSave();
    return 0;
}
