/*
 * Parses an extract list into two parallel vectors and tests whether a destination stays below a
 * chosen folder. The parser stores destinations as written; it does not call
 * isDestinationBelowLocation, so a caller must apply that test itself.
 */
#include "viewing/ExtractList.h"

#include "text/LineReader.h"
#include "platform/NativePath.h"

namespace libraxis {

ExtractListStatus readExtractList(std::string_view text, ExtractList& list)
{
    list = ExtractList{};
    if (text.empty())
        return ExtractListStatus::Valid;
    LineReader lines(text);
    std::string_view line;
    // The line break is part of the signature line.
    if (!lines.next(line) || !lines.lastComplete() || line != extractListSignature)
        return ExtractListStatus::WrongFirstLine;
    while (lines.next(line)) {
        if (line.size() > 259)
            break;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // Tested before the append and after the blank-line skip, so entry 2000 is kept, a blank
        // line after it does no harm, and the next real entry empties the list.
        if (list.members.size() == maxExtractListEntries) {
            list = ExtractList{};
            return ExtractListStatus::TooManyEntries;
        }
        // For "a.txt|docs|" bar is 5, the member is "a.txt", and the rest "docs|" is cut to
        // "docs".
        const std::size_t bar = line.find('|');
        list.members.emplace_back(line.substr(0, bar));
        std::string_view destination = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
        destination = destination.substr(0, destination.find('|'));
        list.destinations.emplace_back(destination);
    }
    return ExtractListStatus::Valid;
}

bool isDestinationBelowLocation(std::string_view destination)
{
    if (destination.empty())
        return true;
    if (destination.front() == '\\' || destination.front() == '/' || platform::hasDrivePrefix(destination))
        return false;
    std::size_t pos = 0;
    // The test is <= because a trailing separator leaves pos equal to the size, which yields one
    // last empty component. Whole components are compared, so "a..b" passes and "a/../b" does not.
    while (pos <= destination.size()) {
        std::size_t end = destination.find_first_of("\\/", pos);
        if (end == std::string_view::npos)
            end = destination.size();
        if (destination.substr(pos, end - pos) == "..")
            return false;
        pos = end + 1;
    }
    return true;
}

} // namespace libraxis
