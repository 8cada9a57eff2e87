#pragma once
// The files a run leaves in the temporary directory: copies extracted from
// package archives to be shown, and the hand-over files of the PDF viewer's
// plug-in. Both lists are deleted when the run ends (deleteAll), after the
// viewers of the copies have ended. Used from the interface thread only.

#include "library/DBRecord.h"
#include "port/UserInterface.h"
#include "common/Constants.h"

#include <string>
#include <vector>

namespace libraxis {

struct FavoriteBookRecord;

class TemporaryFiles {
public:
    // Each path is kept once, in the order first added.
    void addExtractedCopy(const std::string& path);
    void addPlugInFile(const std::string& path);
    const std::vector<std::string>& extractedCopies() const { return extracted_; }
    const std::vector<std::string>& plugInFiles() const { return plugIn_; }
    // Removes the files of both lists and empties them.
    void deleteAll();

private:
    std::vector<std::string> extracted_;
    std::vector<std::string> plugIn_;
};

// The PDF plug-in hand-over files, written only in the modes from distributor
// on. The book file (name.sid) holds the bookshelf and entry numbers, the
// bookshelf's name and the book's file name; the page file (name.pg) the
// favorite's page. Only the last component of the book's file name is used, so
// a stored name never places a file outside the temporary directory; a book
// without ".pdf" in its name gets neither file.
void WriteTempFileForPlugIn(const BookRecord& book, Mode mode, TemporaryFiles& files, UserInterface& ui);
void WriteTempPageFileForPlugIn(const BookRecord& book, const FavoriteBookRecord& favorite, Mode mode,
                                TemporaryFiles& files, UserInterface& ui);

} // namespace libraxis
