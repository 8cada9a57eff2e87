#include "app/SettingsFile.h"

#include "text/CaseInsensitive.h"
#include "text/TextScanner.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace libraxis {
namespace {

// The text after the first "=" of a line; empty when it has none.
std::string_view valueOf(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

// The next "|"-terminated field of `rest` (at most 259 characters); the
// remainder when the line has no further "|".
std::string_view nextField(std::string_view& rest)
{
    const std::size_t bar = rest.substr(0, 260).find('|');
    std::string_view field = rest.substr(0, bar == std::string_view::npos ? 259 : bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

// A file whose lines end in carriage returns alone (as old Macintosh tools
// write them) has no line feed at all: its carriage returns are its line
// ends. Any other file keeps its bytes; there a carriage return before a
// line feed belongs to the line end.
std::string_view withLineFeeds(std::string_view text, std::string& converted)
{
    if (text.find('\n') != std::string_view::npos || text.find('\r') == std::string_view::npos)
        return text;
    converted.assign(text);
    std::replace(converted.begin(), converted.end(), '\r', '\n');
    return converted;
}

} // namespace

void SettingsFile::readHeaderLine(std::string_view line, Mode& mode)
{
    switch (line.empty() ? '\0' : line.front()) {
    case 'W': case 'w':
        welcomeSet = 1;
        welcomeFile = valueOf(line);
        break;
    case 'I': case 'i':
        initSet = 1;
        initText = valueOf(line);
        break;
    case 'M': case 'm':
        modeSet = 1;
        mode = line.find('=') == std::string_view::npos ? Mode::user : MapStringToMode(valueOf(line));
        settingsMode = mode;
        break;
    case 'S': { // upper case only: a lower-case "search=" line is not an index
        std::string_view rest = valueOf(line);
        auto index = std::make_unique<SearchIndexFileRecord>();
        index->path = nextField(rest);
        index->name = nextField(rest);
        const std::string_view enabled = nextField(rest);
        index->enabled = !enabled.empty() && (enabled.front() == 'T' || enabled.front() == 't') ? 1 : 0;
        index->second = 1;
        searchIndexes.push_back(std::move(index));
        break;
    }
    case 'T': case 't':
        if (istartsWith(line, "TRUSTKEY=")) {
            std::string_view rest = valueOf(line);
            TrustedKeyLine key;
            key.name = nextField(rest);
            key.key = nextField(rest);
            trustedKeys.push_back(std::move(key));
        }
        break;
    case 'V': case 'v':
        if (istartsWith(line, "VERIFY=")) {
            signaturePolicySet = 1;
            signaturePolicy = valueOf(line);
        }
        break;
    default:
        break;
    }
}

ErrorCodes SettingsFile::read(std::string_view file, Mode& mode, BookshelfManager& library)
{
    damage = {};
    signaturePolicy.clear();
    signaturePolicySet = 0;
    trustedKeys.clear();
    std::string converted;
    const std::string_view text = withLineFeeds(file, converted);
    TextScanner in(text);
    const int first = in.peek();
    if (first != 'v' && first != 'V')
        return IniSignatureError;
    std::string word;
    in.readWord(word, 19);
    if (!iequals(word, "version"))
        return IniSignatureError;
    std::uint32_t version = 0;
    if (!in.readNumber(version))
        return IniSignatureError;
    if (version > settingsVersion)
        return IniVersionError;
    in.ignore(260, endOfLine);

    std::size_t sectionStart = std::min(in.position(), text.size());
    if (version >= INI_MODE_LINE) {
        // Header lines up to the "[" line, which is dropped. A line longer
        // than a header line may be is cut, so the library section after it
        // is still read.
        std::string_view rest = text.substr(sectionStart);
        while (!rest.empty()) {
            const std::size_t end = rest.find(endOfLine);
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // Files converted to CRLF twice end their lines in several carriage returns.
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && line.front() == '[')
                break;
            readHeaderLine(line.substr(0, maxHeaderLine), mode);
        }
        sectionStart = text.size() - rest.size();
    }
    TextScanner section(text, sectionStart);
    const ErrorCodes result =
        library.readConfigFile(section, static_cast<int>(version), static_cast<int>(version));
    damage.line = library.sectionDamage().line;
    damage.what = library.sectionDamage().what;
    return result;
}

std::string SettingsFile::write(const BookshelfManager& library, const std::string& modeText) const
{
    std::string out = "Version ";
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, settingsVersion).ptr);
    out += endOfLine;
    if (welcomeSet)
        out += "WELCOME=" + welcomeFile + endOfLine;
    if (initSet)
        out += "INIT=" + initText + endOfLine;
    if (modeSet)
        out += "MODE=" + modeText + endOfLine;
    for (const auto& index : searchIndexes)
        out += "SEARCH=" + index->path + "|" + index->name + "|" + (index->enabled ? "T" : "F") + "|" + endOfLine;
    if (signaturePolicySet)
        out += "VERIFY=" + signaturePolicy + endOfLine;
    for (const TrustedKeyLine& key : trustedKeys)
        out += "TRUSTKEY=" + key.name + "|" + key.key + "|" + endOfLine;
    out += "[Categories]";
    out += endOfLine;
    library.writeConfigFile(out, static_cast<int>(settingsVersion));
    return out;
}

} // namespace libraxis
