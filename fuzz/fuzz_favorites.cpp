// Reads arbitrary bytes as a favorites file and checks that whatever was read
// writes a file that reads back without error, and that the second write is a
// fixed point; also builds the rows the favorites windows show.
#include "viewing/Favorites.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using libraxis::FavoritesFileManager;
    using libraxis::NoError;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    FavoritesFileManager first;
    const auto result = first.readText(text);
    for (auto& favorite : first.all())
        libraxis::FavoriteBookObj row(&favorite);
    libraxis::favoriteName(text.substr(0, 300));
    if (result != NoError)
        return 0;
    const std::string written = first.toText();
    FavoritesFileManager second;
    if (second.readText(written) != NoError || second.count() != first.count())
        __builtin_trap(); // the writer wrote something its reader refuses or loses
    const std::string rewritten = second.toText();
    if (rewritten != written)
        __builtin_trap(); // a written file does not read back as it was written
    return 0;
}
