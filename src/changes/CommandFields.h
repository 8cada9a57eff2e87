#pragma once
// Reading and writing the fields of one change-command line. Each command
// lists its fields once, in line order, as calls on a field visitor; the
// reader and the writer below are the two visitors.
//
// Line encoding: every field is text ended by "|" (at most 259 characters);
// numbers, file types, security levels, container kinds and flags are texts
// converted after reading. A field marked with a version is read only from
// files of that version on, and always written. After the last field the
// reader discards the rest of the line (at most nine characters and the line
// end); a few commands leave that to the change-file reader instead.

#include "changes/commands/CommandBase.h"
#include "text/CaseInsensitive.h"
#include "common/Constants.h"
#include "text/TextScanner.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

// The decimal value of a text's leading digits after optional white space and
// sign, 0 when there are none. Values beyond the int range stop at its ends.
inline std::int32_t leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && static_cast<unsigned>(text[i] - '0') < 10; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<std::int64_t>(INT_MAX) + 1)
            value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : value);
}

class CommandFieldReader {
public:
    CommandFieldReader(TextScanner& in, unsigned version) : in_(in), version_(version) {}

    unsigned version() const { return version_; }
    bool present(unsigned since) const { return version_ >= since; }

    void keyword(std::string_view) {} // consumed by the change-file reader
    void level(std::string& value) { in_.readTextField(value); }
    void text(std::string& value, unsigned since = 0)
    {
        if (present(since))
            in_.readTextField(value);
    }
    void integer(std::int32_t& value, unsigned since = 0)
    {
        if (readConverted(since))
            value = leadingNumber(buffer_);
    }
    void fileType(FileType& value)
    {
        if (readConverted(0))
            value = MapStringToFileType(buffer_);
    }
    void security(SecurityLevel& value)
    {
        if (readConverted(0))
            value = MapStringToSecurityLevel(buffer_);
    }
    // "a" or "A" first: an archive; anything else a directory.
    void containerKind(bool& archive, unsigned since = 0)
    {
        if (readConverted(since))
            archive = !buffer_.empty() && (buffer_[0] == 'a' || buffer_[0] == 'A');
    }
    void protection(ProtectionType& value, unsigned since = 0)
    {
        if (readConverted(since))
            value = buffer_ == "1" ? 1 : buffer_ == "2" ? 2 : 0;
    }
    void compressed(std::int32_t& value, unsigned since = 0)
    {
        if (readConverted(since))
            value = buffer_ == "1" ? 1 : 0;
    }
    // A white-space separated number without "|" (File Copy's overwrite flag).
    void bareNumber(std::int32_t& value, unsigned since)
    {
        if (present(since))
            in_.readNumber(value);
    }
    void endOfLine() { in_.ignore(10, '\n'); }
    // The change-file reader skips what is left of the line character by character.
    void endOfLineLeftToReader() {}

private:
    bool readConverted(unsigned since)
    {
        if (!present(since))
            return false;
        // A field that runs into the end of the data converts what was taken.
        return in_.readTextField(buffer_) || in_.atEof();
    }

    TextScanner& in_;
    unsigned version_;
    std::string buffer_;
};

class CommandFieldWriter {
public:
    explicit CommandFieldWriter(std::string& out) : out_(out) {}

    unsigned version() const { return LIF_EXTRACT_SINGLE; }
    bool present(unsigned) const { return true; }

    void keyword(std::string_view word) { out_ += word; }
    void level(const std::string&) { field("customer"); }
    void text(const std::string& value, unsigned = 0) { field(value); }
    void integer(std::int32_t value, unsigned = 0)
    {
        appendNumber(value);
        out_ += endOfField;
    }
    void fileType(FileType value) { field(MapFileTypeToString(value)); }
    void security(SecurityLevel value) { field(MapSecurityLevelToString(value)); }
    void containerKind(bool archive, unsigned = 0) { field(archive ? "A" : "D"); }
    void protection(ProtectionType value, unsigned = 0) { integer(value); }
    void compressed(std::int32_t value, unsigned = 0) { integer(value); }
    void bareNumber(std::int32_t value, unsigned) { appendNumber(value); }
    void endOfLine() { out_ += libraxis::endOfLine; }
    void endOfLineLeftToReader() { out_ += libraxis::endOfLine; }

private:
    void field(std::string_view value)
    {
        out_ += value;
        out_ += endOfField;
    }
    void appendNumber(std::int32_t value)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }

    std::string& out_;
};

// 1 when the line was read, 0 when the scanner failed before the end of its data.
inline int readResult(const TextScanner& in)
{
    return in.failed() && !in.atEof() ? 0 : 1;
}

template <typename Command>
int readCommandFields(Command& command, TextScanner& in, unsigned version)
{
    CommandFieldReader reader(in, version);
    Command::fields(reader, command);
    return readResult(in);
}

template <typename Command>
int writeCommandFields(const Command& command, std::string& out)
{
    CommandFieldWriter writer(out);
    Command::fields(writer, command);
    return 1;
}

// The four fields that begin most lines: level word, bookshelf, change ID,
// required change ID.
template <typename Visitor, typename Self>
void levelShelfAndChange(Visitor& v, Self& self)
{
    v.level(self.level);
    v.text(self.bookshelf);
    v.text(self.changeID);
    v.text(self.requiredChangeID);
}

// The line of a command that carries the level word but no bookshelf.
template <typename Visitor, typename Self>
void levelAndChange(Visitor& v, Self& self)
{
    v.level(self.level);
    v.text(self.changeID);
    v.text(self.requiredChangeID);
}

template <typename Visitor, typename Self>
void changeAndRequired(Visitor& v, Self& self)
{
    v.text(self.changeID);
    v.text(self.requiredChangeID);
}

} // namespace libraxis

// Defines a command's read and write as the walk of its field list, for the
// commands that do nothing more.
#define LIBRAXIS_LIF_FIELD_IO(Class)                                                                             \
    int Class::read(TextScanner& in, unsigned version) { return readCommandFields(*this, in, version); }       \
    int Class::write(std::string& out) const { return writeCommandFields(*this, out); }
