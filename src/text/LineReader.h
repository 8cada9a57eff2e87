#pragma once
// Reading a text line by line, as every line-based file of the program is
// read: a line ends at a line feed, and one carriage return before it belongs
// to the line end. A last line without a line feed is a line too, and the
// reader tells whether it was complete. The lines are views into the text.

#include <string_view>
#include <vector>

namespace libraxis {

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its line end; false when the text is used up.
    bool next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', pos_);
        lastComplete_ = end != std::string_view::npos;
        if (!lastComplete_)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = end + 1;
        return true;
    }

    // Whether the line last read ended with a line feed.
    bool lastComplete() const { return lastComplete_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool lastComplete_ = true;
};

struct TextLines {
    std::vector<std::string_view> lines;
    bool lastIsComplete = true; // the last line ended with a line feed
};

inline TextLines splitLines(std::string_view text)
{
    TextLines result;
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line))
        result.lines.push_back(line);
    result.lastIsComplete = reader.lastComplete();
    return result;
}

} // namespace libraxis
