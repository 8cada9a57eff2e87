#pragma once
// Reading the program's line-oriented text files from memory, with the
// semantics their formats were defined by: numbers skip white space before
// them, text fields run up to a delimiter with a length limit, the rest of a
// line is discarded up to a limit. A read that cannot be done puts the
// scanner into the failed state, and every later read fails too; reaching the
// end of the data is not a failure by itself.
//
// The scanner never reads outside its data and never allocates more than the
// longest field it is asked for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

class TextScanner {
public:
    explicit TextScanner(std::string_view data) : data_(data) {}

    // Neither failed nor past a read that hit the end (the stream's good()).
    bool good() const { return !failed_ && !eof_; }
    bool failed() const { return failed_; }
    // A read has hit the end of the data.
    bool atEof() const { return eof_; }
    void fail() { failed_ = true; }
    std::size_t position() const { return pos_; }

    // The next byte without taking it; -1 at the end or when failed.
    int peek() const;
    // Takes the next byte; -1 (and the end flag) at the end.
    int get();
    // get() after skipping white space.
    int getNonSpace();

    void skipWhitespace();

    // A signed decimal number after optional white space. Fails on a
    // missing number or one outside the type's range.
    bool readNumber(std::int32_t& value);
    bool readNumber(std::uint32_t& value);
    bool readNumber(std::int64_t& value);

    // Takes characters up to `delimiter`, which is consumed but not stored.
    // Fails when `maxLength` characters were stored and the next one is not
    // the delimiter, or when nothing at all could be taken.
    bool readField(std::string& out, char delimiter, std::size_t maxLength);

    // A text field of the entry and command lines: up to "|", at most 259
    // characters.
    bool readTextField(std::string& out) { return readField(out, '|', 259); }

    // The rest of the line, up to `maxLength` characters, without its line
    // end; a carriage return before the line feed is dropped.
    bool readLine(std::string& out, std::size_t maxLength);

    // Discards up to `count` characters, stopping after `delimiter`.
    void ignore(std::size_t count, char delimiter);

    // Characters up to the next white space, at most `maxLength`, after
    // skipping white space before them.
    bool readWord(std::string& out, std::size_t maxLength);

private:
    bool readDigits(std::uint64_t& magnitude, bool& negative);

    std::string_view data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    bool eof_ = false;
};

inline bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace libraxis
