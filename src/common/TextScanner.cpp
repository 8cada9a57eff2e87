/*
 * Reads characters, numbers, fields and words from a text in memory, all advancing the one
 * position pos_. Two flags carry the state between calls: eof_ records that a read came up against
 * the end, failed_ that one could not deliver. Once failed_ is set, every read here gives up
 * without moving, so a caller can make several reads and test the outcome afterwards. eof_ alone
 * blocks nothing.
 */
#include "common/TextScanner.h"

#include <limits>

namespace libraxis {

int TextScanner::peek() const
{
    if (failed_ || pos_ >= data_.size())
        return -1;
    // Through unsigned char, so that byte 0xFF comes back as 255 and not as the -1 that means no
    // character.
    return static_cast<unsigned char>(data_[pos_]);
}

int TextScanner::get()
{
    if (failed_)
        return -1;
    if (pos_ >= data_.size()) {
        eof_ = true;
        return -1;
    }
    return static_cast<unsigned char>(data_[pos_++]);
}

void TextScanner::skipWhitespace()
{
    if (failed_)
        return;
    while (pos_ < data_.size() && isSpace(static_cast<unsigned char>(data_[pos_])))
        ++pos_;
    if (pos_ >= data_.size())
        eof_ = true;
}

int TextScanner::getNonSpace()
{
    skipWhitespace();
    return get();
}

// Shared first half of the number readers: takes an optional sign and the digits, and leaves the
// range of the target type to them. A failure does not move the position back, so after "-x" it
// stands on the x.
bool TextScanner::readDigits(std::uint64_t& magnitude, bool& negative)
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
    bool overflow = false;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
        const unsigned digit = static_cast<unsigned>(data_[pos_] - '0');
        // Tests before multiplying, as the product itself would wrap. With 1844674407370955161
        // read so far, a digit 5 still fits (the 64-bit maximum ends in 5), while a 6 lowers the
        // bound to ...160 and overflows. The remaining digits are still consumed.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        ++pos_;
    }
    if (pos_ >= data_.size())
        eof_ = true;
    if (pos_ == start || overflow) {
        failed_ = true;
        return false;
    }
    return true;
}

bool TextScanner::readNumber(std::int64_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!readDigits(magnitude, negative))
        return false;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further, so -9223372036854775808 is accepted and its positive
    // counterpart is not.
    if (magnitude > limit + (negative ? 1 : 0)) {
        failed_ = true;
        return false;
    }
    // Negated while unsigned, because the magnitude of the smallest value has no positive signed
    // form.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool TextScanner::readNumber(std::int32_t& value)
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

bool TextScanner::readNumber(std::uint32_t& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!readDigits(magnitude, negative))
        return false;
    // "-0" passes as 0; any other negative number fails.
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        failed_ = true;
        return false;
    }
    value = static_cast<std::uint32_t>(magnitude);
    return true;
}

bool TextScanner::readField(std::string& out, char delimiter, std::size_t maxLength)
{
    out.clear();
    if (failed_)
        return false;
    const std::size_t start = pos_;
    // Compares the remaining length instead of adding first, so a huge maxLength cannot wrap the
    // sum.
    const std::size_t limit = data_.size() - pos_ < maxLength ? data_.size() : pos_ + maxLength;
    const std::size_t found = data_.substr(0, limit).find(delimiter, pos_);
    if (found != std::string_view::npos) {
        out.assign(data_.substr(start, found - start));
        pos_ = found + 1;
        return true;
    }
    // No delimiter within the limit. At the end of the text the rest counts as a last field;
    // otherwise the delimiter must follow directly. "ab;cd" with maxLength 2 yields "ab" and skips
    // the semicolon; with maxLength 1 it fails, leaving "a" in `out`.
    out.assign(data_.substr(start, limit - start));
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

bool TextScanner::readLine(std::string& out, std::size_t maxLength)
{
    if (!readField(out, '\n', maxLength))
        return false;
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

void TextScanner::ignore(std::size_t count, char delimiter)
{
    if (failed_)
        return;
    while (count > 0) {
        if (pos_ >= data_.size()) {
            eof_ = true;
            return;
        }
        --count;
        // The delimiter is consumed too, and counts as one of the characters.
        if (data_[pos_++] == delimiter)
            return;
    }
}

bool TextScanner::readWord(std::string& out, std::size_t maxLength)
{
    out.clear();
    skipWhitespace();
    if (failed_ || pos_ >= data_.size()) {
        failed_ = true;
        return false;
    }
    // A word longer than maxLength is split, not refused: "abcdef" with 4 gives "abcd", and the
    // next call "ef".
    while (pos_ < data_.size() && out.size() < maxLength && !isSpace(static_cast<unsigned char>(data_[pos_])))
        out += data_[pos_++];
    if (pos_ >= data_.size())
        eof_ = true;
    return true;
}

} // namespace libraxis
