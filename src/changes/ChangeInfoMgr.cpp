#include "changes/ChangeInfoMgr.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cstdint>

namespace libraxis {
namespace {

constexpr std::string_view signatureWord = "lifdatafileversion";

// Skips one white-space delimited word without keeping it.
void skipWord(TextScanner& in)
{
    in.skipWhitespace();
    if (in.peek() < 0) {
        in.get(); // a word read at the end fails
        in.fail();
        return;
    }
    while (in.peek() >= 0 && !isSpace(in.peek()))
        in.get();
    if (in.peek() < 0 && !in.failed())
        in.get(); // the word ran into the end
}

// The first character of the next word, which stays unread; 0 at the end.
char nextWordInitial(TextScanner& in)
{
    in.skipWhitespace();
    const int c = in.peek();
    return c < 0 ? '\0' : static_cast<char>(toLowerAscii(static_cast<char>(c)));
}

// Add and Replace name their extract commands with two words, "Extract Group"
// or "Extract Single": only a third word beginning with "g" is consumed.
template <typename Group, typename Single>
std::unique_ptr<LIFCommands> extractCommand(TextScanner& in, char third)
{
    if (third == 'g') {
        skipWord(in);
        return std::make_unique<Group>();
    }
    return std::make_unique<Single>();
}

std::unique_ptr<LIFCommands> addCommand(TextScanner& in, char second, char third)
{
    switch (second) {
    case 'b': return std::make_unique<AddBookCmd>();
    case 's': return std::make_unique<AddBookshelfCmd>();
    case 'g': return std::make_unique<AddGroupCmd>();
    case 'p': return std::make_unique<AddProgramCmd>();
    case 'l': return std::make_unique<AddLinkCmd>();
    case 'c': return std::make_unique<AddCategoryCmd>();
    case 'x': return std::make_unique<AddSearchIndexCmd>();
    case 'e': return extractCommand<AddExtractGroupCmd, AddExtractSingleCmd>(in, third);
    default: return nullptr;
    }
}

std::unique_ptr<LIFCommands> replaceCommand(TextScanner& in, char second, char third)
{
    switch (second) {
    case 'b': return std::make_unique<ReplaceBookCmd>();
    case 'g': return std::make_unique<ReplaceGroupCmd>();
    case 'p': return std::make_unique<ReplaceProgramCmd>();
    case 'l': return std::make_unique<ReplaceLinkCmd>();
    case 'c': return std::make_unique<ReplaceCategoryCmd>();
    case 'e': return extractCommand<ReplaceExtractGroupCmd, ReplaceExtractSingleCmd>(in, third);
    default: return nullptr;
    }
}

// "Delete E..." is Delete Entry: the words Delete Extract read as Delete Entry too.
std::unique_ptr<LIFCommands> deleteCommand(char second)
{
    switch (second) {
    case 'b': return std::make_unique<DeleteBookCmd>();
    case 's': return std::make_unique<DeleteBookshelfCmd>();
    case 'g': return std::make_unique<DeleteGroupCmd>();
    case 'p': return std::make_unique<DeleteProgramCmd>();
    case 'f': return std::make_unique<DeleteFileCmd>();
    case 'l': return std::make_unique<DeleteLinkCmd>();
    case 'i': return std::make_unique<DeleteBookshelfForeverCmd>();
    case 'e': return std::make_unique<DeleteEntryCmd>();
    case 'c': return std::make_unique<DeleteCategoryCmd>();
    case 'x': return std::make_unique<DeleteSearchIndexCmd>();
    case 'v': return std::make_unique<DeleteChangeIDCmd>();
    default: return nullptr;
    }
}

std::unique_ptr<LIFCommands> editCommand(char second)
{
    switch (second) {
    case 'e': return std::make_unique<EditLBSEntryCmd>();
    case 'i': return std::make_unique<EditIniIndexCmd>();
    case 'h': return std::make_unique<EditIniHeaderCmd>();
    case 'c': return std::make_unique<CopyLBSEntryCmd>();
    default: return nullptr;
    }
}

std::unique_ptr<LIFCommands> fileCommand(char second)
{
    switch (second) {
    case 'r': return std::make_unique<FileRenameCmd>();
    case 'c': return std::make_unique<FileCopyCmd>();
    default: return nullptr;
    }
}

// "Search Add ..." and "Search Delete ...": the third word picks the command.
std::unique_ptr<LIFCommands> searchCommand(TextScanner& in, char second, char third)
{
    if (second != 'a' && second != 'd')
        return nullptr;
    skipWord(in);
    in.skipWhitespace();
    if (second == 'a') {
        switch (third) {
        case 'e': return std::make_unique<SearchAddEntryCmd>();
        case 's': return std::make_unique<SearchAddStringsCmd>();
        case 'k': return std::make_unique<SearchAddKeysCmd>();
        default: return nullptr;
        }
    }
    switch (third) {
    case 's': return std::make_unique<SearchDeleteStringsCmd>();
    case 'k': return std::make_unique<SearchDeleteKeysCmd>();
    default: return nullptr;
    }
}

bool isKeywordInitial(char c)
{
    switch (c) {
    case 'a': case 'r': case 'd': case 'e': case 'f': case 's': case 'o': return true;
    default: return false;
    }
}

} // namespace

std::unique_ptr<LIFCommands> createCommandFromKeyword(TextScanner& in)
{
    const int peeked = in.peek();
    if (peeked == '*') {
        skipWord(in);
        in.skipWhitespace();
        return std::make_unique<CommentCmd>();
    }
    const char first = toLowerAscii(static_cast<char>(peeked));
    skipWord(in);
    const char second = nextWordInitial(in);
    skipWord(in);
    const char third = nextWordInitial(in);
    switch (first) {
    case 'a': return addCommand(in, second, third);
    case 'r': return replaceCommand(in, second, third);
    case 'd': return deleteCommand(second);
    case 'e': return editCommand(second);
    case 'f': return fileCommand(second);
    case 's': return searchCommand(in, second, third);
    case 'o': return std::make_unique<SetFileServerSiteIDCmd>();
    default: return nullptr;
    }
}

ChangeInfoMgr::ChangeInfoMgr()
{
    commands.init(5);
}

ErrorCodes ChangeInfoMgr::readFile(const std::string& fileName, std::string& content)
{
    const std::string path = platform::toNativePath(fileName);
    if (path.empty() || platform::readWholeFile(path, content, fileSizeLimit::changeFile) != 0)
        return LifSignatureError;
    return NoError;
}

ErrorCodes ChangeInfoMgr::read(const std::string& fileName)
{
    std::string content;
    if (const ErrorCodes result = readFile(fileName, content); result != NoError)
        return result;
    return readFromText(content);
}

ErrorCodes ChangeInfoMgr::readHeaderOnly(const std::string& fileName)
{
    std::string content;
    if (const ErrorCodes result = readFile(fileName, content); result != NoError)
        return result;
    TextScanner in(content);
    return readHeader(in);
}

ErrorCodes ChangeInfoMgr::normalizeFile(const std::string& source, const std::string& target)
{
    std::string text;
    ErrorCodes result = readFile(source, text);
    if (result == NoError)
        result = readFromText(text);
    if (result != NoError)
        return result;
    text.clear(); // keeps its memory
    appendNormalized(text);
    return write(target, text);
}

ErrorCodes ChangeInfoMgr::readFromText(std::string_view text)
{
    sourceBytes_ = text.size();
    TextScanner in(text);
    const ErrorCodes header = readHeader(in);
    if (header != NoError)
        return header;
    readCommands(in);
    return in.failed() && !in.atEof() ? LifReadError : NoError;
}

ErrorCodes ChangeInfoMgr::readHeader(TextScanner& in)
{
    std::string word;
    in.readField(word, ' ', 31);
    if (!iequals(word, signatureWord))
        return LifSignatureError;
    std::int32_t version = 0;
    if (in.readNumber(version))
        fileVersion = version;
    if (fileVersion > supportedVersion)
        return LifVersionError;
    in.ignore(259, '\n');
    in.readTextField(releaseID);
    in.readTextField(releaseDate);
    in.readTextField(minVIDLevel);
    in.readTextField(releaseDescription);
    in.ignore(10, '\n');
    return in.failed() && !in.atEof() ? LifReadError : NoError;
}

void ChangeInfoMgr::readCommands(TextScanner& in)
{
    // A negative version reads like a very new one: every field is present.
    const unsigned version = static_cast<unsigned>(fileVersion);
    const ObjectBlocks blocks;
    for (;;) {
        const int c = in.peek();
        if (c < 0) {
            in.get(); // marks the end
            return;
        }
        if (!in.good() || c == '[')
            return;
        if (c != '*' && !isKeywordInitial(toLowerAscii(static_cast<char>(c)))) {
            in.get();
            continue;
        }
        std::unique_ptr<LIFCommands> command = createCommandFromKeyword(in);
        if (command && command->read(in, version))
            commands.add(command.release());
    }
}

void ChangeInfoMgr::dump(std::ostream& out) const
{
    // The number of commands, not the object's address: a listing says the same
    // for the same file on every run, and tells nothing of the process's memory.
    out << "[ChangeInfoMgr] commands=" << commands.count() << '\n';
    out << "ReleaseID= " << releaseID << '\n';
    out << "ReleaseDate= " << releaseDate << '\n';
    out << "ReleaseDescription= " << releaseDescription << '\n';
    out << "MinVIDLevel= " << minVIDLevel << '\n';
    out << "Version= " << supportedVersion << '\n';
    out << "Commands: " << '\n';
    for (const LIFCommands* command : commands)
        out << command->display() << '\n';
    out << '\n';
}

void ChangeInfoMgr::reset()
{
    releaseID.clear();
    releaseDate.clear();
    minVIDLevel.clear();
    releaseDescription.clear();
    commands.deleteAll();
}

std::string ChangeInfoMgr::normalized() const
{
    std::string out;
    appendNormalized(out);
    return out;
}

void ChangeInfoMgr::appendNormalized(std::string& out) const
{
    // About as long as the text read: the output is built without being
    // copied to larger buffers on the way (once at most, for the fields an
    // older version lacked), and in the text's own buffer when normalizeFile
    // hands that over.
    out.reserve(out.size() + sourceBytes_);
    out += "lifdatafileversion 9\n";
    for (const std::string* field : {&releaseID, &releaseDate, &minVIDLevel, &releaseDescription}) {
        out += *field;
        out += endOfField;
    }
    out += endOfLine;
    for (const LIFCommands* command : commands)
        command->write(out);
}

ErrorCodes ChangeInfoMgr::writeNormalized(const std::string& fileName) const
{
    return write(fileName, normalized());
}

ErrorCodes ChangeInfoMgr::write(const std::string& fileName, std::string_view text) const
{
    const std::string path = platform::toNativePath(fileName);
    if (path.empty() || platform::fileSystem().writeFileAtomically(path, text) != 0)
        return LifWriteError;
    return NoError;
}

} // namespace libraxis
