#pragma once
// The library: every bookshelf (deleted ones included), the categories, the
// active bookshelf and the active category; read from and written to the
// library section of the settings file (everything after "[Categories]").
//
// Library section: the category lines, then for each bookshelf
//   [name:description]
//   data file
//   bitmap
//   number<TAB>active|deleted
//   its container lines (tagged "D"/"A" from settings version 8; untagged
//   directory lines before)
//   an empty line

#include "common/TextId.h"
#include "common/ErrorCodes.h"
#include "common/FileDamage.h"
#include "common/Macros.h"
#include "common/OwnedList.h"
#include "text/TextScanner.h"
#include "library/BookshelfRecord.h"
#include "library/CategoryRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace libraxis {

class BookshelfManager {
public:
    // What the index allocators return when there is no bookshelf.
    static constexpr int noBookshelfIndex = 32000;

    BookshelfManager() = default;
    ~BookshelfManager();
    BookshelfManager(const BookshelfManager&) = delete;
    BookshelfManager& operator=(const BookshelfManager&) = delete;

    // The paths behind the path macros, handed to every bookshelf.
    void setMacroPaths(const MacroPaths* paths);

    // Reads the library section. A line that cannot be read ends the
    // reading; sectionDamage() then tells which (a line of `in`'s text).
    ErrorCodes readConfigFile(TextScanner& in, int version, int = 0);
    const FileDamage& sectionDamage() const { return sectionDamage_; }
    ErrorCodes writeConfigFile(std::string& out, int version) const;
    int needToSave() const;
    // Saves every loaded bookshelf with changes. A damaged one is not saved
    // (the others still are); the result is the first error, and `failure`
    // receives its message (for a damaged bookshelf its file and line).
    ErrorCodes saveAllShelves(std::string* failure = nullptr);

    // Bookshelves, owned by the library, deleted ones included, in settings
    // file order. A pointer to a bookshelf stays valid until deleteBookshelf.
    auto shelves() const { return refsOf(shelves_); }
    auto shelves() { return refsOf(shelves_); }
    bool holdsBookshelf(const BookshelfRecord* shelf) const { return positionOf(shelves_, shelf) != shelves_.size(); }
    // Appends the bookshelf, or puts it before the one with that number (at
    // the end when there is none); 1, or 0 for null.
    int addBookshelf(std::unique_ptr<BookshelfRecord> shelf);
    int addBookshelf(std::unique_ptr<BookshelfRecord> shelf, unsigned number);
    // Destroys the bookshelf; it stops being the active one first. A bookshelf
    // the library does not hold is left alone.
    void deleteBookshelf(BookshelfRecord* shelf);
    unsigned getNextBookshelfNumber() { return ++_highestBookshelfNumber; }
    BookshelfRecord* findBookshelf(unsigned number) const;
    BookshelfRecord* findBookshelf(std::string_view name) const;
    unsigned getTotalBookshelfCount() const { return static_cast<unsigned>(shelves_.size()); }
    unsigned getActiveBookshelfCount() const;
    int setActiveBookshelf(BookshelfRecord* shelf);
    BookshelfRecord* getActiveBookshelf() const { return activeBookshelf; }
    unsigned getActiveSystem() const { return activeBookshelf ? activeBookshelf->bookshelfNumber : 0; }
    std::string getSystem() const { return activeBookshelf ? activeBookshelf->systemName : std::string(); }
    std::string getDataFileName() const { return activeBookshelf ? activeBookshelf->dataFileName : std::string(); }

    // Containers.
    FileContainerRecord* getContainer(BookshelfRecord* shelf, int index) const;
    FileContainerRecord* getContainer(int index) const { return getContainer(activeBookshelf, index); }
    int findDirectoryId(BookshelfRecord* shelf, std::string_view path) const;
    int findArchiveId(BookshelfRecord* shelf, std::string_view path) const;
    int findContainerId(BookshelfRecord* shelf, std::string_view path) const;
    int addContainerRecord(BookshelfRecord* shelf, std::unique_ptr<FileContainerRecord> record, int internal);
    int getNextInternalDirIndex(BookshelfRecord* shelf);
    int getNextUserDirIndex(BookshelfRecord* shelf);
    int getNextCopyDirIndex(BookshelfRecord* shelf);
    int getNextInternalDirIndex() { return getNextInternalDirIndex(activeBookshelf); }
    int getNextUserDirIndex() { return getNextUserDirIndex(activeBookshelf); }
    int getNextCopyDirIndex() { return getNextCopyDirIndex(activeBookshelf); }

    // Categories, owned by the library, in settings file order.
    auto categories() const { return refsOf(categories_); }
    // Puts the category before `before` (at the end when the library does not hold it).
    CategoryRecord* addCategory(std::unique_ptr<CategoryRecord> category, const CategoryRecord* before = nullptr);
    void deleteCategory(const CategoryRecord* category) { takeOut(categories_, category); }
    CategoryRecord* findCategory(unsigned id) const;
    int setActiveCategoryID(unsigned id);
    // The category at the active position; null while there are no categories.
    CategoryRecord* getActiveCategory() const
    {
        return activeCategoryPosition < categories_.size() ? categories_[activeCategoryPosition].get() : nullptr;
    }
    unsigned getActiveCategoryID() const;
    std::string getActiveCategoryName() const;

    static unsigned highestBookshelfNumber() { return _highestBookshelfNumber; }
    static void resetHighestBookshelfNumber() { _highestBookshelfNumber = 0; }
    // Every bookshelf that joins the library raises the highest number, so
    // getNextBookshelfNumber never hands out a number in use.
    static void raiseHighestBookshelfNumber(unsigned number)
    {
        if (number > _highestBookshelfNumber)
            _highestBookshelfNumber = number;
    }

    std::uint32_t activeCategoryPosition = 0;
    BookshelfRecord* activeBookshelf = nullptr;

private:
    std::unique_ptr<BookshelfRecord> readBookshelf(TextScanner& in, int version);
    void readContainers(TextScanner& in, int version, BookshelfRecord& shelf);
    // Where the line being read starts and what it is, for the damage report.
    void readingLine(const TextScanner& in, TextId what);
    void noteDamage(const TextScanner& in);
    void writeBookshelf(std::string& out, const BookshelfRecord& shelf, int version) const;
    template <typename Match>
    int findContainer(BookshelfRecord* shelf, std::string_view path, Match match) const;

    OwnedList<BookshelfRecord> shelves_;
    OwnedList<CategoryRecord> categories_;
    const MacroPaths* macroPaths_ = nullptr;
    FileDamage sectionDamage_;
    std::size_t readingLineStart_ = 0;
    TextId readingWhat_ = TextId::None;
    static unsigned _highestBookshelfNumber;
};

} // namespace libraxis
