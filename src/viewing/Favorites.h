#pragma once
// Favorites: named shortcuts to books, kept in the favorites file.
//
// File: "favoritesfile", a tab and the version (1); "[Favorites]"; one line
// per favorite "shelf|entry|page|name|shelf name|book title|"; an empty line.
// Readers accept LF and CRLF; the signature is compared in lower case and a
// version up to 1 is read. A favorite line whose six fields all end with "|"
// is kept, also without a final line break; a line cut off inside a field is
// dropped.
//
// Names: the file cannot hold "|" or a line break in a field, and a page
// mark's name holds at most 63 characters. Names given to favorites are
// therefore cleaned (favoriteName): "|", carriage returns and line feeds
// become blanks and the name is cut to 63 characters, so a favorite always
// reads back as it was written and keeps matching its page mark. The writer
// cleans the shown texts (bookshelf name, book title) the same way, without
// cutting them.

#include "common/ErrorCodes.h"
#include "common/OwnedList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

struct FavoriteBookRecord {
    std::uint32_t bookshelfNumber = 0;
    std::uint32_t entryNumber = 0;
    std::uint32_t page = 0; // counted from 0; 0 also means no page
    std::string name;
    std::string bookshelfName;
    std::string bookTitle;
};

// The name as a favorite can hold it (see above).
std::string favoriteName(std::string_view name);

// The columns of a favorite in the favorites windows: Name, Shelf, Book, and
// Page (the page plus 1, or empty for page 0).
struct FavoriteBookObj {
    std::string Name;
    std::string Shelf;
    std::string Book;
    std::string Page;
    FavoriteBookRecord* favorite = nullptr;

    explicit FavoriteBookObj(FavoriteBookRecord* record);
};

// The favorites in file order; the manager owns them. Rows and menus that show them keep pointers only until
// the next Read, add or Delete.
class FavoritesFileManager {
public:
    static constexpr std::uint32_t supportedVersion = 1;
    static constexpr std::string_view signature = "favoritesfile";
    static constexpr std::string_view sectionName = "Favorites";

    // Replaces the list by the file's favorites: 0, or 10003 (no file, list
    // unchanged), 800 (signature), 803 (newer version), 801 (damaged; the
    // favorites read before the fault stay). On 0 the path becomes the file name.
    ErrorCodes Read(const std::string& path);
    // Writes the whole list, replacing the file atomically: 0, or 802 with the
    // previous file left whole. On 0 the path becomes the file name.
    ErrorCodes Write(const std::string& path);
    ErrorCodes Save() { return Write(fileName_); }
    void SetFileName(const std::string& path) { fileName_ = path; }
    const std::string& fileName() const { return fileName_; }
    // Removes and destroys the favorite (nothing for null), then writes the file.
    void Delete(FavoriteBookRecord* favorite);
    // Appends a favorite (nothing for null) and answers where it now lives.
    FavoriteBookRecord* add(std::unique_ptr<FavoriteBookRecord> favorite);

    auto all() const { return refsOf(favorites_); }
    auto all() { return refsOf(favorites_); }
    std::size_t count() const { return favorites_.size(); }
    bool contains(const FavoriteBookRecord* favorite) const
    {
        return positionOf(favorites_, favorite) != favorites_.size();
    }
    // Whether the list changed since it was last written: set by every read, addition and removal (also of a
    // favorite the list does not hold), cleared by a successful Write.
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }
    // Destroys every favorite; a change.
    void deleteAll();

    // Read and Write on text in memory.
    ErrorCodes readText(std::string_view text);
    std::string toText() const;

private:
    OwnedList<FavoriteBookRecord> favorites_;
    bool changed_ = false;
    std::string fileName_;
};

} // namespace libraxis
