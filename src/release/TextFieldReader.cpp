/*
 * Extracts characters, fields, words and numbers from one text in memory, moving a single position
 * forward through it. Each public read passes through enter() before it looks at the text, and
 * leaves its outcome in eof_ and fail_. Nothing here clears those flags, so the first read to set
 * either one stops all later ones. The position never exceeds the text's size, which the
 * subtractions and substr calls rely on.
 */
#include "release/TextFieldReader.h"

#include <limits>

namespace libraxis {

// Every read starts here: a reader that has reached the end or failed only
// fails again, as a stream's sentry does.
bool TextFieldReader::enter()
{
    if (good())
        return true;
    fail_ = true;
    return false;
}

int TextFieldReader::peek()
{
    if (!enter())
        return endOfText;
    if (pos_ >= text_.size()) {
        eof_ = true;
        return endOfText;
    }
    // Without the cast, a byte 0xFF would come out as -1 where char is signed, the same as
    // endOfText.
    return static_cast<unsigned char>(text_[pos_]);
}

int TextFieldReader::get()
{
    if (!enter())
        return endOfText;
    if (pos_ >= text_.size()) {
        eof_ = true;
        fail_ = true;
        return endOfText;
    }
    return static_cast<unsigned char>(text_[pos_++]);
}

bool TextFieldReader::getField(std::string& field, char delimiter, std::size_t limit)
{
    // Cleared before the state check, so a refused read leaves an empty field, not the previous
    // one.
    field.clear();
    if (!enter())
        return false;
    const std::size_t start = pos_;
    const std::size_t end = text_.find(delimiter, pos_);
    if (end == std::string_view::npos) {
        // The rest of the text, as far as the limit allows.
        const std::size_t available = text_.size() - start;
        // With limit 3, a remaining "abc" is accepted and sets eof only; "abcd" stores "abc",
        // stops before the "d" and fails without eof.
        if (available > limit) {
            field.assign(text_.substr(start, limit));
            pos_ = start + limit;
            fail_ = true;
            return false;
        }
        field.assign(text_.substr(start));
        pos_ = text_.size();
        eof_ = true;
        // After "a|" has given "a", the position is at the end but the reader is still good; the
        // next call finds nothing left and fails here.
        if (available == 0)
            fail_ = true;
        return !fail_;
    }
    // The delimiter does not count towards the limit: a field of exactly `limit` characters
    // passes.
    if (end - start > limit) {
        field.assign(text_.substr(start, limit));
        pos_ = start + limit;
        fail_ = true;
        return false;
    }
    field.assign(text_.substr(start, end - start));
    pos_ = end + 1;
    return true;
}

void TextFieldReader::ignore(std::size_t count, char delimiter)
{
    if (!enter())
        return;
    const std::size_t available = text_.size() - pos_;
    // Taking the smaller value keeps pos_ from overflowing when skipLine() passes the largest
    // size_t.
    const std::size_t span = count < available ? count : available;
    const std::size_t found = text_.substr(pos_, span).find(delimiter);
    if (found != std::string_view::npos) {
        pos_ += found + 1;
        return;
    }
    pos_ += span;
    if (span < count) // stopped by the end of the text, not by the count
        eof_ = true;
}

// Expects the caller to have passed enter(). After true, text_[pos_] exists and is not white
// space.
bool TextFieldReader::skipWhiteSpace()
{
    while (pos_ < text_.size() && isFieldSpace(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    if (pos_ >= text_.size()) {
        eof_ = true;
        fail_ = true;
        return false;
    }
    return true;
}

std::string_view TextFieldReader::readWord()
{
    if (!enter() || !skipWhiteSpace())
        return {};
    // The result is a view into the text, not a copy, and the white space that ends the word stays
    // unread.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isFieldSpace(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    if (pos_ >= text_.size())
        eof_ = true;
    return text_.substr(start, pos_ - start);
}

bool TextFieldReader::readNumber(bool& negative, std::uint64_t& magnitude)
{
    negative = false;
    magnitude = 0;
    if (!enter() || !skipWhiteSpace())
        return false;
    // The sign stays consumed even when no digit follows: "-x" fails with the position on the "x".
    if (text_[pos_] == '+' || text_[pos_] == '-') {
        negative = text_[pos_] == '-';
        ++pos_;
    }
    // Saturates far above every 32-bit value, so the caller can still tell
    // "too large" without the magnitude wrapping around.
    constexpr std::uint64_t saturated = std::uint64_t(1) << 40;
    bool digits = false;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        digits = true;
        // Further digits are dropped but still consumed, so the position ends up after the whole
        // number.
        if (magnitude < saturated)
            magnitude = magnitude * 10 + static_cast<unsigned>(text_[pos_] - '0');
        ++pos_;
    }
    if (pos_ >= text_.size())
        eof_ = true;
    if (!digits) {
        fail_ = true;
        return false;
    }
    return true;
}

std::uint32_t TextFieldReader::readUnsigned()
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!readNumber(negative, magnitude))
        return 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    // Checked before the sign is applied: "-1" gives 4294967295 without failing, while
    // "-4294967296" gives the same value and fails.
    if (magnitude > max) {
        fail_ = true;
        return static_cast<std::uint32_t>(max);
    }
    // As strtoul does, a minus sign negates within the unsigned range.
    return negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                    : static_cast<std::uint32_t>(magnitude);
}

std::int32_t TextFieldReader::readSigned()
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!readNumber(negative, magnitude))
        return 0;
    constexpr std::int64_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int32_t>::min();
    // In 64 bits the negation cannot overflow, and "-2147483648" is accepted while "2147483648"
    // fails and gives 2147483647.
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value > max) {
        fail_ = true;
        return static_cast<std::int32_t>(max);
    }
    if (value < min) {
        fail_ = true;
        return static_cast<std::int32_t>(min);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace libraxis
