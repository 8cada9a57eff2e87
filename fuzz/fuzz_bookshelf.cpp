// Feeds arbitrary bytes to the bookshelf data file reader, then checks that
// what it wrote reads back without error and that a second normalization
// changes nothing more. (One round may still change a book that claims to be
// a link without a link line: it is written with link -1, which reads back as
// no link.)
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
    if (again.loadFromText(first) != libraxis::NoError)
        std::abort();
    const std::string second = saved(again);
    libraxis::BookshelfRecord third;
    if (third.loadFromText(second) != libraxis::NoError || saved(third) != second)
        std::abort();
    if (!shelf.allRecords.isEmpty())
        shelf.deleteRecord(shelf.allRecords.getAt(0));
    return 0;
}
