/*
 * Keeps the list of favorites in memory and converts it to and from the text of its file. Read
 * loads the file and hands it to readText, which empties the list and then adds record by record;
 * Write sends the output of toText to disk. Both remember the path only on success, and Save and
 * Delete write to that remembered path. The changed flag is raised by every change to the list
 * made here and lowered once a write succeeds.
 */
#include "viewing/Favorites.h"

#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/TextScanner.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cstdlib>
#include <limits>

namespace libraxis {
namespace {

// Must equal PageMarkInfoStruct::maxNameLength: a favorite finds its page mark by name, and names
// cut at different lengths would no longer match.
constexpr std::size_t maxNameLength = 63;

// Replaces each separator by one blank, so the length stays the same: "A|B" becomes "A B". Without
// this a bar in a name would shift all later fields of the line when it is read back.
std::string clean(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == '|' || c == '\n' || c == '\r')
            c = ' ';
    return result;
}

// As atoi reads a number (leading blanks, a sign, the leading digits,
// anything else gives 0), kept in an unsigned field the way the number's low
// 32 bits are, so every number written reads back as it was.
std::uint32_t atoiField(const std::string& field)
{
    std::size_t i = 0;
    while (i < field.size() && isSpace(static_cast<unsigned char>(field[i])))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(field[i] - '0'), limit);
    // The negation is done in unsigned arithmetic, where it wraps by definition: "-1" gives
    // 4294967295, the same as reading "4294967295". An empty field gives 0.
    return static_cast<std::uint32_t>(negative ? 0 - value : value);
}

// Falls back to the path as given when the conversion yields nothing.
std::string nativeOf(const std::string& path)
{
    const std::string native = platform::toNativePath(path);
    return native.empty() ? path : native;
}

} // namespace

std::string favoriteName(std::string_view name)
{
    std::string result = clean(name);
    if (result.size() > maxNameLength)
        result.resize(maxNameLength);
    return result;
}

// A null record gives four empty columns. The page is widened to 64 bits before 1 is added, so
// page 4294967295 shows as 4294967296 instead of wrapping to 0.
FavoriteBookObj::FavoriteBookObj(FavoriteBookRecord* record)
    : Name(record ? record->name : std::string()), Shelf(record ? record->bookshelfName : std::string()),
      Book(record ? record->bookTitle : std::string()),
      Page(record && record->page != 0 ? std::to_string(std::uint64_t{record->page} + 1) : std::string()),
      favorite(record)
{
}

void FavoritesFileManager::deleteAll()
{
    destroyAll(favorites_);
    changed_ = true;
}

FavoriteBookRecord* FavoritesFileManager::add(std::unique_ptr<FavoriteBookRecord> favorite)
{
    if (favorite == nullptr)
        return nullptr;
    changed_ = true;
    return favorites_.emplace_back(std::move(favorite)).get();
}

ErrorCodes FavoritesFileManager::readText(std::string_view text)
{
    // The old list goes before anything is checked, so a wrong signature or version leaves it
    // empty, and every pointer to an earlier favorite is dead from here on.
    deleteAll();
    TextScanner in(text);
    std::string word;
    in.readWord(word, 255);
    for (char& c : word)
        c = toLowerAscii(c);
    if (word != signature)
        return FavSignatureError;
    std::int64_t version = 0;
    // The cast makes a negative version a huge number, so it is refused like one that is too new.
    if (in.readNumber(version) && static_cast<std::uint64_t>(version) > supportedVersion)
        return FavVersionError;
    in.ignore(255, '\n');
    if (in.peek() == '[')
        in.get();
    if (in.peek() != -1) {
        std::string section;
        // Only the start of the section name is compared, without regard to case. A file that ends
        // before this point skips the test and gives an empty list.
        in.readField(section, ']', 259);
        if (!in.failed() && !istartsWith(section, sectionName))
            return FavReadError;
    }
    while (in.good()) {
        const int c = in.peek();
        if (c == -1)
            break;
        // Skips line breaks left between favorites and the empty line at the end, which would
        // otherwise be taken for the start of a record.
        if (isSpace(c)) {
            in.get();
            continue;
        }
        std::string fields[6];
        bool cutOff = false;
        for (std::string& field : fields) {
            // Catches text that ends between two fields; the atEof test below catches text that
            // ends inside one.
            if (in.peek() == -1) {
                cutOff = true;
                break;
            }
            in.readField(field, '|', 259);
            if (in.failed())
                break;
            if (in.atEof()) {
                cutOff = true;
                break;
            }
        }
        if (cutOff || in.failed())
            break; // a line cut off by the end of the file is dropped
        // Drops what follows the sixth bar, so that the next record starts on its own line.
        in.ignore(260, '\n');
        auto favorite = std::make_unique<FavoriteBookRecord>();
        favorite->bookshelfNumber = atoiField(fields[0]);
        favorite->entryNumber = atoiField(fields[1]);
        favorite->page = atoiField(fields[2]);
        favorite->name = std::move(fields[3]);
        favorite->bookshelfName = std::move(fields[4]);
        favorite->bookTitle = std::move(fields[5]);
        add(std::move(favorite));
    }
    return in.failed() ? FavReadError : NoError;
}

ErrorCodes FavoritesFileManager::Read(const std::string& path)
{
    const std::string native = nativeOf(path);
    if (!exists(native))
        return FileNotFound;
    std::string text;
    // Unlike a missing file, one that exists but cannot be loaded empties the list.
    if (platform::readWholeFile(native, text, fileSizeLimit::favorites) != 0) {
        deleteAll();
        return FavReadError;
    }
    const ErrorCodes result = readText(text);
    // The name is set only after a full read. FavoritesCommands takes an empty file name to mean
    // that no file has been read, and Write refuses an empty path.
    if (result == NoError)
        fileName_ = path;
    return result;
}

std::string FavoritesFileManager::toText() const
{
    std::string out = std::string(signature) + "\t" + std::to_string(supportedVersion) + "\n[" + std::string(sectionName)
                      + "]\n";
    for (const auto& f : favorites_) {
        // Shelf 3, entry 17, page 4 gives "3|17|4|Intro|Main|Guide|". The page is stored counted
        // from 0, not as the column shows it.
        out += std::to_string(f->bookshelfNumber) + "|" + std::to_string(f->entryNumber) + "|"
               + std::to_string(f->page) + "|" + clean(f->name) + "|" + clean(f->bookshelfName) + "|"
               + clean(f->bookTitle) + "|\n";
    }
    out += "\n";
    return out;
}

ErrorCodes FavoritesFileManager::Write(const std::string& path)
{
    if (path.empty() || platform::fileSystem().writeFileAtomically(nativeOf(path), toText()) != 0)
        return FavWriteError;
    fileName_ = path;
    setChanged(false);
    return NoError;
}

void FavoritesFileManager::Delete(FavoriteBookRecord* favorite)
{
    if (!favorite)
        return;
    // Set before the write, because a successful Write clears it; after a failed one the flag
    // stays up. The record is destroyed by takeOut, so the caller's pointer must not be used
    // afterwards.
    changed_ = true;
    takeOut(favorites_, favorite);
    Write(fileName_);
}

} // namespace libraxis
