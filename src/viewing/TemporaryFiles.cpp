/*
 * Remembers which temporary files have to go at the end of a run, and writes the small text files
 * for the PDF plug-in. Both writers check the mode, derive the file's name from the book's name
 * and register the path once the write has succeeded. deleteAll then removes the registered paths
 * and nothing else.
 */
#include "viewing/TemporaryFiles.h"

#include "common/Macros.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "viewing/Favorites.h"

#include <algorithm>
#include <cstdio>

namespace libraxis {
namespace {

void addOnce(std::vector<std::string>& list, const std::string& path)
{
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

// Compares positions in the Mode enumeration, so the order of its values decides which modes write
// the files.
bool writesPlugInFiles(Mode mode)
{
    return static_cast<int>(mode) >= static_cast<int>(Mode::distributor);
}

// temporary directory + the book's file name with ".pdf" replaced by `extension`;
// empty (after the message) when there is no temporary directory.
std::string plugInFileName(const BookRecord& book, const char* extension, UserInterface& ui)
{
    const std::string directory = platform::temporaryDirectory();
    if (directory.empty()) {
        messageBox(ui, "Unable to get temporary path", MessageStyle::warning());
        return std::string();
    }
    // "books/guide.pdf" with ".sid" gives "guide.sid" in the temporary directory. An empty result
    // tells the caller to write nothing.
    const std::size_t separator = book.fileName.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? book.fileName : book.fileName.substr(separator + 1);
    if (name.find(".pdf") == std::string::npos)
        return std::string();
    return directory + replace(name, ".pdf", extension);
}

void writePlugInFile(const std::string& path, const std::string& text, TemporaryFiles& files)
{
    // Registered only after success, so deleteAll does not remove a file that this run failed to
    // write.
    if (platform::fileSystem().writeFileAtomically(path, text) == 0)
        files.addPlugInFile(path);
}

} // namespace

void TemporaryFiles::addExtractedCopy(const std::string& path)
{
    addOnce(extracted_, path);
}

void TemporaryFiles::addPlugInFile(const std::string& path)
{
    addOnce(plugIn_, path);
}

void TemporaryFiles::deleteAll()
{
    // The result of remove is ignored: a path whose file is already gone is simply passed over.
    for (const auto* list : {&extracted_, &plugIn_})
        for (const std::string& path : *list)
            std::remove(path.c_str());
    extracted_.clear();
    plugIn_.clear();
}

void WriteTempFileForPlugIn(const BookRecord& book, Mode mode, TemporaryFiles& files, UserInterface& ui)
{
    if (!writesPlugInFiles(mode))
        return;
    const std::string path = plugInFileName(book, ".sid", ui);
    if (path.empty())
        return;
    // Without a bookshelf the number is 0 and the name line is empty, so the text keeps its three
    // lines.
    const BookshelfRecord* shelf = book.bookshelf;
    const std::string text = std::to_string(shelf ? shelf->bookshelfNumber : 0) + "\t"
                             + std::to_string(book.entryNumber) + "\n" + (shelf ? shelf->systemName : std::string())
                             + "\n" + book.fileName + "\n";
    writePlugInFile(path, text, files);
}

void WriteTempPageFileForPlugIn(const BookRecord& book, const FavoriteBookRecord& favorite, Mode mode,
                                TemporaryFiles& files, UserInterface& ui)
{
    // Page 0 means that the favorite has no page to hand over.
    if (!writesPlugInFiles(mode) || favorite.page == 0)
        return;
    const std::string path = plugInFileName(book, ".pg", ui);
    if (!path.empty())
        writePlugInFile(path, std::to_string(favorite.page) + "\n", files);
}

} // namespace libraxis
