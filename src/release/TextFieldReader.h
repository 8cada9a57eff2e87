#pragma once
// A reader of the "|"-separated text files of releases (the identity file and
// the release description file), over the whole text of one file.
//
// Those files were always read with a C++ input stream, and what a damaged,
// truncated or hand-edited file yields depends on the stream's rules: which
// read consumes the delimiter, when the end of the file is noticed, and that
// a failed read stops every later one. This class keeps exactly those rules,
// so that a file reads as it always did, and it never reads outside the text:
//
//  - good() is true until a read reaches the end of the text (eof) or fails;
//    once it is false, every further read fails and extracts nothing.
//  - getField reads up to a delimiter, which it consumes and does not store.
//    Reaching the end after at least one character sets eof only; reaching it
//    at once sets eof and fail. A field longer than `limit` characters fails.
//  - A read is a real failure only when it fails before the end of the text:
//    failedBeforeEnd().

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

class TextFieldReader {
public:
    static constexpr int endOfText = -1;

    explicit TextFieldReader(std::string_view text) : text_(text) {}

    bool good() const { return !eof_ && !fail_; }
    bool eof() const { return eof_; }
    bool fail() const { return fail_; }
    bool failedBeforeEnd() const { return fail_ && !eof_; }

    // The next character without consuming it, or endOfText (which sets eof).
    int peek();
    // The next character, or endOfText (which sets eof and fail).
    int get();

    // Reads into `field` up to `delimiter` (consumed, not stored); at most
    // `limit` characters are stored. True when the read did not fail.
    bool getField(std::string& field, char delimiter, std::size_t limit);

    // Skips up to `count` characters, stopping after the first `delimiter`.
    void ignore(std::size_t count, char delimiter);
    void skipLine() { ignore(static_cast<std::size_t>(-1), '\n'); }

    // Skips white space, then reads one whitespace-delimited word.
    std::string_view readWord();
    // Skips white space, then reads a decimal number with an optional sign (as
    // an unsigned or a signed 32-bit number). A text that is not a number
    // fails and gives 0; a number out of range fails and gives the nearest
    // value in range, so a huge version still counts as newer.
    std::uint32_t readUnsigned();
    std::int32_t readSigned();

private:
    bool enter();
    bool skipWhiteSpace();
    // Reads a sign and digits: false when there are no digits.
    bool readNumber(bool& negative, std::uint64_t& magnitude);

    std::string_view text_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    bool fail_ = false;
};

// White space as the C locale's isspace() sees it.
constexpr bool isFieldSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace libraxis
