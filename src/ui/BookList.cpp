/*
 * Decides which records belong to each of three lists and gathers them from the library's
 * bookshelves. The selection functions look at one record at a time; collectBooks walks the
 * active, named bookshelves, loads them when needed and asks whichever selection it was given. The
 * result holds pointers to the library's own records, not copies, so it is usable only while those
 * records stay in place.
 */
#include "ui/BookList.h"

#include "library/BookshelfManager.h"
#include "library/DBRecord.h"

#include <algorithm>
#include <limits>

namespace libraxis {

namespace {

bool isVisible(const DBRecord& entry, LevelFilter filter)
{
    return !entry.isDeleted() && filter.matches(entry.securityLevel);
}

// Folds only A to Z, whatever the locale: "Java 2" becomes "java 2", while bytes outside ASCII
// stay as they are and match only in the same case.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool matches(const std::string& text, const std::string& pattern, bool caseSensitive)
{
    return caseSensitive ? matchesPattern(text, pattern, 1) : matchesPattern(lowered(text), lowered(pattern), 1);
}

} // namespace

bool ShowActiveBooksFunc(const DBRecord& entry, LevelFilter filter)
{
    return entry.recordType == DBRecord::book && isVisible(entry, filter);
}

bool ShowMaintainFunc(const DBRecord& entry) { return !entry.isDeleted() && entry.maintain != 0; }

bool MatchStringFunc(const DBRecord& entry, const FindBookFields& options, LevelFilter filter)
{
    if (!isVisible(entry, filter))
        return false;
    // The added stars let the text stand anywhere in a field: "net" becomes "*net*".
    const std::string pattern = "*" + options.text + "*";
    const bool caseSensitive = options.caseSensitive;
    if (options.title && matches(entry.title, pattern, caseSensitive))
        return true;
    if (options.description && matches(entry.description, pattern, caseSensitive))
        return true;
    // Must come before the cast below: only a book record may be read as a BookRecord.
    if (entry.recordType != DBRecord::book)
        return false;
    const auto& book = static_cast<const BookRecord&>(entry);
    return (options.revision && matches(book.revision, pattern, caseSensitive)) ||
           (options.pubNumber && matches(book.pubNumber, pattern, caseSensitive));
}

CollectedBooks collectBooks(BookshelfManager& library, const BookSelection& select, UserInterface& ui)
{
    CollectedBooks collected;
    // May be null, so each use below is guarded; without a window nothing can be cancelled.
    std::unique_ptr<ProgressWindow> progress = ui.openProgress("Status");
    for (BookshelfRecord& shelf : library.shelves()) {
        if (!shelf.active || shelf.systemName.empty())
            continue;
        if (progress) {
            progress->setStatusLine("Bookshelf: " + shelf.systemName);
            progress->processEvents();
        }
        if (!shelf.loaded)
            (void)shelf.load(); // a damaged file gives what could be read of it
        // The bar moves in steps of many entries: a bookshelf of tens of
        // thousands fills without a repaint per entry.
        constexpr std::size_t entriesPerStep = 64;
        // The count is capped before it is narrowed: 70000 entries would otherwise wrap round to
        // 4464.
        if (progress) {
            progress->setRange(0, static_cast<unsigned short>(std::min<std::size_t>(
                                      shelf.entryCount(), std::numeric_limits<unsigned short>::max())));
            progress->setStep(static_cast<unsigned short>(entriesPerStep));
        }
        std::size_t done = 0;
        for (DBRecord& entry : shelf.allRecords()) {
            if (select(entry))
                collected.entries.push_back(&entry);
            if (progress && ++done % entriesPerStep == 0) {
                progress->step();
                progress->processEvents();
                if (progress->cancelled()) {
                    collected.cancelled = true;
                    return collected;
                }
            }
        }
        // With 130 entries the loop steps at 64 and 128, and this step covers the last two. It
        // also gives a bookshelf of fewer than 64 entries its one check for Cancel.
        if (progress) {
            progress->step(); // the rest of the bookshelf
            progress->processEvents();
            if (progress->cancelled()) {
                collected.cancelled = true;
                return collected;
            }
        }
    }
    return collected;
}

} // namespace libraxis
