#pragma once
// Private-profile (ini) files of other programs, such as the IPF viewer's
// "ipf.ini": sections "[name]" of "key=value" lines. Section and key names are
// compared without regard to case. Changing a value keeps every other line of
// the file as it was (comments, blank lines, unknown sections, the order);
// a new key goes to the end of its section, a new section to the end of the
// file. Lines end with LF or CRLF; the file's own line end is kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis::platform {

class IniFile {
public:
    // A private-profile file holds a few sections of short settings.
    static constexpr std::size_t maxFileBytes = std::size_t(1) << 20;

    static IniFile fromText(std::string_view text);
    std::string toText() const;

    // The value after the first "=" of the key's first line in the first
    // section of that name, blanks around it removed; nothing when missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // Reads the file; false when it cannot be read (also when it is not a
    // regular file or is larger than maxFileBytes).
    bool load(const std::string& path);
    // Replaces the file atomically; the error number, 0 on success.
    int save(const std::string& path) const;

private:
    // The section a line index lies in, and the key of a "key=value" line.
    static std::string_view sectionOf(std::string_view line);
    static std::optional<std::string_view> keyOf(std::string_view line);
    // First line of the section's body and one past its last line; nothing when missing.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view section) const;

    std::vector<std::string> lines_;
    std::string lineEnd_ = "\n";
    bool finalLineEnd_ = true;
};

} // namespace libraxis::platform
