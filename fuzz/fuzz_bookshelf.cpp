// Feeds arbitrary bytes to the bookshelf data file reader, then checks that
// what it wrote reads back whole and without error, and that normalizing it
// again gives the same bytes. A damaged file is not normalized (it is never
// written back), so only what reads whole is checked.
#include "library/BookshelfRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string saved(const libraxis::BookshelfRecord& shelf)
{
    std::string out;
    shelf.writeHeader(out);
    shelf.writeAllRecords(out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    libraxis::BookshelfRecord shelf;
    shelf.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = saved(shelf);

    libraxis::BookshelfRecord again;
    if (again.loadFromText(first) != libraxis::NoError || again.isDamaged())
        std::abort();
    if (!shelf.isDamaged() && saved(again) != first)
        std::abort(); // normalizing twice changed the file again
    if (!shelf.allRecords.isEmpty())
        shelf.deleteRecord(shelf.allRecords.getAt(0));
    return 0;
}
