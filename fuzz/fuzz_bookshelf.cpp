// Feeds arbitrary bytes to the bookshelf data file reader, then checks that
// what it wrote reads back whole and without error, and that normalizing it
// again gives the same bytes. A damaged file is not normalized (it is never
// written back), so only what reads whole is checked. The same bytes read
// from a file in small pieces (their size taken from the first byte) must
// give the same shelf as read at once.
#include "library/BookshelfRecord.h"
#include "platform/ChunkedText.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One scratch file for the whole run, rewritten for each input.
const std::string& scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_bookshelf.XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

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
    const libraxis::ErrorCodes result = shelf.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = saved(shelf);

    libraxis::BookshelfRecord again;
    if (again.loadFromText(first) != libraxis::NoError || again.isDamaged())
        std::abort();
    if (!shelf.isDamaged() && saved(again) != first)
        std::abort(); // normalizing twice changed the file again

    if (size != 0) {
        const int out = ::open(scratchFile().c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || ::write(out, data, size) != static_cast<ssize_t>(size))
            std::abort();
        ::close(out);
        libraxis::platform::FileReadStream file;
        if (file.open(scratchFile(), size) != 0)
            std::abort();
        libraxis::platform::ChunkedText pieces(file, 1 + data[0] % 64);
        libraxis::BookshelfRecord inPieces;
        if (inPieces.loadFrom(pieces) != result || saved(inPieces) != first || inPieces.damage().line != shelf.damage().line ||
            inPieces.damage().what != shelf.damage().what)
            std::abort(); // reading in pieces gave another shelf
    }
    if (shelf.entryCount() != 0)
        shelf.deleteRecord(&shelf.allRecords()[0]);
    return 0;
}
