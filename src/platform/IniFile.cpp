/*
 * Holds an ini text as its plain lines and edits those, so whatever is not changed is written back
 * as it was read. fromText() splits the text and notes the line end and whether the last line had
 * one; toText() joins the lines again with both. value() and setValue() find the section's range
 * of lines first and then look for the key inside it. Lines are parsed afresh at every call, so no
 * index has to be kept in step with them.
 */
#include "platform/IniFile.h"

#include "text/CaseInsensitive.h"
#include "text/LineReader.h"
#include "platform/FileSystem.h"

namespace libraxis::platform {
namespace {

std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

IniFile IniFile::fromText(std::string_view text)
{
    IniFile file;
    // One CRLF anywhere makes CRLF the line end of the whole rewritten text, also for lines that
    // ended in LF alone.
    if (text.find("\r\n") != std::string_view::npos)
        file.lineEnd_ = "\r\n";
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line)) {
        // Every carriage return before the line end belongs to it ("\r\r\n"
        // from a file converted twice); a rewrite must read back the same.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        file.lines_.emplace_back(line);
        // Overwritten for each line, so the last line's answer stays. An empty text has no lines
        // and keeps the default of true.
        file.finalLineEnd_ = reader.lastComplete();
    }
    return file;
}

std::string IniFile::toText() const
{
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || finalLineEnd_)
            out += lineEnd_;
    }
    return out;
}

// Empty means "not a header", and "[]" gives that too, so such a line does not end the section
// before it. Text after the "]" is ignored: "[ Fonts ] x" gives "Fonts".
std::string_view IniFile::sectionOf(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return {};
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos)
        return {};
    return trim(trimmed.substr(1, close - 1));
}

std::optional<std::string_view> IniFile::keyOf(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trim(trimmed.substr(0, equals));
}

std::optional<std::pair<std::size_t, std::size_t>> IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view name = sectionOf(lines_[i]);
        if (name.empty() || !iequals(name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && sectionOf(lines_[end]).empty())
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->first; i < range->second; ++i) {
        const auto name = keyOf(lines_[i]);
        if (name && iequals(*name, key)) {
            const std::string_view line = lines_[i];
            // keyOf() has accepted the line, so it has an "=". Only the first one separates: "a =
            // b=c" gives "b=c".
            return std::string(trim(line.substr(line.find('=') + 1)));
        }
    }
    return std::nullopt;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string line = std::string(key) + "=" + std::string(value);
    auto range = findSection(section);
    if (!range) {
        // If the old last line had no line end, toText() now gives it one, as it is no longer
        // last.
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(line);
        finalLineEnd_ = true;
        return;
    }
    for (std::size_t i = range->first; i < range->second; ++i) {
        const auto name = keyOf(lines_[i]);
        if (name && iequals(*name, key)) {
            // The whole line is replaced, so the key takes the caller's spelling and blanks around
            // the "=" go.
            lines_[i] = line;
            return;
        }
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    std::size_t at = range->second;
    // With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, the range is (1, 3)
    // and the new line goes in at 2.
    while (at > range->first && trim(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    if (at == lines_.size() - 1)
        finalLineEnd_ = true;
}

bool IniFile::load(const std::string& path)
{
    std::string text;
    // A failed read returns before the assignment, so the object keeps its earlier lines.
    if (readWholeFile(path, text, maxFileBytes) != 0)
        return false;
    *this = fromText(text);
    return true;
}

int IniFile::save(const std::string& path) const
{
    return fileSystem().writeFileAtomically(path, toText());
}

} // namespace libraxis::platform
