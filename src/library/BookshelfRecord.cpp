#include "library/BookshelfRecord.h"

#include "common/TextId.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "platform/ChunkedText.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <charconv>
#include <unordered_set>
#include <vector>

namespace libraxis {

unsigned long BookshelfRecord::_highestCmdId = 0;

namespace {

const MacroPaths noMacroPaths;

} // namespace

BookshelfRecord::BookshelfRecord() = default;

BookshelfRecord::~BookshelfRecord()
{
    records.removeAll(); // a view of allRecords, which owns the entries
    allRecords.deleteAll();
    containers.deleteAll();
}

std::string BookshelfRecord::dataFilePath() const
{
    return platform::toNativePath(replaceMacros(dataFileName, macroPaths_ ? *macroPaths_ : noMacroPaths));
}

std::string BookshelfRecord::bitmapPath() const
{
    if (bitmapName.empty())
        return {};
    return platform::toNativePath(replaceMacros(bitmapName, macroPaths_ ? *macroPaths_ : noMacroPaths));
}

void BookshelfRecord::deleteAll()
{
    records.removeAll();
    allRecords.deleteAll();
    std::vector<std::uint32_t>().swap(positionByNumber_);
    damage_ = {}; // the next load reads the file afresh
    loaded = 0;
    changed = 1;
}

void BookshelfRecord::removeAll()
{
    records.removeAll();
    allRecords.removeAll();
    std::vector<std::uint32_t>().swap(positionByNumber_);
    changed = 1;
}

ErrorCodes BookshelfRecord::readHeader(TextScanner& in, int& fileVersion)
{
    std::string word;
    in.readWord(word, 19);
    ErrorCodes result = iequals(word, signature) ? NoError : LbsSignatureError;
    std::int32_t number = 0;
    if (!in.readNumber(number))
        return LbsSignatureError; // no version: not a data file
    fileVersion = number;
    if (number > version)
        result = LbsVersionError;
    in.ignore(10, endOfLine);
    return result;
}

void BookshelfRecord::markDamaged(const platform::ChunkedText& text, std::size_t lineStart, TextId what)
{
    damage_.line = text.lineFeedsDropped() + lineNumberAt(text.text(), lineStart);
    damage_.what = what;
}

ErrorCodes BookshelfRecord::readAllRecords(platform::ChunkedText& text, std::size_t start, int fileVersion)
{
    if (fileVersion < static_cast<int>(LBS_GROUPS_LINKS_ETC_VERSION))
        return OldVersionError;
    const unsigned lineVersion = static_cast<unsigned>(fileVersion);
    // The entries, and their long texts, go into shared blocks instead of an
    // allocation each.
    const ObjectBlocks entryBlocks;
    TextBlockWriter texts;
    textBlocks_ = &texts;
    struct StopUsing {
        TextBlockWriter*& writer;
        ~StopUsing() { writer = nullptr; }
    } stopUsingAtReturn{textBlocks_};
    GroupRecord* openGroup = nullptr;
    DBRecord* previous = nullptr;
    // A book whose line says it is a link, until its link line follows. When
    // none follows it is no link: the link number it would be written with
    // (none) reads back as "no link", so only this reading keeps a second
    // save identical to the first.
    BookRecord* awaitingLink = nullptr;
    auto noLinkLine = [&awaitingLink] {
        if (awaitingLink)
            awaitingLink->setLink(INVALID_LINK);
        awaitingLink = nullptr;
    };

    TextScanner in(text.text(), start);
    // A line that reached the end of the piece read so far is read again
    // from its start once the next piece is there: its last field may go on.
    const auto readAgainWithMore = [&text, &in](std::size_t lineStart) {
        if (!in.atEof() || text.atEnd())
            return false;
        text.readMore(lineStart);
        in = TextScanner(text.text());
        return true;
    };

    while (!in.failed()) {
        in.skipWhitespace();
        const std::size_t lineStart = in.position();
        if (readAgainWithMore(lineStart))
            continue;
        const int tag = in.get();
        if (tag != 'L' && tag != 'l')
            noLinkLine();
        switch (tag) {
        case 'B': case 'b': case 'P': case 'p': case 'G': case 'g':
        case 'X': case 'x': case 'Y': case 'y': {
            in.get(); // the tab
            DBRecord* entry = createEntryForTag(static_cast<char>(tag), this);
            const bool complete = entry->read(in, lineVersion);
            if (readAgainWithMore(lineStart)) {
                delete entry;
                break;
            }
            if (!complete) {
                delete entry;
                previous = nullptr;
                markDamaged(text, lineStart, TextId::DamagedEntryLine);
                break; // the failed scanner ends the loop
            }
            entry->bookshelf = this;
            entry->parentGroup = openGroup;
            addRecord(entry);
            if (entry->entryNumber > highestEntryNumber)
                highestEntryNumber = entry->entryNumber;
            previous = entry;
            if (entry->recordType == DBRecord::book && static_cast<BookRecord*>(entry)->isLink == 1)
                awaitingLink = static_cast<BookRecord*>(entry);
            if (entry->isGroup())
                openGroup = static_cast<GroupRecord*>(entry);
            break;
        }
        case 'L': case 'l': {
            std::int32_t number = 0;
            const bool complete = in.readNumber(number);
            if (readAgainWithMore(lineStart))
                break;
            if (!complete) {
                noLinkLine();
                markDamaged(text, lineStart, TextId::DamagedLinkLine);
                break;
            }
            if (previous && previous->recordType == DBRecord::book) {
                auto* book = static_cast<BookRecord*>(previous);
                if (book->isLink == 1)
                    book->setLink(number);
            }
            awaitingLink = nullptr;
            break;
        }
        case 'E': case 'e':
            if (openGroup) {
                previous = openGroup;
                openGroup = openGroup->parentGroup;
            }
            break;
        default:
            records.setChanged(false);
            if (!in.atEof()) {
                markDamaged(text, lineStart, TextId::DamagedUnknownLine);
                return LbsTagError;
            }
            changed = 0; // the whole file was read: the shelf is as saved
            return NoError;
        }
    }
    noLinkLine();
    changed = 0;
    records.setChanged(false);
    return NoError;
}

ErrorCodes BookshelfRecord::writeHeader(std::string& out) const
{
    // The line is made in a buffer of its own: appended piece by piece, gcc 12
    // warns about an overlap that cannot happen.
    char line[signature.size() + 16];
    char* end = std::copy(signature.begin(), signature.end(), line);
    *end++ = ' ';
    end = std::to_chars(end, line + sizeof line - 1, LBS_CURRENT_VERSION).ptr;
    *end++ = endOfLine;
    out.append(line, end);
    return NoError;
}

ErrorCodes BookshelfRecord::writeAllRecords(std::string& out) const
{
    for (const DBRecord* entry : records)
        entry->write(out);
    return NoError;
}

ErrorCodes BookshelfRecord::loadFromText(std::string_view text)
{
    platform::ChunkedText whole(text);
    return loadFrom(whole);
}

ErrorCodes BookshelfRecord::loadFrom(platform::ChunkedText& text)
{
    deleteAll();
    highestEntryNumber = 0;
    int fileVersion = 0;
    for (;;) {
        TextScanner in(text.text());
        const ErrorCodes result = readHeader(in, fileVersion);
        if (in.atEof() && !text.atEnd()) {
            text.readMore(0); // the first line goes on in the next piece
            continue;
        }
        return result == NoError ? readAllRecords(text, in.position(), fileVersion) : result;
    }
}

ErrorCodes BookshelfRecord::load()
{
    if (loaded)
        return NoError;
    // The file is read through a small buffer: its bytes are needed only
    // while the entries are read from them.
    platform::FileReadStream file;
    const std::string path = dataFilePath();
    loadedStamp = platform::fileStamp(path);
    if (path.empty() || file.open(path, fileSizeLimit::bookshelfData) != 0) {
        deleteAll();
        return LbsSignatureError;
    }
    platform::ChunkedText text(file);
    const ErrorCodes result = loadFrom(text);
    if (text.error() != 0) {
        deleteAll(); // what was read is not the whole file
        return LbsSignatureError;
    }
    damage_.path = path;
    if (result == NoError)
        loaded = 1;
    return result;
}

std::string BookshelfRecord::errorText(ErrorCodes result) const
{
    return isDamaged() && result == LbsTagError ? damageMessage(damage_) : ErrorAsString(result);
}

ErrorCodes BookshelfRecord::save()
{
    if (isDamaged())
        return LbsTagError; // the entries after the damaged line would be lost
    std::string out;
    // Roughly what a line of an entry takes, so a large shelf is built without regrowing.
    out.reserve(64 + static_cast<std::size_t>(allRecords.count()) * 160);
    writeHeader(out);
    writeAllRecords(out);
    const std::string path = dataFilePath();
    if (path.empty() || platform::fileSystem().writeFileAtomically(path, out) != 0)
        return LbsWriteError; // still changed: a later save tries again
    changed = 0;
    records.setChanged(false);
    return NoError;
}

ErrorCodes BookshelfRecord::create(const std::string& name)
{
    dataFileName = name;
    std::string out;
    writeHeader(out);
    const std::string path = dataFilePath();
    const bool written = !path.empty() && platform::fileSystem().writeFileAtomically(path, out) == 0;
    records.setChanged(true);
    return written ? NoError : LbsWriteError;
}

PtrList<DBRecord>& BookshelfRecord::siblingsOf(DBRecord* entry)
{
    return entry->parentGroup ? entry->parentGroup->members : records;
}

void BookshelfRecord::addRecord(DBRecord* entry)
{
    if (!entry)
        return;
    siblingsOf(entry).add(entry);
    allRecords.add(entry);
    rememberPosition(*entry, allRecords.count() - 1);
    changed = 1;
}

void BookshelfRecord::addRecord(DBRecord* entry, DBRecord* before)
{
    if (!entry)
        return;
    siblingsOf(entry).addBefore(entry, before);
    allRecords.add(entry);
    rememberPosition(*entry, allRecords.count() - 1);
    changed = 1;
}

void BookshelfRecord::removeRecord(DBRecord* entry)
{
    if (!entry)
        return;
    allRecords.removeItem(entry);
    siblingsOf(entry).removeItem(entry);
    rebuildPositions();
    changed = 1;
}

void BookshelfRecord::deleteRecord(DBRecord* entry)
{
    if (!entry)
        return;
    siblingsOf(entry).removeItem(entry);
    changed = 1;
    if (!entry->isGroup()) {
        allRecords.deleteItem(entry);
        rebuildPositions();
        return;
    }
    // The group and everything below it, found without recursion (groups nest deeply).
    std::unordered_set<const DBRecord*> doomed{entry};
    std::vector<const GroupRecord*> pending{static_cast<const GroupRecord*>(entry)};
    while (!pending.empty()) {
        const GroupRecord* group = pending.back();
        pending.pop_back();
        for (const DBRecord* member : group->members) {
            doomed.insert(member);
            if (member->isGroup())
                pending.push_back(static_cast<const GroupRecord*>(member));
        }
    }
    std::vector<DBRecord*> keep;
    keep.reserve(allRecords.count());
    for (DBRecord* record : allRecords)
        if (!doomed.count(record))
            keep.push_back(record);
    allRecords.removeAll();
    for (DBRecord* record : keep)
        allRecords.add(record);
    for (const DBRecord* record : doomed)
        delete record;
    rebuildPositions();
}

void BookshelfRecord::rememberPosition(const DBRecord& entry, std::uint32_t position)
{
    // Entry numbers come from files: a sparse or huge one gets no hint
    // rather than a large array.
    const std::int64_t number = entry.entryNumber;
    if (number < 0 || number >= 4 * static_cast<std::int64_t>(allRecords.count()) + 1024)
        return;
    const auto slot = static_cast<std::size_t>(number);
    if (slot >= positionByNumber_.size())
        positionByNumber_.resize(slot + 1, PTRLIST_NOT_FOUND);
    if (!entryAtHint(entry.entryNumber))
        positionByNumber_[slot] = position;
}

void BookshelfRecord::rebuildPositions()
{
    positionByNumber_.clear();
    for (std::uint32_t i = 0; i < allRecords.count(); ++i)
        rememberPosition(*allRecords.getAt(i), i);
}

DBRecord* BookshelfRecord::entryAtHint(int entryNumber) const
{
    if (entryNumber < 0 || static_cast<std::size_t>(entryNumber) >= positionByNumber_.size())
        return nullptr;
    DBRecord* entry = allRecords.getAt(positionByNumber_[static_cast<std::size_t>(entryNumber)]);
    return entry && entry->entryNumber == entryNumber ? entry : nullptr;
}

template <typename Predicate>
DBRecord* BookshelfRecord::findFirst(Predicate predicate) const
{
    for (DBRecord* entry : allRecords)
        if (predicate(*entry))
            return entry;
    return nullptr;
}

DBRecord* BookshelfRecord::findRecord(int entryNumber) const
{
    if (DBRecord* hinted = entryAtHint(entryNumber))
        return hinted;
    return findFirst([entryNumber](const DBRecord& e) { return e.entryNumber == entryNumber; });
}

DBRecord* BookshelfRecord::findRecord(std::string_view name) const
{
    return findFirst([name](const DBRecord& e) { return iequals(e.fileName, name); });
}

DBRecord* BookshelfRecord::findBook(std::string_view name) const
{
    return findFirst([name](const DBRecord& e) { return e.recordType == DBRecord::book && iequals(e.fileName, name); });
}

DBRecord* BookshelfRecord::findProgram(std::string_view name) const
{
    return findFirst(
        [name](const DBRecord& e) { return e.recordType == DBRecord::program && iequals(e.fileName, name); });
}

DBRecord* BookshelfRecord::findExtractSingle(std::string_view name) const
{
    return findFirst(
        [name](const DBRecord& e) { return e.recordType == DBRecord::extractSingle && iequals(e.fileName, name); });
}

DBRecord* BookshelfRecord::findExtractGroup(std::string_view name) const
{
    return findFirst(
        [name](const DBRecord& e) { return e.recordType == DBRecord::extractGroup && iequals(e.fileName, name); });
}

GroupRecord* BookshelfRecord::findGroup(std::string_view title) const
{
    return static_cast<GroupRecord*>(
        findFirst([title](const DBRecord& e) { return e.isGroup() && iequals(e.title, title); }));
}

FileContainerRecord* BookshelfRecord::getContainerRecord(unsigned index) const
{
    for (FileContainerRecord* container : containers)
        if (container->index >= 0 && static_cast<unsigned>(container->index) == index)
            return container;
    return nullptr;
}

std::string BookshelfRecord::getArchive(unsigned index) const
{
    const FileContainerRecord* container = getContainerRecord(index);
    return container && container->recordType == FileContainerRecord::archive ? container->containerPath()
                                                                               : std::string();
}

std::string BookshelfRecord::getDirectory(unsigned index) const
{
    const FileContainerRecord* container = getContainerRecord(index);
    return container && container->recordType == FileContainerRecord::directory ? container->containerPath()
                                                                                 : std::string();
}

void BookshelfRecord::incrementHighestCopyIndex()
{
    ++highestCopyIndex;
    changed = 1;
}

void BookshelfRecord::setHighestCopyIndex(unsigned index)
{
    highestCopyIndex = static_cast<std::int32_t>(index);
    changed = 1;
}

void BookshelfRecord::setSystemName(std::string_view name) { systemName = name; changed = 1; }
void BookshelfRecord::setDescription(std::string_view text) { description = text; changed = 1; }
void BookshelfRecord::setBitmapName(std::string_view name) { bitmapName = name; changed = 1; }
void BookshelfRecord::setDataFileName(std::string_view name) { dataFileName = name; changed = 1; }

void BookshelfRecord::setCmdId()
{
    if (_highestCmdId == 0)
        _highestCmdId = BASE_TOOL_BAR_CMD_ID;
    else
        ++_highestCmdId;
    cmdId = _highestCmdId;
    changed = 1;
}

void BookshelfRecord::setCmdId(unsigned long id)
{
    cmdId = id;
    if (_highestCmdId < id)
        _highestCmdId = id;
    changed = 1;
}

} // namespace libraxis
