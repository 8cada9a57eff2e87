/*
 * Holds the library's bookshelves and categories in memory, reads and writes them as the library
 * section, and hands out bookshelf numbers and container indexes. Reading takes the category lines
 * first and then one bookshelf after the other, and writing keeps the same order. Before a line is
 * read its start is noted, so that a failed scanner can be traced back to that line once reading
 * has ended. The index counters of a bookshelf are rebuilt from its container lines, and later
 * allocations continue from them.
 */
#include "library/BookshelfManager.h"

#include "common/TextId.h"

#include "text/CaseInsensitive.h"

#include <charconv>
#include <memory>

namespace libraxis {

// Shared by all managers in the program, so numbers go on rising from one library to the next
// until resetHighestBookshelfNumber() is called.
unsigned BookshelfManager::_highestBookshelfNumber = 0;

namespace {

// Plain range tests on an int: they don't depend on the locale, and a negative value is simply no
// digit.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Raises the shelf's counters for a container read from the settings file:
// copy indexes raise the user counter, so the copy counter starts afresh.
void raiseIndexCounters(BookshelfRecord& shelf, int index)
{
    // An index below USER_INDEX_OFFSET that doesn't exceed the internal counter falls through to
    // the second test, where it changes nothing as long as the user counter is already at least as
    // high.
    if (index > shelf.highestInternalIndex && index < USER_INDEX_OFFSET)
        shelf.highestInternalIndex = index;
    else if (index > shelf.highestUserIndex)
        shelf.highestUserIndex = index;
}

} // namespace

BookshelfManager::~BookshelfManager()
{
    destroyAll(categories_);
    destroyAll(shelves_);
}

void BookshelfManager::setMacroPaths(const MacroPaths* paths)
{
    // The pointer is kept as well as passed on, because bookshelves that are read or added later
    // get it from here.
    macroPaths_ = paths;
    for (const auto& shelf : shelves_)
        shelf->setMacroPaths(paths);
}

ErrorCodes BookshelfManager::readConfigFile(TextScanner& in, int version, int)
{
    sectionDamage_ = {};
    if (version < static_cast<int>(INI_MODE_LINE))
        return OldVersionError;
    const unsigned lineVersion = static_cast<unsigned>(version);
    // A leading digit marks a category line; the first line that starts with anything else ends
    // the categories.
    while (in.good() && isDigit(in.peek())) {
        readingLine(in, TextId::DamagedCategoryLine);
        auto category = std::make_unique<CategoryRecord>();
        if (!category->read(in, lineVersion)) {
            // The categories read before the damaged one stay in the list.
            noteDamage(in);
            return OldVersionError; // the bookshelves are not read
        }
        categories_.push_back(std::move(category));
    }
    while (in.good()) {
        // Lines that don't open a bookshelf, such as the empty line after each one, are skipped. A
        // bookshelf whose lines fail halfway is still added with what was read, and the failed
        // scanner then ends the loop.
        if (in.peek() == '[')
            addBookshelf(readBookshelf(in, version));
        else
            in.ignore(260, endOfLine);
    }
    // Damage among the bookshelves doesn't change the result, which stays NoError; the caller
    // learns of it from sectionDamage().
    noteDamage(in);
    return NoError;
}

// Has to be called before the line is consumed, since it records the scanner's current position.
// Only the latest call counts, so each new line needs its own.
void BookshelfManager::readingLine(const TextScanner& in, TextId what)
{
    readingLineStart_ = in.position();
    readingWhat_ = what;
}

void BookshelfManager::noteDamage(const TextScanner& in)
{
    // A read that failed ends the section: what follows the line is not read.
    if (!in.failed())
        return;
    sectionDamage_.line = lineNumberAt(in.text(), readingLineStart_);
    sectionDamage_.what = readingWhat_;
}

std::unique_ptr<BookshelfRecord> BookshelfManager::readBookshelf(TextScanner& in, int version)
{
    auto shelf = std::make_unique<BookshelfRecord>();
    shelf->setMacroPaths(macroPaths_);
    readingLine(in, TextId::DamagedBookshelfLines);
    in.get(); // "["
    std::string header;
    in.readField(header, ']', 259);
    // The header "[TOOLS:Shop manuals:x]" gives the system name "TOOLS" and the description "Shop
    // manuals"; what follows a second colon is dropped. Without a colon, `colon` is npos and
    // substr takes the whole header as the name.
    const std::size_t colon = header.find(':');
    shelf->setSystemName(std::string_view(header).substr(0, colon));
    if (colon != std::string::npos) {
        const std::string_view rest = std::string_view(header).substr(colon + 1);
        shelf->setDescription(rest.substr(0, rest.find(':')));
    } else {
        shelf->setDescription("");
    }
    in.ignore(10, endOfLine);

    std::string line;
    readingLine(in, TextId::DamagedBookshelfLines);
    in.readLine(line, 259);
    shelf->setDataFileName(line);
    readingLine(in, TextId::DamagedBookshelfLines);
    in.readLine(line, 259);
    shelf->setBitmapName(line);

    readingLine(in, TextId::DamagedBookshelfLines);
    std::uint32_t number = 0;
    // For "7<TAB>active" this reads 7 and lifts the highest number to at least 7; the tab is then
    // skipped and the status word read.
    if (in.readNumber(number)) {
        shelf->bookshelfNumber = number;
        raiseHighestBookshelfNumber(number);
    }
    in.ignore(5, tab);
    std::string status;
    in.readLine(status, 31);
    // Only the first letter decides, and an empty status counts as deleted.
    shelf->active = !status.empty() && status.front() == 'a' ? 1 : 0;

    // Must come before readContainers(), which only raises the counter from this starting value.
    shelf->highestInternalIndex = INVALID_DIR_INDEX;
    readContainers(in, version, *shelf);
    return shelf;
}

void BookshelfManager::readContainers(TextScanner& in, int version, BookshelfRecord& shelf)
{
    bool discarded = false;
    while (!in.failed()) {
        readingLine(in, TextId::DamagedContainerLine);
        std::unique_ptr<FileContainerRecord> record;
        if (version <= static_cast<int>(INI_SECURITY_LEVELS)) {
            // Older lines carry no tag and are all directories, so a digit is what announces one.
            // In both formats the first line that doesn't fit, such as the empty line at the end,
            // is left unread for the caller.
            if (!isDigit(in.peek()))
                break;
            record = std::make_unique<DirectoryRecord>();
        } else {
            if (!isLetter(in.peek()))
                break;
            const int kind = in.get();
            in.ignore(10, tab);
            if (kind == 'A' || kind == 'a') {
                record = std::make_unique<ArchiveRecord>();
            } else if (kind == 'D' || kind == 'd') {
                record = std::make_unique<DirectoryRecord>();
            } else {
                // A line with an unknown tag is skipped, and reading goes on with the next one.
                in.ignore(256, endOfLine);
                continue;
            }
        }
        if (!record->read(in, static_cast<unsigned>(version))) {
            discarded = true;
            continue; // the failed scanner ends the loop
        }
        // The first record with an index keeps it and a later one with the same index is dropped,
        // because containers are looked up by index. Negative indexes are not compared.
        if (record->index >= 0 && shelf.isIdInUse(static_cast<unsigned>(record->index))) {
            discarded = true;
            continue;
        }
        // Done before the move below, after which `record` is null.
        raiseIndexCounters(shelf, record->index);
        shelf.addContainer(std::move(record));
    }
    // Set last and in both directions, so that after reading the flag tells only whether a record
    // was dropped. needToSave() then asks for the settings file to be written.
    shelf.setContainersChanged(discarded);
}

ErrorCodes BookshelfManager::writeConfigFile(std::string& out, int version) const
{
    // Categories go first because readConfigFile() stops looking for them at the first line
    // without a leading digit.
    for (const auto& category : categories_)
        category->write(out);
    for (const auto& shelf : shelves_)
        writeBookshelf(out, *shelf, version);
    return NoError;
}

void BookshelfManager::writeBookshelf(std::string& out, const BookshelfRecord& shelf, int version) const
{
    // A bookshelf without a system name leaves just the empty line below, which the reader skips.
    if (!shelf.systemName.empty()) {
        out += '[';
        out += shelf.systemName;
        out += ':';
        out += shelf.description;
        out += ']';
        out += endOfLine;
        out += shelf.dataFileName;
        out += endOfLine;
        out += shelf.bitmapName;
        out += endOfLine;
        char buffer[16];
        // to_chars writes no terminating zero, so the text is bounded by the end pointer it
        // returns.
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, shelf.bookshelfNumber).ptr);
        out += tab;
        // readBookshelf() tells the two words apart by their first letter, so that must stay "a"
        // for active only.
        out += shelf.active ? "active" : "deleted";
        out += endOfLine;
        for (const FileContainerRecord& container : shelf.containers()) {
            // Settings versions before INI_ARCHIVES have no form for archives: directories are
            // written untagged and other containers are left out.
            if (version >= static_cast<int>(INI_ARCHIVES))
                container.write(out, static_cast<unsigned>(version));
            else if (container.recordType == FileContainerRecord::directory)
                static_cast<const DirectoryRecord&>(container).writeUntagged(out);
        }
    }
    out += endOfLine;
}

// Looks at container changes only, since those belong to the settings file; changes inside the
// bookshelves are the business of saveAllShelves().
int BookshelfManager::needToSave() const
{
    for (const auto& shelf : shelves_)
        if (shelf->containersChanged())
            return 1;
    return 0;
}

ErrorCodes BookshelfManager::saveAllShelves(std::string* failure)
{
    // A damaged bookshelf refuses its save; the others are still saved, so
    // that one damaged file does not cost the changes of the rest.
    ErrorCodes first = NoError;
    for (const auto& shelf : shelves_) {
        if (!shelf->loaded || !shelf->isChanged())
            continue;
        const ErrorCodes result = shelf->save();
        // Once an error is held, later ones replace neither it nor its message, so result and
        // `failure` describe the same bookshelf.
        if (result == NoError || first != NoError)
            continue;
        first = result;
        if (failure)
            *failure = shelf->errorText(result);
        if (!shelf->isDamaged())
            break; // a write error: the disk is full or the place is not writable
    }
    return first;
}

int BookshelfManager::addBookshelf(std::unique_ptr<BookshelfRecord> shelf)
{
    if (!shelf)
        return 0;
    shelf->setMacroPaths(macroPaths_);
    // The number must be read before the move empties `shelf`.
    raiseHighestBookshelfNumber(shelf->bookshelfNumber);
    shelves_.push_back(std::move(shelf));
    return 1;
}

int BookshelfManager::addBookshelf(std::unique_ptr<BookshelfRecord> shelf, unsigned number)
{
    if (!shelf)
        return 0;
    shelf->setMacroPaths(macroPaths_);
    raiseHighestBookshelfNumber(shelf->bookshelfNumber);
    // An unknown number makes findBookshelf() return null, which positionOf() places at the end,
    // so the bookshelf is appended.
    const auto before = shelves_.begin() + static_cast<std::ptrdiff_t>(positionOf(shelves_, findBookshelf(number)));
    shelves_.insert(before, std::move(shelf));
    return 1;
}

void BookshelfManager::deleteBookshelf(BookshelfRecord* shelf)
{
    if (!holdsBookshelf(shelf))
        return;
    // Cleared before the bookshelf is destroyed, because the getters for the active bookshelf read
    // through this pointer.
    if (activeBookshelf == shelf)
        activeBookshelf = nullptr;
    takeOut(shelves_, shelf);
}

BookshelfRecord* BookshelfManager::findBookshelf(unsigned number) const
{
    for (const auto& shelf : shelves_)
        if (shelf->bookshelfNumber == number)
            return shelf.get();
    return nullptr;
}

BookshelfRecord* BookshelfManager::findBookshelf(std::string_view name) const
{
    for (const auto& shelf : shelves_)
        if (iequals(shelf->systemName, name))
            return shelf.get();
    return nullptr;
}

unsigned BookshelfManager::getActiveBookshelfCount() const
{
    unsigned count = 0;
    for (const auto& shelf : shelves_)
        count += shelf->active ? 1 : 0;
    return count;
}

int BookshelfManager::setActiveBookshelf(BookshelfRecord* shelf)
{
    // Null is refused and the previous bookshelf stays active. Whether the library holds the
    // bookshelf is not checked, so the caller must pass one that it does.
    if (!shelf)
        return 0;
    activeBookshelf = shelf;
    return 1;
}

FileContainerRecord* BookshelfManager::getContainer(BookshelfRecord* shelf, int index) const
{
    if (!shelf)
        return nullptr;
    for (FileContainerRecord& container : shelf->containers())
        if (container.index == index)
            return &container;
    return nullptr;
}

// Shared search behind the three find functions, which differ only in the container type that
// `match` lets through. Paths are compared without regard to case, and the result is the
// container's index, not its position, or -1.
template <typename Match>
int BookshelfManager::findContainer(BookshelfRecord* shelf, std::string_view path, Match match) const
{
    if (!shelf || shelf->systemName.empty())
        return -1;
    for (const FileContainerRecord& container : shelf->containers())
        if (match(container) && iequals(container.containerPath(), path))
            return container.index;
    return -1;
}

int BookshelfManager::findDirectoryId(BookshelfRecord* shelf, std::string_view path) const
{
    return findContainer(shelf, path, [](const FileContainerRecord& c) {
        return c.recordType == FileContainerRecord::directory;
    });
}

int BookshelfManager::findArchiveId(BookshelfRecord* shelf, std::string_view path) const
{
    return findContainer(shelf, path, [](const FileContainerRecord& c) {
        return c.recordType == FileContainerRecord::archive;
    });
}

int BookshelfManager::findContainerId(BookshelfRecord* shelf, std::string_view path) const
{
    return findContainer(shelf, path, [](const FileContainerRecord&) { return true; });
}

int BookshelfManager::addContainerRecord(BookshelfRecord* shelf, std::unique_ptr<FileContainerRecord> record,
                                         int internal)
{
    if (!shelf || !record)
        return -1;
    // Replaces any index the record came with. It must be set before the record is moved into the
    // bookshelf.
    record->index = internal ? getNextInternalDirIndex(shelf) : getNextUserDirIndex(shelf);
    return shelf->addContainer(std::move(record))->index;
}

int BookshelfManager::getNextInternalDirIndex(BookshelfRecord* shelf)
{
    if (!shelf)
        return noBookshelfIndex;
    // Internal indexes end at 99: an index of 100 or more would read back as a
    // user index, so the hundred-and-first internal container gets the next
    // user index instead, which stays unique and reads back the same.
    if (shelf->highestInternalIndex >= USER_INDEX_OFFSET - 1)
        return getNextUserDirIndex(shelf);
    shelf->setChanged();
    return ++shelf->highestInternalIndex;
}

int BookshelfManager::getNextUserDirIndex(BookshelfRecord* shelf)
{
    if (!shelf)
        return noBookshelfIndex;
    shelf->setChanged();
    // The counter holds the last index given out, so 104 gives 105. Each call uses an index up and
    // marks the bookshelf changed, even if no container is added afterwards.
    return ++shelf->highestUserIndex;
}

int BookshelfManager::getNextCopyDirIndex(BookshelfRecord* shelf)
{
    if (!shelf)
        return noBookshelfIndex;
    shelf->setChanged();
    // Reading the settings file never raises this counter; copy indexes found there raise the user
    // counter instead.
    return ++shelf->highestCopyIndex;
}

CategoryRecord* BookshelfManager::findCategory(unsigned id) const
{
    for (const auto& category : categories_)
        if (category->id == id)
            return category.get();
    return nullptr;
}

CategoryRecord* BookshelfManager::addCategory(std::unique_ptr<CategoryRecord> category, const CategoryRecord* before)
{
    if (!category)
        return nullptr;
    const auto at = categories_.begin() + static_cast<std::ptrdiff_t>(positionOf(categories_, before));
    // insert() returns the place of the new element, which gives the caller a pointer after
    // ownership has passed to the list.
    return categories_.insert(at, std::move(category))->get();
}

int BookshelfManager::setActiveCategoryID(unsigned id)
{
    std::uint32_t position = 0;
    for (const auto& category : categories_) {
        if (category->id == id) {
            // The position is stored, not the id. With the ids 4, 9 and 2, choosing 9 stores 1, so
            // after categories are inserted or removed ahead of it the active one has to be set
            // again.
            activeCategoryPosition = position;
            return 1;
        }
        ++position;
    }
    // An unknown id leaves the active category as it was.
    return 0;
}

unsigned BookshelfManager::getActiveCategoryID() const
{
    const CategoryRecord* category = getActiveCategory();
    // 0 stands for no active category, so it can't be told apart from a category whose id is 0.
    return category ? category->id : 0;
}

std::string BookshelfManager::getActiveCategoryName() const
{
    const CategoryRecord* category = getActiveCategory();
    return category ? category->name : std::string();
}

} // namespace libraxis
