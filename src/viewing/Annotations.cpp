/*
 * Names the annotation files of an entry and converts comments and page marks to and from their
 * text forms. The name functions return an empty string for an entry kind that has no such file,
 * and the read and write methods treat an empty path as failure, so the two fit together. Both
 * formats depend on position, by line for comments and by bar for page marks, which is why the
 * writers replace line breaks and bars inside values with spaces. CommentInfo reports success as
 * 1, whereas PageMarkManager returns an ErrorCodes value.
 */
#include "viewing/Annotations.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/LineReader.h"
#include "library/DBRecord.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <vector>

namespace libraxis {
namespace {

// Falls back to the path as given when the conversion yields nothing.
std::string nativeOf(const std::string& path)
{
    const std::string native = platform::toNativePath(path);
    return native.empty() ? path : native;
}

// The file name up to, not including, its last "."; the whole name without one.
std::string baseName(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// A name as the annotation files of an entry use it: the entry's data comes
// from bookshelves and packages, and a name that climbs out with ".." keeps
// only its last component, so every annotation file stays in the notes directory.
std::string insideNotes(const std::string& name)
{
    std::size_t start = 0;
    bool climbs = false;
    // The bound includes size() so that the last component, even an empty one, is examined; end +
    // 1 then passes it and stops the loop. "..\..\plan" climbs and becomes "plan", while "a..b" is
    // no climb because the whole component must equal "..". Names without such a component keep
    // their separators.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            climbs = true;
        start = end + 1;
    }
    if (!climbs)
        return name;
    const std::size_t last = name.find_last_of("\\/");
    return last == std::string::npos ? name : name.substr(last + 1);
}

bool hasCommentFile(const DBRecord& entry)
{
    return entry.recordType == DBRecord::book || entry.recordType == DBRecord::program;
}

// One value must fill exactly one line; a line break left inside it would shift every field after
// it when the file is read.
std::string oneLine(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == '\n' || c == '\r')
            c = ' ';
    return result;
}

} // namespace

std::string commentFileName(const DBRecord& entry, const std::string& notesPath, std::string_view extension)
{
    if (!hasCommentFile(entry))
        return std::string();
    return notesPath + insideNotes(baseName(entry.fileName)) + "." + std::string(extension);
}

std::string notesFileName(const DBRecord& entry, const std::string& notesPath, std::string_view extension)
{
    // A group is named by its title, which keeps its dots: "Release 1.2" is not cut to "Release 1"
    // as a file name would be.
    if (entry.isGroup())
        return notesPath + insideNotes(entry.title) + "." + std::string(extension);
    if (!hasCommentFile(entry))
        return std::string();
    return notesPath + insideNotes(baseName(entry.fileName)) + "." + std::string(extension);
}

std::string pageMarkFileName(const DBRecord& entry, const std::string& notesPath)
{
    if (entry.recordType != DBRecord::book)
        return std::string();
    return notesPath + insideNotes(baseName(entry.fileName)) + "." + std::string(pageMarkExtension);
}

// CommentInfo ----------------------------------------------------------------

int CommentInfo::readText(std::string_view text)
{
    const TextLines lines = splitLines(text);
    auto line = [&](std::size_t i) { return i < lines.lines.size() ? lines.lines[i] : std::string_view(); };
    const std::string_view first = line(0);
    std::size_t digits = first.find_first_not_of(" \t");
    if (digits == std::string_view::npos)
        return 0;
    std::size_t end = digits;
    if (end < first.size() && (first[end] == '-' || first[end] == '+'))
        ++end;
    const std::size_t numberStart = end;
    // At most nine digits are taken, so the largest value, 999999999, fits an int and stoi cannot
    // overflow.
    while (end < first.size() && end - numberStart < 9 && first[end] >= '0' && first[end] <= '9')
        ++end;
    if (end == numberStart)
        return 0;
    const int fileVersion = std::stoi(std::string(first.substr(digits, end - digits)));
    if (fileVersion > currentVersion)
        return 0;

    CommentInfo read;
    read.version = fileVersion;
    read.title = line(1);
    read.documentNumber = line(2);
    read.revision = line(3);
    read.fileName = line(4);
    for (int i = 0; i < answerCount; ++i) {
        const std::string_view answer = line(5 + static_cast<std::size_t>(i));
        const std::size_t space = answer.find_first_of(" \t");
        read.answers[i] = iequals(answer.substr(0, space), "yes");
        read.remarks[i] = space == std::string_view::npos ? std::string() : std::string(answer.substr(space + 1));
    }
    read.comment = line(11);
    *this = std::move(read);
    return 1;
}

int CommentInfo::read(const std::string& path)
{
    std::string text;
    if (path.empty() || platform::readWholeFile(nativeOf(path), text, fileSizeLimit::annotations) != 0)
        return 0;
    return readText(text);
}

// The number written is currentVersion, not the version member, because the layout is always the
// current one. readText stops at the comment and does not look for the [End] line.
std::string CommentInfo::toText() const
{
    std::string out = std::to_string(currentVersion) + "\n";
    for (const std::string* field : {&title, &documentNumber, &revision, &fileName})
        out += oneLine(*field) + "\n";
    for (int i = 0; i < answerCount; ++i)
        out += std::string(answers[i] ? "yes" : "no") + "\t" + oneLine(remarks[i]) + "\n";
    out += oneLine(comment) + "\n[End]\n";
    return out;
}

int CommentInfo::write(const std::string& path) const
{
    if (path.empty())
        return 0;
    return platform::fileSystem().writeFileAtomically(nativeOf(path), toText()) == 0 ? 1 : 0;
}

// Page marks -----------------------------------------------------------------

std::atomic<unsigned> PageMarkInfoStruct::_m_ObjCount{0};

// The atomic pre-increment gives each mark built here its own serial, starting at 1, even across
// threads. The name goes through setName so that the length limit applies from the start.
PageMarkInfoStruct::PageMarkInfoStruct(std::uint32_t page, std::string_view name, bool flag)
    : page(page), flag(flag), serial(++_m_ObjCount)
{
    setName(name);
}

void PageMarkInfoStruct::setName(std::string_view newName)
{
    name = std::string(newName.substr(0, maxNameLength));
}

// Adds to the marks already held and does not clear them; marks read before a damaged line also
// stay.
ErrorCodes PageMarkManager::readText(std::string_view text)
{
    constexpr std::size_t maxField = 254;
    const TextLines lines = splitLines(text);
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        const std::string_view line = lines.lines[i];
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        std::string_view fields[3];
        std::size_t pos = 0;
        bool complete = true;
        for (std::string_view& field : fields) {
            const std::size_t bar = line.find('|', pos);
            // Each field needs its closing bar, the last one too: "12|Intro|Y|" is whole,
            // "12|Intro|Y" is not. That third bar is how a cut-off line is recognised. A field may
            // have 254 characters, not 255.
            if (bar == std::string_view::npos || bar - pos > maxField) {
                complete = false;
                break;
            }
            field = line.substr(pos, bar - pos);
            pos = bar + 1;
        }
        if (!complete) {
            // A mark cut off by the end of the file is dropped; one cut off before it is damage.
            const bool atEnd = i + 1 == lines.lines.size() && !lines.lastIsComplete;
            return atEnd ? NoError : PageMarkReadError;
        }
        std::uint64_t page = 0;
        const std::size_t start = fields[0].find_first_not_of(" \t");
        // The value is held at 4294967295 after each digit, so the 64-bit product cannot overflow
        // however long the number is. Reading stops at the first non-digit, and a field without
        // leading digits gives page 0.
        for (std::size_t k = start == std::string_view::npos ? fields[0].size() : start;
             k < fields[0].size() && fields[0][k] >= '0' && fields[0][k] <= '9'; ++k)
            page = std::min<std::uint64_t>(page * 10 + static_cast<unsigned>(fields[0][k] - '0'), 0xFFFFFFFFu);
        marks_.push_back(std::make_unique<PageMarkInfoStruct>(static_cast<std::uint32_t>(page), fields[1],
                                                              !fields[2].empty() && fields[2].front() == 'Y'));
    }
    return NoError;
}

ErrorCodes PageMarkManager::Read(const std::string& path)
{
    std::string text;
    if (path.empty() || platform::readWholeFile(nativeOf(path), text, fileSizeLimit::annotations) != 0)
        return PageMarkReadError;
    return readText(text);
}

std::string PageMarkManager::toText() const
{
    std::string out;
    for (const auto& mark : marks_) {
        // A bar in the name would be taken as the end of the field, so "A|B" is stored as "A B".
        std::string name = oneLine(mark->name);
        for (char& c : name)
            if (c == '|')
                c = ' ';
        out += std::to_string(mark->page) + "|" + name + "|" + (mark->flag ? "Y" : "N") + "|\n";
    }
    return out;
}

ErrorCodes PageMarkManager::Write(const std::string& path) const
{
    if (path.empty() || platform::fileSystem().writeFileAtomically(nativeOf(path), toText()) != 0)
        return PageMarkWriteError;
    return NoError;
}

// Returns the first match in stored order, comparing names without regard to case. The mark still
// belongs to the manager, so the caller must not delete the pointer.
PageMarkInfoStruct* PageMarkManager::FindPageMark(std::uint32_t page, std::string_view name) const
{
    for (const auto& mark : marks_)
        if (mark->page == page && iequals(mark->name, name))
            return mark.get();
    return nullptr;
}

} // namespace libraxis
