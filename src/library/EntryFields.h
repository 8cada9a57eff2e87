#pragma once
// Reading and writing the fields of one record line. Each record kind lists
// its fields once, in line order, as calls on a field visitor; the reader and
// the writer below are the two visitors, so reading and writing can never
// disagree about the order or the version conditions.
//
// Line encoding: numbers in decimal, each followed by a tab (readers skip
// white space before a number); texts followed by "|" (at most 259
// characters); a field marked with a version is read only from files of that
// version on, and always written.

#include "common/Constants.h"
#include "library/EntryText.h"
#include "text/TextScanner.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

// Text before a text field that follows a number: the tab after the number.
class FieldReader {
public:
    // Long texts go into the blocks of `texts` when given (a whole file's
    // load), else each into an allocation of its own.
    FieldReader(TextScanner& in, unsigned version, TextBlockWriter* texts = nullptr)
        : in_(in), version_(version), texts_(texts)
    {
    }

    unsigned version() const { return version_; }
    bool present(unsigned since) const { return version_ >= since; }
    bool ok() const { return !in_.failed(); }

    void number(std::int32_t& value, unsigned since = 0)
    {
        if (present(since) && in_.readNumber(value))
            afterNumber_ = true;
    }
    void number(std::uint32_t& value, unsigned since = 0)
    {
        if (present(since) && in_.readNumber(value))
            afterNumber_ = true;
    }
    // Set exactly when the number is 1.
    void flag(std::int32_t& value, unsigned since = 0)
    {
        std::int32_t n = 0;
        if (present(since) && in_.readNumber(n)) {
            value = n == 1 ? 1 : 0;
            afterNumber_ = true;
        }
    }
    // 0 is deleted, any other number present.
    void status(std::int8_t& value, bool /*last*/ = false)
    {
        std::int32_t n = 0;
        if (in_.readNumber(n)) {
            value = n == 0 ? 0 : -1;
            afterNumber_ = true;
        }
    }
    void protection(ProtectionType& value, unsigned since = 0)
    {
        std::int32_t n = 0;
        if (present(since) && in_.readNumber(n)) {
            value = MapNumberToProtection(n);
            afterNumber_ = true;
        }
    }
    // The old code in files before `valueSince`, the value itself from then on.
    void security(SecurityLevel& value, unsigned valueSince)
    {
        std::int32_t n = 0;
        if (in_.readNumber(n)) {
            value = ReadSecurityLevel(n, version_, valueSince);
            afterNumber_ = true;
        }
    }
    void fileType(FileType& value)
    {
        std::int32_t n = 0;
        if (in_.readNumber(n)) {
            value = static_cast<FileType>(static_cast<std::uint8_t>(n));
            afterNumber_ = true;
        }
    }
    void text(std::string& value, unsigned since = 0)
    {
        if (!present(since))
            return;
        skipTabAfterNumber();
        in_.readTextField(value);
    }
    void text(EntryText& value, unsigned since = 0)
    {
        if (!present(since))
            return;
        skipTabAfterNumber();
        std::string_view field;
        if (!in_.readTextFieldView(field) && field.empty()) {
            value.clear();
            return;
        }
        if (texts_)
            texts_->assign(value, field);
        else
            value = field;
    }
    // Three blank-separated numbers closed by "|" (a category's colour).
    void colour(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, unsigned since)
    {
        if (!present(since))
            return;
        in_.readNumber(red);
        in_.readNumber(green);
        in_.readNumber(blue);
        std::string rest;
        in_.readField(rest, '|', 259);
        afterNumber_ = false;
    }

private:
    void skipTabAfterNumber()
    {
        if (afterNumber_ && in_.peek() == '\t')
            in_.get();
        afterNumber_ = false;
    }

    TextScanner& in_;
    unsigned version_;
    TextBlockWriter* texts_;
    bool afterNumber_ = false;
};

class FieldWriter {
public:
    explicit FieldWriter(std::string& out) : out_(out) {}

    unsigned version() const { return LBS_CURRENT_VERSION; }
    bool present(unsigned) const { return true; }
    bool ok() const { return true; }

    void number(std::int32_t value, unsigned = 0) { appendNumber(value); out_ += tab; }
    void number(std::uint32_t value, unsigned = 0) { appendNumber(value); out_ += tab; }
    void flag(std::int32_t value, unsigned = 0) { out_ += value == 1 ? '1' : '0'; out_ += tab; }
    void status(std::int8_t value, bool last = false)
    {
        out_ += value == 0 ? "0" : "-1";
        if (!last)
            out_ += tab;
    }
    void protection(ProtectionType value, unsigned = 0) { number(static_cast<std::uint32_t>(value)); }
    void security(SecurityLevel value, unsigned) { number(static_cast<std::uint32_t>(value)); }
    void fileType(FileType value) { number(static_cast<std::uint32_t>(value)); }
    void text(std::string_view value, unsigned = 0)
    {
        out_ += value;
        out_ += endOfField;
    }
    void colour(std::uint32_t red, std::uint32_t green, std::uint32_t blue, unsigned)
    {
        appendNumber(red);
        out_ += ' ';
        appendNumber(green);
        out_ += ' ';
        appendNumber(blue);
        out_ += endOfField;
    }

    template <typename Integer>
    void appendNumber(Integer value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }

private:
    std::string& out_;
};

} // namespace libraxis
