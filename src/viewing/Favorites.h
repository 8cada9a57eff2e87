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
#include "common/PtrList.h"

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

class FavoritesFileManager : public PtrList<FavoriteBookRecord> {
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

    // Read and Write on text in memory.
    ErrorCodes readText(std::string_view text);
    std::string toText() const;

private:
    std::string fileName_;
};

} // namespace libraxis
