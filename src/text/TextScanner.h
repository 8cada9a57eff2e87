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
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace libraxis {

class TextScanner {
public:
    explicit TextScanner(std::string_view data) : data_(data) {}
    // Starts reading at `start`, so that positions (and the line numbers
    // made from them) count from the beginning of the whole file.
    TextScanner(std::string_view data, std::size_t start) : data_(data), pos_(start < data.size() ? start : data.size()) {}

    // Neither failed nor past a read that hit the end (the stream's good()).
    bool good() const { return !failed_ && !eof_; }
    bool failed() const { return failed_; }
    // A read has hit the end of the data.
    bool atEof() const { return eof_; }
    // A read failed before the end of the data: the data is damaged there,
    // not merely cut off at the end.
    bool failedBeforeEnd() const { return failed_ && !eof_; }
    void fail() { failed_ = true; }
    std::size_t position() const { return pos_; }
    // All the data, read and unread.
    std::string_view text() const { return data_; }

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

    // The format versions of the identity and release files, read as a C++
    // stream reads a number into a 32-bit variable, which is how those files
    // were always read: every digit is taken; a number out of range fails and
    // gives the nearest value in range, so that a huge version still counts
    // as too new; before an unsigned number, a minus sign negates within the
    // unsigned range (as strtoul does). No number at all fails and gives 0.
    bool readSaturatingNumber(std::uint32_t& value);
    bool readSaturatingNumber(std::int32_t& value);

    // Takes characters up to `delimiter`, which is consumed but not stored.
    // Fails when `maxLength` characters were stored and the next one is not
    // the delimiter, or when nothing at all could be taken.
    bool readField(std::string& out, char delimiter, std::size_t maxLength);

    // A text field of the entry and command lines: up to "|", at most 259
    // characters.
    bool readTextField(std::string& out) { return readField(out, '|', 259); }

    // readField without the copy: the same characters as a view of the data,
    // with the same position afterwards and the same failures.
    bool readFieldView(std::string_view& out, char delimiter, std::size_t maxLength);
    bool readTextFieldView(std::string_view& out) { return readFieldView(out, '|', 259); }

    // The rest of the line, up to `maxLength` characters, without its line
    // end; carriage returns before the line feed are dropped.
    bool readLine(std::string& out, std::size_t maxLength);

    // Discards up to `count` characters, stopping after `delimiter`.
    void ignore(std::size_t count, char delimiter);
    // Discards the rest of the line and its line feed.
    void skipLine() { ignore(std::numeric_limits<std::size_t>::max(), '\n'); }

    // Characters up to the next white space, at most `maxLength`, after
    // skipping white space before them.
    bool readWord(std::string& out, std::size_t maxLength);

private:
    bool readDigits(std::uint64_t& magnitude, bool& negative);
    bool readAllDigits(std::uint64_t& magnitude, bool& negative);

    std::string_view data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    bool eof_ = false;
};

inline bool isSpace(int c)
{
    // Every white-space character is at most a blank: one compare rejects the rest.
    return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
}

// The scanner sits on the hot path of every file load; its members are
// defined here so that the compiler can inline them into the field readers.


inline int TextScanner::peek() const
{
    if (failed_ || pos_ >= data_.size())
        return -1;
    return static_cast<unsigned char>(data_[pos_]);
}

inline int TextScanner::get()
{
    if (failed_)
        return -1;
    if (pos_ >= data_.size()) {
        eof_ = true;
        return -1;
    }
    return static_cast<unsigned char>(data_[pos_++]);
}

inline void TextScanner::skipWhitespace()
{
    if (failed_)
        return;
    while (pos_ < data_.size() && isSpace(static_cast<unsigned char>(data_[pos_])))
        ++pos_;
    if (pos_ >= data_.size())
        eof_ = true;
}

inline int TextScanner::getNonSpace()
{
    skipWhitespace();
    return get();
}

inline bool TextScanner::readDigits(std::uint64_t& magnitude, bool& negative)
{
    skipWhitespace();
    if (failed_ || pos_ >= data_.size()) {
        failed_ = true;
        return false;
    }
    negative = false;
    if (data_[pos_] == '-' || data_[pos_] == '+') {
        negative = data_[pos_] == '-';
        ++pos_;
    }
    const std::size_t start = pos_;
    magnitude = 0;
    // Nineteen decimal digits always fit in 64 bits; a longer number is out of range.
    const std::size_t end = data_.size() - pos_ > 19 ? pos_ + 19 : data_.size();
    while (pos_ < end && static_cast<unsigned>(data_[pos_] - '0') < 10)
        magnitude = magnitude * 10 + static_cast<unsigned>(data_[pos_++] - '0');
    const bool tooLong = pos_ < data_.size() && static_cast<unsigned>(data_[pos_] - '0') < 10;
    if (pos_ >= data_.size())
        eof_ = true;
    if (pos_ == start || tooLong) {
        failed_ = true;
        return false;
    }
    return true;
}

inline bool TextScanner::readNumber(std::int64_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!readDigits(magnitude, negative))
        return false;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit + (negative ? 1 : 0)) {
        failed_ = true;
        return false;
    }
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

inline bool TextScanner::readNumber(std::int32_t& value)
{
    std::int64_t wide = 0;
    if (!readNumber(wide))
        return false;
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
        failed_ = true;
        return false;
    }
    value = static_cast<std::int32_t>(wide);
    return true;
}

inline bool TextScanner::readNumber(std::uint32_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!readDigits(magnitude, negative))
        return false;
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        failed_ = true;
        return false;
    }
    value = static_cast<std::uint32_t>(magnitude);
    return true;
}

inline bool TextScanner::readAllDigits(std::uint64_t& magnitude, bool& negative)
{
    magnitude = 0;
    negative = false;
    skipWhitespace();
    if (failed_ || pos_ >= data_.size()) {
        failed_ = true;
        return false;
    }
    if (data_[pos_] == '-' || data_[pos_] == '+') {
        negative = data_[pos_] == '-';
        ++pos_;
    }
    // Stops growing far above every 32-bit value, so that "too large" stays
    // visible without the magnitude wrapping around.
    constexpr std::uint64_t saturated = std::uint64_t(1) << 40;
    const std::size_t start = pos_;
    while (pos_ < data_.size() && static_cast<unsigned>(data_[pos_] - '0') < 10) {
        if (magnitude < saturated)
            magnitude = magnitude * 10 + static_cast<unsigned>(data_[pos_] - '0');
        ++pos_;
    }
    if (pos_ >= data_.size())
        eof_ = true;
    if (pos_ == start) {
        failed_ = true;
        return false;
    }
    return true;
}

inline bool TextScanner::readSaturatingNumber(std::uint32_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    value = 0;
    if (!readAllDigits(magnitude, negative))
        return false;
    if (magnitude > std::numeric_limits<std::uint32_t>::max()) {
        failed_ = true;
        value = std::numeric_limits<std::uint32_t>::max();
        return false;
    }
    value = static_cast<std::uint32_t>(magnitude);
    if (negative)
        value = 0u - value;
    return true;
}

inline bool TextScanner::readSaturatingNumber(std::int32_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    value = 0;
    if (!readAllDigits(magnitude, negative))
        return false;
    const std::int64_t wide = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (wide > std::numeric_limits<std::int32_t>::max() || wide < std::numeric_limits<std::int32_t>::min()) {
        failed_ = true;
        value = wide > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
        return false;
    }
    value = static_cast<std::int32_t>(wide);
    return true;
}

inline bool TextScanner::readField(std::string& out, char delimiter, std::size_t maxLength)
{
    std::string_view field;
    const bool read = readFieldView(field, delimiter, maxLength);
    out.assign(field); // into the string's own room: most fields fit what it held
    return read;
}

inline bool TextScanner::readFieldView(std::string_view& out, char delimiter, std::size_t maxLength)
{
    out = {};
    if (failed_)
        return false;
    const std::size_t start = pos_;
    const std::size_t limit = data_.size() - pos_ < maxLength ? data_.size() : pos_ + maxLength;
    const void* hit = std::memchr(data_.data() + pos_, delimiter, limit - pos_);
    if (hit) {
        const std::size_t found = static_cast<std::size_t>(static_cast<const char*>(hit) - data_.data());
        out = data_.substr(start, found - start);
        pos_ = found + 1;
        return true;
    }
    out = data_.substr(start, limit - start);
    pos_ = limit;
    if (pos_ >= data_.size()) {
        eof_ = true;
        if (pos_ == start)
            failed_ = true; // nothing could be taken at all
        return !failed_;
    }
    // The limit was reached and the next character is not the delimiter.
    if (data_[pos_] == delimiter) {
        ++pos_;
        return true;
    }
    failed_ = true;
    return false;
}

inline bool TextScanner::readLine(std::string& out, std::size_t maxLength)
{
    if (!readField(out, '\n', maxLength))
        return false;
    // Files converted to CRLF twice end their lines with several carriage
    // returns; none of them is content, or a rewrite would lose one per pass.
    while (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

inline void TextScanner::ignore(std::size_t count, char delimiter)
{
    if (failed_)
        return;
    while (count > 0) {
        if (pos_ >= data_.size()) {
            eof_ = true;
            return;
        }
        --count;
        if (data_[pos_++] == delimiter)
            return;
    }
}

inline bool TextScanner::readWord(std::string& out, std::size_t maxLength)
{
    out.clear();
    skipWhitespace();
    if (failed_ || pos_ >= data_.size()) {
        failed_ = true;
        return false;
    }
    while (pos_ < data_.size() && out.size() < maxLength && !isSpace(static_cast<unsigned char>(data_[pos_])))
        out += data_[pos_++];
    if (pos_ >= data_.size())
        eof_ = true;
    return true;
}


} // namespace libraxis
