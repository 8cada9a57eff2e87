/*
 * Parses a change-information text into header fields and a list of commands, and writes both back
 * in the current format. The file is read whole into one string, over which a TextScanner moves.
 * readHeader has to run before readCommands, because the version it stores in fileVersion decides
 * which fields each command line is read with. A read adds to the commands already held, so an
 * object used for a second file needs reset() in between.
 */
#include "changes/ChangeInfoMgr.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cstdint>

namespace libraxis {
namespace {

constexpr std::string_view signatureWord = "lifdatafileversion";

} // namespace

ChangeInfoMgr::ChangeInfoMgr()
{
    commands_.reserve(5);
}

ErrorCodes ChangeInfoMgr::readFile(const std::string& fileName, std::string& content)
{
    const std::string path = platform::toNativePath(fileName);
    // A path that cannot be converted and a failed read give the same code as a wrong signature,
    // so callers cannot tell these cases apart.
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
    // From here on nothing may still point into the text read, because the output overwrites it.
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
    // A scanner that failed only by reaching the end is no error, so a last line without a line
    // end is accepted.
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
    // Checked before the header texts are read: a file that is too new leaves them as they were,
    // though fileVersion already holds its number.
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
            // Without this read the scanner has only peeked, and readFromText asks it afterwards
            // whether it reached the end.
            in.get(); // marks the end
            return;
        }
        if (!in.good() || c == '[')
            return;
        // Steps over line ends and whatever a command left of its line, one character at a time,
        // until something can start a keyword.
        if (c != '*' && !isKeywordInitial(toLowerAscii(static_cast<char>(c)))) {
            in.get();
            continue;
        }
        // This branch consumes nothing itself, so the loop advances only if
        // createCommandFromKeyword takes characters even when it returns null. A command whose
        // read gives 0 is dropped and reading goes on.
        std::unique_ptr<LIFCommands> command = createCommandFromKeyword(in);
        if (command && command->read(in, version))
            commands_.push_back(std::move(command));
    }
}

void ChangeInfoMgr::dump(std::ostream& out) const
{
    // The number of commands, not the object's address: a listing says the same
    // for the same file on every run, and tells nothing of the process's memory.
    out << "[ChangeInfoMgr] commands=" << commands_.size() << '\n';
    out << "ReleaseID= " << releaseID << '\n';
    out << "ReleaseDate= " << releaseDate << '\n';
    out << "ReleaseDescription= " << releaseDescription << '\n';
    out << "MinVIDLevel= " << minVIDLevel << '\n';
    out << "Version= " << supportedVersion << '\n';
    out << "Commands: " << '\n';
    for (const auto& command : commands_)
        out << command->display() << '\n';
    out << '\n';
}

// fileVersion keeps its value, and readHeader replaces it only when it can read a number.
void ChangeInfoMgr::reset()
{
    releaseID.clear();
    releaseDate.clear();
    minVIDLevel.clear();
    releaseDescription.clear();
    commands_.clear();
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
    // Readers choose the fields they expect by this number, so it has to agree with the field set
    // the commands' write() produces.
    out += "lifdatafileversion 9\n";
    for (const std::string* field : {&releaseID, &releaseDate, &minVIDLevel, &releaseDescription}) {
        out += *field;
        out += endOfField;
    }
    out += endOfLine;
    for (const auto& command : commands_)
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
