/*
 * Runs splitLines over a table of texts and compares both the lines and the flag for a finished
 * last line.
 */
#include "text/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace libraxis {
namespace {

TEST(LineReader, SplitsAtLineFeedsTakingOneCarriageReturnWithTheLineEnd)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        bool lastIsComplete;
    };
    // A text is complete when nothing follows its last line feed, and the empty text is complete
    // with no lines. A lone "\r" gives one empty, unfinished line. The explicit lengths 4 and 3
    // keep the zero byte, where a plain literal would stop.
    const Case cases[] = {
        {"", {}, true},
        {"a", {"a"}, false},
        {"a\n", {"a"}, true},
        {"a\r\nb", {"a", "b"}, false},
        {"a\r\r\n", {"a\r"}, true}, // one carriage return belongs to the line end
        {"a\rb\n", {"a\rb"}, true},
        {"\n\n", {"", ""}, true},
        {"\r", {""}, false},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}, true},
    };
    for (const Case& c : cases) {
        const TextLines split = splitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(split.lines.begin(), split.lines.end()), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(split.lastIsComplete, c.lastIsComplete) << testing::PrintToString(c.text);
    }
}

} // namespace
} // namespace libraxis
