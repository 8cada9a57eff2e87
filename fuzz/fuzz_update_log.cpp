// Feeds arbitrary bytes to the update-log reader of the details window and to
// the line parsers of the search commands' data files, and checks the limits
// their fields promise.
#include "changes/ChangeFileRun.h"
#include "changes/SearchDataFile.h"
#include "text/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const libraxis::UpdateLogDetails details = libraxis::parseUpdateLog(text);
    if (details.dateTime.size() > 127 || details.releaseID.size() > 31 || details.status.size() > 254)
        std::abort();
    for (const std::string_view line : libraxis::splitLines(text).lines) {
        libraxis::SearchStringRecord strings;
        if (libraxis::parseSearchStringLine(line, strings) && strings.name.size() > 254)
            std::abort();
        libraxis::SearchEntryRecord entry;
        if (libraxis::parseSearchEntryLine(line, entry) && entry.name.size() > 254)
            std::abort();
        libraxis::SearchKeyRecord key;
        (void)libraxis::parseSearchKeyLine(line, key);
        (void)libraxis::parseSearchDeletedKeyLine(line, key);
        long long id = 0;
        (void)libraxis::parseSearchIdLine(line, id);
    }
    return 0;
}
