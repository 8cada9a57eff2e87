/*
 * Turns single lines of text into search records. Each parser works on its own view of the line,
 * from which number() cuts what it has read, so the fields are taken strictly from left to right
 * and barText() copies the name from what is left. A parser that returns false may already have
 * filled some fields, so the caller must drop the record.
 */
#include "changes/SearchDataFile.h"

#include <charconv>

namespace libraxis {
namespace {

constexpr std::size_t maxStringLength = 254;
constexpr std::size_t maxSkipToBar = 10;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number after blanks; the line moves past it.
bool number(std::string_view& line, long long& value)
{
    // "  42 7" gives 42 and leaves " 7". A number out of range fails like a missing one, and the
    // line then stays as it was.
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    const char* begin = line.data() + i;
    const char* end = line.data() + line.size();
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc())
        return false;
    line.remove_prefix(static_cast<std::size_t>(result.ptr - line.data()));
    return true;
}

// The text up to "|" (or the line's end), at most `limit` characters.
std::string barText(std::string_view line, std::size_t limit)
{
    return std::string(line.substr(0, line.find('|')).substr(0, limit));
}

} // namespace

bool parseSearchStringLine(std::string_view line, SearchStringRecord& record)
{
    // The second test keeps remove_prefix(1) from running on an empty view.
    if (!number(line, record.id) || line.empty())
        return false;
    // Just one character is dropped; a second blank would belong to the name.
    line.remove_prefix(1); // the separator
    record.name = barText(line, maxStringLength);
    return true;
}

bool parseSearchEntryLine(std::string_view line, SearchEntryRecord& record)
{
    if (!number(line, record.page) || !number(line, record.offset) || !number(line, record.length) ||
        !number(line, record.id))
        return false;
    // The bar must be among the first ten characters after the ID: " ab|Index" gives "Index".
    const std::size_t bar = line.substr(0, maxSkipToBar).find('|');
    if (bar == std::string_view::npos)
        return false;
    line.remove_prefix(bar + 1);
    record.name = barText(line, maxStringLength);
    return true;
}

bool parseSearchKeyLine(std::string_view line, SearchKeyRecord& record)
{
    // Clears a mark left in a reused record.
    record.wholeBook = false;
    return number(line, record.id) && number(line, record.bookshelf) && number(line, record.book);
}

bool parseSearchIdLine(std::string_view line, long long& id)
{
    return number(line, id);
}

bool parseSearchDeletedKeyLine(std::string_view line, SearchKeyRecord& record)
{
    if (line.empty())
        return false;
    if (line.front() == '*') {
        line.remove_prefix(1);
        record.wholeBook = true;
        record.id = 0;
        return number(line, record.bookshelf) && number(line, record.book);
    }
    // Refuses leading blanks and a minus sign, which number() would accept.
    if (line.front() < '0' || line.front() > '9')
        return false;
    return parseSearchKeyLine(line, record);
}

} // namespace libraxis
