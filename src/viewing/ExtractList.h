#pragma once
// The extract list of an extract-group entry: the members of a package
// archive to copy and where each goes below the location the user chooses.
//
// Line 1 is exactly "Libraxis_Extract_List 1" with its line break (LF or
// CRLF); each further line is "member|destination" (a final "|" allowed, a
// line without "|" has an empty destination), at most 259 characters; blank
// lines are skipped, and reading ends at a longer line. An empty file is a
// list without entries. A list of more than 2000 entries is refused like a
// wrong first line.

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

inline constexpr std::string_view extractListSignature = "Libraxis_Extract_List 1";
inline constexpr std::size_t maxExtractListEntries = 2000;

struct ExtractList {
    std::vector<std::string> members;
    std::vector<std::string> destinations;
};

enum class ExtractListStatus { Valid, WrongFirstLine, TooManyEntries };

ExtractListStatus readExtractList(std::string_view text, ExtractList& list);

// True when the destination stays below the chosen location: relative, no
// drive prefix, no ".." component. An empty destination names the location itself.
bool isDestinationBelowLocation(std::string_view destination);

} // namespace libraxis
