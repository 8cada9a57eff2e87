#pragma once
// What the text reader (lxstext, indexing/textreader/) writes to its standard
// output for the index: frames of a fixed header and a payload. Both ends are
// built from the same sources for the same machine, so the header goes as it
// lies in memory.
//
//   text: `value` is the page number (from 1), `count` UTF-16 code units of
//         the page's text follow. A page comes in one or more pieces; every
//         page sends at least one (an empty page an empty piece).
//   end:  `value` is a TextReaderEnd, `count` bytes of UTF-8 reason follow.

#include <cstddef>
#include <cstdint>

namespace libraxis {

enum class TextReaderFrame : std::uint8_t { text = 'T', end = 'E' };

enum TextReaderEnd : std::int32_t { textReaderComplete = 0, textReaderUnreadable = 1, textReaderOutOfMemory = 2 };

struct TextReaderHeader {
    TextReaderFrame kind;
    std::uint8_t unused[3];
    std::int32_t value;
    std::uint32_t count;
};
static_assert(sizeof(TextReaderHeader) == 12);

// The longest piece of text in one frame, and the longest reason.
constexpr std::uint32_t textReaderPieceUnits = 32 * 1024;
constexpr std::uint32_t textReaderReasonBytes = 1024;

} // namespace libraxis
