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
    Unreadable, // not a regular file, an I/O error, or larger than allowed
};

// Reads the bytes of the file at a stored path (platform::toNativePath) into
// `text`. A file longer than `maxBytes` is not read, so a stray huge file
// cannot exhaust memory; a FIFO or a device is not read at all.
TextFileLoad loadTextFile(std::string_view storedPath, std::size_t maxBytes, std::string& text);

// The text with every line end made LF: the CRs directly before an LF are
// dropped, so files written by Windows tools (CRLF, or CR CR LF after a
// second conversion) read exactly as the LF file.
std::string withLfLineEnds(std::string_view text);

// Saves `bytes` at the stored path by the rule of platform::FileSystem: to a
// temporary file beside the target, renamed over it, so that a failed save
// leaves the previous file whole. False when anything fails.
bool saveFileAtomically(std::string_view storedPath, std::string_view bytes);

} // namespace libraxis
