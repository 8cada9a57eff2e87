#pragma once
// One bookshelf: its descriptive data, its container records and, once
// loaded, its entries as a tree of groups, read from and saved to its data
// file.
//
// Data file: the line "lxbooksdatafile 9", then one line per entry in tree
// order (a group's line is followed by its members and an "E" line; a book
// that is a link by its "L" line). Files of versions 3 to 9 are read; a file
// newer than version 9 is refused; saving always writes version 9.
//
// A load that stops before the end of the file (a line that cannot be read,
// or one that is no entry line) keeps the entries before that line and marks
// the bookshelf as damaged: `save` then refuses to write it, so the entries
// after the damaged line stay in the file until it is repaired.

#include "common/TextId.h"
#include "common/ErrorCodes.h"
#include "common/FileDamage.h"
#include "common/Macros.h"
#include "common/OwnedList.h"
#include "library/DBRecord.h"
#include "library/FileContainerRecord.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace libraxis {

namespace platform {
class ChunkedText;
}

class BookshelfRecord {
public:
    static constexpr std::string_view signature = "lxbooksdatafile";

    BookshelfRecord();
    virtual ~BookshelfRecord();
    BookshelfRecord(const BookshelfRecord&) = delete;
    BookshelfRecord& operator=(const BookshelfRecord&) = delete;

    // The paths behind the path macros of `dataFileName`; the library's.
    void setMacroPaths(const MacroPaths* paths) { macroPaths_ = paths; }
    // `dataFileName` with its macros replaced, as a native path.
    std::string dataFilePath() const;
    // `bitmapName` with its macros replaced, as a native path; empty for the
    // standard bookshelf bitmap.
    std::string bitmapPath() const;
    // The name a user sees: the description, or the system name when it is empty.
    const std::string& displayName() const { return description.empty() ? systemName : description; }

    ErrorCodes load();
    // The data file as it was when it was last read (taken before the read,
    // so a save by another process during it shows as a change).
    platform::FileStamp loadedStamp;
    // Writes the data file; refused with LbsTagError while the bookshelf is
    // damaged.
    ErrorCodes save();
    ErrorCodes create(const std::string& dataFileName);
    void unload() { deleteAll(); }
    void deleteAll();
    // Hands every entry over to the caller and leaves the bookshelf without any.
    OwnedList<DBRecord> takeAllRecords();

    // Reading and writing the data file's content.
    ErrorCodes readHeader(TextScanner& in, int& fileVersion);
    // The entries after the first line, which ends at `start` of the text.
    ErrorCodes readAllRecords(platform::ChunkedText& text, std::size_t start, int fileVersion);
    ErrorCodes writeHeader(std::string& out) const;
    ErrorCodes writeAllRecords(std::string& out) const;
    // Loads from text in memory, as `load` does from the file.
    ErrorCodes loadFromText(std::string_view text);
    ErrorCodes loadFrom(platform::ChunkedText& text);
    // Where the entries being read put their long texts while `readAllRecords`
    // runs; null otherwise.
    TextBlockWriter* textBlocks() const { return textBlocks_; }

    // The entry tree. The bookshelf owns every entry; allRecords() lists them
    // in the order they were read or added, records() and a group's members()
    // are views of the same entries in tree order. A pointer to an entry stays
    // valid until the entry is removed or deleted, the bookshelf unloads or
    // loads, or the bookshelf is destroyed; each of those ends the token of
    // entriesAlive(). A view that keeps entry pointers across calls keeps the
    // token too and stops using the pointers once it has expired.
    std::span<DBRecord* const> records() const { return topLevel_; }
    auto allRecords() const { return refsOf(entries_); }
    auto allRecords() { return refsOf(entries_); }
    std::size_t entryCount() const { return entries_.size(); }
    std::weak_ptr<const void> entriesAlive() const { return entriesAlive_; }
    // Adds the entry to its group's members (the top level without a group),
    // at the end or before `before`, and to the end of all entries; answers
    // where it now lives (null for null).
    DBRecord* addRecord(std::unique_ptr<DBRecord> entry);
    DBRecord* addRecord(std::unique_ptr<DBRecord> entry, DBRecord* before);
    // Takes the entry out of the tree and hands it to the caller; null when
    // the bookshelf does not hold it.
    [[nodiscard]] std::unique_ptr<DBRecord> removeRecord(DBRecord* entry);
    // Takes the entry, and a group's members below it, out and destroys them.
    void deleteRecord(DBRecord* entry);
    // The entries must be saved although none was added or removed.
    void markEntriesChanged() { entriesChanged_ = true; }
    DBRecord* findRecord(int entryNumber) const;
    DBRecord* findRecord(std::string_view name) const;
    DBRecord* findBook(std::string_view name) const;
    DBRecord* findProgram(std::string_view name) const;
    DBRecord* findExtractSingle(std::string_view name) const;
    DBRecord* findExtractGroup(std::string_view name) const;
    GroupRecord* findGroup(std::string_view title) const;

    // Containers, owned by the bookshelf, in settings file order. They are
    // saved with the settings file: containersChanged() says that it must be.
    auto containers() const { return refsOf(containers_); }
    auto containers() { return refsOf(containers_); }
    FileContainerRecord* addContainer(std::unique_ptr<FileContainerRecord> container);
    bool containersChanged() const { return containersChanged_; }
    void setContainersChanged(bool changed) { containersChanged_ = changed; }
    bool isIdInUse(unsigned index) const { return getContainerRecord(index) != nullptr; }
    FileContainerRecord* getContainerRecord(unsigned index) const;
    std::string getArchive(unsigned index) const;
    std::string getDirectory(unsigned index) const;
    void incrementHighestCopyIndex();
    void setHighestCopyIndex(unsigned index);
    int getHighestCopyIndex() const { return highestCopyIndex; }

    // Descriptive data.
    void setSystemName(std::string_view name);
    void setDescription(std::string_view text);
    void setBitmapName(std::string_view name);
    void setDataFileName(std::string_view name);

    bool isChanged() const { return changed || entriesChanged_; }

    // Whether the last load stopped before the end of the data file, and where.
    bool isDamaged() const { return damage_.isDamaged(); }
    const FileDamage& damage() const { return damage_; }
    // The message of a load or save result of this bookshelf: for a damaged
    // bookshelf the file, the line and what is wrong with it.
    std::string errorText(ErrorCodes result) const;
    void setChanged() { changed = 1; }

    // The command id of the bookshelf's tool-bar button (the window keeps
    // the buttons; the library only numbers them).
    void setCmdId();
    void setCmdId(unsigned long id);

    // The highest command id handed out to any bookshelf.
    static unsigned long highestCmdId() { return _highestCmdId; }
    static void resetHighestCmdId() { _highestCmdId = 0; }

    std::int32_t version = LBS_CURRENT_VERSION;
    std::int32_t highestEntryNumber = 0; // a bookshelf without entries numbers its first one 1
    std::string systemName = "None";
    std::string bitmapName;
    std::string description;
    std::string dataFileName;
    std::uint32_t bookshelfNumber = 0;
    std::int32_t highestInternalIndex = INVALID_DIR_INDEX;
    std::int32_t highestUserIndex = USER_INDEX_OFFSET;
    std::int32_t highestCopyIndex = COPY_INDEX_OFFSET;
    std::int32_t active = 1;
    std::int32_t loaded = 0;
    std::int32_t changed = 0;
    unsigned long cmdId = 0;

private:
    std::vector<DBRecord*>& siblingsOf(DBRecord* entry);
    // Forgets every entry's position, ends the entriesAlive() token and says
    // that the entries changed.
    void entriesRemoved();
    void markDamaged(const platform::ChunkedText& text, std::size_t lineStart, TextId what);
    template <typename Predicate>
    DBRecord* findFirst(Predicate predicate) const;

    // Where in allRecords the entry with a given number is, so that
    // findRecord(int) does not walk a large bookshelf. Only a hint: it is
    // used when the entry at that position still has the number (an entry's
    // number is a public field and may change), and the walk decides
    // otherwise. Kept by addRecord (an earlier entry with the same number
    // keeps its hint, so the first one is found as by a walk), rebuilt after
    // removals (positions move); numbers below zero or far above the entry
    // count are not kept. One case differs from a walk: an entry renumbered to
    // a number a later entry has is not the one found until the next removal.
    void rememberPosition(const DBRecord& entry, std::uint32_t position);
    void rebuildPositions();
    DBRecord* entryAtHint(int entryNumber) const;
    std::vector<std::uint32_t> positionByNumber_;

    OwnedList<DBRecord> entries_;       // every entry; owns them
    std::vector<DBRecord*> topLevel_;   // the top-level entries; a view of entries_
    OwnedList<FileContainerRecord> containers_;
    bool entriesChanged_ = false;       // set by every change of the top level, cleared by a load or save
    bool containersChanged_ = false;
    std::shared_ptr<const int> entriesAlive_ = std::make_shared<const int>(0);

    const MacroPaths* macroPaths_ = nullptr;
    TextBlockWriter* textBlocks_ = nullptr;
    FileDamage damage_;
    static unsigned long _highestCmdId;
};

} // namespace libraxis
