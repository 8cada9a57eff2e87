#include "library/BookshelfRecord.h"

#include "common/TextId.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "platform/ChunkedText.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace libraxis {

unsigned long BookshelfRecord::_highestCmdId = 0;

namespace {

const MacroPaths noMacroPaths;

// A number without a remembered position.
constexpr std::uint32_t noPosition = 0xFFFFFFFFu;

} // namespace

BookshelfRecord::BookshelfRecord() = default;

BookshelfRecord::~BookshelfRecord()
{
    entriesAlive_.reset(); // before any entry goes
    topLevel_.clear(); // a view of entries_, which owns the entries
    destroyAll(entries_);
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
    takeAllRecords(); // destroyed here, after the bookshelf has let go of them
    damage_ = {}; // the next load reads the file afresh
    loaded = 0;
}

OwnedList<DBRecord> BookshelfRecord::takeAllRecords()
{
    std::vector<DBRecord*>().swap(topLevel_);
    OwnedList<DBRecord> taken = std::exchange(entries_, {});
    std::vector<std::uint32_t>().swap(positionByNumber_);
    entriesAlive_ = std::make_shared<const int>(0);
    entriesChanged_ = true;
    changed = 1;
    return taken;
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
            std::unique_ptr<DBRecord> read(createEntryForTag(static_cast<char>(tag), this));
            const bool complete = read->read(in, lineVersion);
            if (readAgainWithMore(lineStart))
                break;
            if (!complete) {
                previous = nullptr;
                markDamaged(text, lineStart, TextId::DamagedEntryLine);
                break; // the failed scanner ends the loop
            }
            read->bookshelf = this;
            read->parentGroup = openGroup;
            DBRecord* entry = addRecord(std::move(read));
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
            entriesChanged_ = false;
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
    entriesChanged_ = false;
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
    for (const DBRecord* entry : topLevel_)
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
    out.reserve(64 + entries_.size() * 160);
    writeHeader(out);
    writeAllRecords(out);
    const std::string path = dataFilePath();
    if (path.empty() || platform::fileSystem().writeFileAtomically(path, out) != 0)
        return LbsWriteError; // still changed: a later save tries again
    changed = 0;
    entriesChanged_ = false;
    return NoError;
}

ErrorCodes BookshelfRecord::create(const std::string& name)
{
    dataFileName = name;
    std::string out;
    writeHeader(out);
    const std::string path = dataFilePath();
    const bool written = !path.empty() && platform::fileSystem().writeFileAtomically(path, out) == 0;
    entriesChanged_ = true;
    return written ? NoError : LbsWriteError;
}

std::vector<DBRecord*>& BookshelfRecord::siblingsOf(DBRecord* entry)
{
    return entry->parentGroup ? entry->parentGroup->members_ : topLevel_;
}

namespace {

// Takes the first occurrence of the entry out of a list of siblings.
void eraseSibling(std::vector<DBRecord*>& siblings, const DBRecord* entry)
{
    const auto found = std::find(siblings.begin(), siblings.end(), entry);
    if (found != siblings.end())
        siblings.erase(found);
}

} // namespace

DBRecord* BookshelfRecord::addRecord(std::unique_ptr<DBRecord> entry)
{
    return addRecord(std::move(entry), nullptr);
}

DBRecord* BookshelfRecord::addRecord(std::unique_ptr<DBRecord> owned, DBRecord* before)
{
    if (!owned)
        return nullptr;
    DBRecord* entry = owned.get();
    std::vector<DBRecord*>& siblings = siblingsOf(entry);
    // Before the first occurrence of `before`; at the end when it is not a sibling.
    siblings.insert(std::find(siblings.begin(), siblings.end(), before), entry);
    if (&siblings == &topLevel_)
        entriesChanged_ = true;
    entries_.push_back(std::move(owned));
    rememberPosition(*entry, static_cast<std::uint32_t>(entries_.size() - 1));
    changed = 1;
    return entry;
}

void BookshelfRecord::entriesRemoved()
{
    entriesAlive_ = std::make_shared<const int>(0);
    rebuildPositions();
    changed = 1;
}

std::unique_ptr<DBRecord> BookshelfRecord::removeRecord(DBRecord* entry)
{
    if (!entry)
        return nullptr;
    std::unique_ptr<DBRecord> taken = takeOut(entries_, entry);
    std::vector<DBRecord*>& siblings = siblingsOf(entry);
    eraseSibling(siblings, entry);
    if (&siblings == &topLevel_)
        entriesChanged_ = true;
    entriesRemoved();
    return taken;
}

void BookshelfRecord::deleteRecord(DBRecord* entry)
{
    if (!entry)
        return;
    std::vector<DBRecord*>& siblings = siblingsOf(entry);
    eraseSibling(siblings, entry);
    if (&siblings == &topLevel_)
        entriesChanged_ = true;
    if (!entry->isGroup()) {
        // An entry the bookshelf does not hold is not its to destroy.
        takeOut(entries_, entry);
        entriesRemoved();
        return;
    }
    // The group and everything below it, found without recursion (groups nest deeply).
    std::unordered_set<const DBRecord*> doomed{entry};
    std::vector<const GroupRecord*> pending{static_cast<const GroupRecord*>(entry)};
    while (!pending.empty()) {
        const GroupRecord* group = pending.back();
        pending.pop_back();
        for (const DBRecord* member : group->members_) {
            doomed.insert(member);
            if (member->isGroup())
                pending.push_back(static_cast<const GroupRecord*>(member));
        }
    }
    // Only what the bookshelf holds is destroyed: the doomed entries are
    // moved out of the list first, so that none is destroyed while the list
    // still names it.
    const auto firstDoomed = std::stable_partition(entries_.begin(), entries_.end(),
                                                   [&doomed](const auto& record) { return !doomed.count(record.get()); });
    OwnedList<DBRecord> removed(std::make_move_iterator(firstDoomed), std::make_move_iterator(entries_.end()));
    entries_.erase(firstDoomed, entries_.end());
    removed.clear();
    entriesRemoved();
}

void BookshelfRecord::rememberPosition(const DBRecord& entry, std::uint32_t position)
{
    // Entry numbers come from files: a sparse or huge one gets no hint
    // rather than a large array.
    const std::int64_t number = entry.entryNumber;
    if (number < 0 || number >= 4 * static_cast<std::int64_t>(entries_.size()) + 1024)
        return;
    const auto slot = static_cast<std::size_t>(number);
    if (slot >= positionByNumber_.size())
        positionByNumber_.resize(slot + 1, noPosition);
    if (!entryAtHint(entry.entryNumber))
        positionByNumber_[slot] = position;
}

void BookshelfRecord::rebuildPositions()
{
    positionByNumber_.clear();
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        rememberPosition(*entries_[i], i);
}

DBRecord* BookshelfRecord::entryAtHint(int entryNumber) const
{
    if (entryNumber < 0 || static_cast<std::size_t>(entryNumber) >= positionByNumber_.size())
        return nullptr;
    const std::uint32_t position = positionByNumber_[static_cast<std::size_t>(entryNumber)];
    DBRecord* entry = position < entries_.size() ? entries_[position].get() : nullptr;
    return entry && entry->entryNumber == entryNumber ? entry : nullptr;
}

template <typename Predicate>
DBRecord* BookshelfRecord::findFirst(Predicate predicate) const
{
    for (const auto& entry : entries_)
        if (predicate(*entry))
            return entry.get();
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
    for (const auto& container : containers_)
        if (container->index >= 0 && static_cast<unsigned>(container->index) == index)
            return container.get();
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

FileContainerRecord* BookshelfRecord::addContainer(std::unique_ptr<FileContainerRecord> container)
{
    if (!container)
        return nullptr;
    containersChanged_ = true;
    return containers_.emplace_back(std::move(container)).get();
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
