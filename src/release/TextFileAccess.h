#pragma once
// Loading and saving the whole text of the release files (the identity file
// and the release description file) at a stored path.

#include <cstddef>
#include <string>
#include <string_view>

namespace libraxis {

enum class TextFileLoad {
    Loaded,
    Missing,    // no file at the path (or a drive that maps nowhere)
    Unreadable, // a directory, an I/O error, or larger than allowed
};

// Reads the bytes of the file at a stored path (platform::toNativePath) into
// `text`. A file longer than `maxBytes` is not read, so a stray huge file
// cannot exhaust memory.
TextFileLoad loadTextFile(std::string_view storedPath, std::size_t maxBytes, std::string& text);

// The text with every line end made LF: the CRs directly before an LF are
// dropped, so files written by Windows tools (CRLF, or CR CR LF after a
// second conversion) read exactly as the LF file.
std::string withLfLineEnds(std::string_view text);

// Writes `bytes` to a temporary file beside the stored path's target and
// renames it over the target, so that a failed save leaves the previous file
// whole. False when anything fails.
bool saveFileAtomically(std::string_view storedPath, std::string_view bytes);

} // namespace libraxis
