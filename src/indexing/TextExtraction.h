#pragma once
// The text of a book for the index, read by the text reader (lxstext) in a
// process of its own under a memory bound, a processor-time bound and a
// wall-clock limit. PDF and HTML parsers take untrusted files: a PDF that
// nests graphics states without end, or a huge page of HTML, exhausts the
// reader and not the index, which reports the book and goes on. The text
// comes back through a pipe in pieces, so the index never holds a whole page.

#include "indexing/DocumentText.h"

#include <QStringView>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace libraxis {

// The bounds of reading one book. Each is a setting of the environment of
// the program that indexes (a whole number; 0 turns the bound off; anything
// else that is not a number leaves the default).
struct IndexingLimits {
    // LIBRAXIS_INDEX_MEMORY_MB: the text reader's memory, in MiB.
    std::size_t memoryMiB = 512;
    // LIBRAXIS_INDEX_SECONDS: the time one book may take to read, in seconds
    // (wall clock, and the reader's processor time).
    unsigned seconds = 120;
    // LIBRAXIS_INDEX_WORDS: the places one book may leave.
    std::size_t words = 4'000'000;
    // LIBRAXIS_INDEX_NEW_WORDS: the words one book may add to the index's
    // vocabulary, which the index keeps in memory.
    std::size_t newWords = 500'000;

    static IndexingLimits fromEnvironment();
};

enum class ExtractionResult {
    complete,
    cancelled,
    unreadable, // the document cannot be read, or the reader over a limit: the reason says which
    stopped,    // the receiver of the pieces asked to stop
};

// Called with each piece of each page in order; a page number that differs
// from the last one starts a new page (every page has at least one piece,
// maybe empty). Returning false stops the reading.
using TextPieces = std::function<bool(int page, QStringView piece)>;

// Reads the document through the text reader. Stops between pieces once
// `cancel` is set.
ExtractionResult extractDocumentText(const DocumentTextRequest& request, const IndexingLimits& limits,
                                     const TextPieces& pieces, std::string& reason);

// Where the text reader is: in the program's plug-in directory once
// installed, else where the build tree made it.
std::string textReaderPath();

} // namespace libraxis
