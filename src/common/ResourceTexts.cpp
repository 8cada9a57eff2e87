/*
 * Builds the program's table of numbered texts in layers and looks texts up in it. Each source is
 * read whole and parsed into a map by id; laying one map over another replaces the texts of equal
 * ids and keeps the rest. A source that cannot be read gives empty content, hence an empty layer
 * that changes nothing. The free text() goes through program(), which builds the finished table on
 * its first call.
 */
#include "common/ResourceTexts.h"

#include "common/FileSizeLimits.h"
#include "text/LineReader.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLocation.h"

#include <QFile>

#include <charconv>
#include <ostream>

namespace libraxis {
namespace {

constexpr std::string_view overrideFileName = "libraxis-texts.txt";

// False for an unknown escape or a backslash at the very end; `out` may then hold the part decoded
// so far, so the caller must not use it.
bool unescape(std::string_view raw, std::string& out)
{
    out.clear();
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size())
            return false;
        switch (raw[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

std::string readCompiledIn()
{
    QFile file(QStringLiteral(":/libraxis/texts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::string content;
    if (platform::readWholeFile(path, content, fileSizeLimit::numberedTexts) != 0)
        return {};
    return content;
}

} // namespace

std::ostream& operator<<(std::ostream& out, TextId id)
{
    return out << "text " << static_cast<unsigned long>(id);
}

ResourceTexts ResourceTexts::parse(std::string_view content, Form form)
{
    ResourceTexts result;
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        if (line.empty() || line.front() == '#')
            continue;

        const std::size_t tabPos = line.find('\t');
        unsigned long id = 0;
        std::string text;
        bool ok = tabPos != std::string_view::npos && tabPos > 0;
        if (ok) {
            // The number must end exactly at the tab: for "12x" the conversion stops at the x, so
            // the line counts as malformed instead of passing as 12.
            const auto [end, error] = std::from_chars(line.data(), line.data() + tabPos, id);
            std::size_t textPos = tabPos + 1;
            if (form == Form::named) {
                // The name is the code's and the build's concern; here it is skipped.
                const std::size_t nameEnd = line.find('\t', textPos);
                ok = nameEnd != std::string_view::npos && nameEnd > textPos;
                // Without a second tab nameEnd is npos and this sum wraps to 0; ok is already
                // false then, so the substr below is not evaluated.
                textPos = nameEnd + 1;
            }
            ok = ok && error == std::errc() && end == line.data() + tabPos && unescape(line.substr(textPos), text);
        }
        if (!ok) {
            ++result.malformed_;
            continue;
        }
        // An id that occurs twice in one file keeps its later text.
        result.texts_[id] = std::move(text);
    }
    return result;
}

// Only texts are taken over, not the other set's malformed count, so a merged set reports just the
// lines its own parse skipped.
void ResourceTexts::overrideWith(const ResourceTexts& other)
{
    for (const auto& [id, text] : other.texts_)
        texts_[id] = text;
}

std::string ResourceTexts::text(unsigned long id) const
{
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

ResourceTexts ResourceTexts::translation(const std::string& dataDirectory, const std::vector<std::string>& languages)
{
    ResourceTexts result;
    if (dataDirectory.empty())
        return result;
    // Less wanted languages first, so that a more wanted one replaces their texts.
    for (auto language = languages.rbegin(); language != languages.rend(); ++language)
        result.overrideWith(parse(readFile(dataDirectory + "/translations/" + *language + ".txt")));
    return result;
}

const ResourceTexts& ResourceTexts::program()
{
    // Built once, on the first call, even when several threads arrive together; files or language
    // settings changed later have no effect on the running program.
    static const ResourceTexts texts = [] {
        ResourceTexts compiled = parse(readCompiledIn(), Form::named);
        compiled.overrideWith(translation(platform::programDataDirectory(), platform::preferredLanguages()));
        const std::string dir = platform::programDirectory();
        if (!dir.empty())
            compiled.overrideWith(parse(readFile(dir + "/" + std::string(overrideFileName))));
        return compiled;
    }();
    return texts;
}

std::string text(TextId id)
{
    return ResourceTexts::program().text(id);
}

} // namespace libraxis
