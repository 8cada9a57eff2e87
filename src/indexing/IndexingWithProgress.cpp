/*
 * Runs the indexer to its end on the calling thread and keeps a progress window alive meanwhile.
 * The indexer calls back at each book and page; the callback updates the bar, handles window
 * events and turns a press of Cancel into the atomic flag that the indexer polls. The window is
 * closed before a message box opens, on success and on failure alike.
 */
#include "indexing/IndexingWithProgress.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

#include <algorithm>

namespace libraxis {
namespace {

// The message lists this many books that could not be read, then "...".
constexpr std::size_t listedProblems = 10;

std::string filled(TextId id, std::initializer_list<std::pair<const char*, std::string>> values)
{
    std::string text = libraxis::text(id);
    for (const auto& [token, value] : values)
        text = replace(text, token, value);
    return text;
}

std::string problemList(const std::vector<IndexingProblem>& problems)
{
    std::string list;
    for (std::size_t i = 0; i < problems.size() && i < listedProblems; ++i) {
        const IndexingProblem& problem = problems[i];
        list += "\n" + problem.bookshelf + (problem.title.empty() ? "" : ": " + problem.title) + " - " + problem.reason;
    }
    if (problems.size() > listedProblems)
        list += "\n...";
    // Each entry starts with a line break, so the first one is cut off; substr(1) on an empty
    // string would throw.
    return list.empty() ? list : list.substr(1);
}

} // namespace

std::optional<IndexingSummary> indexWithProgress(UserInterface& ui, LibraryIndexer& indexer)
{
    std::unique_ptr<ProgressWindow> progress = ui.openProgress(libraxis::text(TextId::IndexingProgressTitle));
    std::atomic<bool> cancel{false};
    IndexingRequest request;
    request.cancel = &cancel;
    // Books are numbered from 1, so 0 means that none has been shown yet.
    std::size_t shownBook = 0;
    request.progress = [&](const IndexingProgress& state) {
        if (state.book != shownBook) {
            if (shownBook == 0) {
                // The range is an unsigned short. With 3 books the bar steps at books 2 and 3;
                // above 65535 it never steps and only the status line moves.
                progress->setRange(0, static_cast<unsigned short>(std::min<std::size_t>(state.books, 65535)));
                progress->setStep(1);
            }
            // The bar shows the books finished: one more with every new book but the first.
            if (shownBook != 0 && state.books <= 65535)
                progress->step();
            shownBook = state.book;
            progress->setStatusLine(filled(TextId::IndexingProgressLine, {{"%s1", std::to_string(state.book)},
                                                              {"%s2", std::to_string(state.books)},
                                                              {"%s3", state.title}}));
        }
        // Done for page reports too, so that Cancel is noticed in the middle of a long book.
        progress->processEvents();
        if (progress->cancelled())
            cancel = true;
    };
    IndexingSummary summary;
    try {
        summary = indexer.run(request);
    } catch (const IDAException& error) {
        progress.reset();
        messageBox(ui, filled(TextId::IndexingFailed, {{"%s", error.text()}}), MessageStyle::error());
        return std::nullopt;
    }
    progress.reset();
    std::string text = summary.cancelled
                           ? filled(TextId::IndexingStopped, {{"%s1", std::to_string(summary.indexed)}})
                           : filled(TextId::IndexingDone, {{"%s1", std::to_string(summary.indexed)},
                                               {"%s2", std::to_string(summary.unchanged)},
                                               {"%s3", std::to_string(summary.removed)}});
    if (!summary.problems.empty())
        text += filled(TextId::IndexingProblems, {{"%s", problemList(summary.problems)}});
    // A cancelled run also ends here and returns its summary; only an exception gives nothing.
    messageBox(ui, text, summary.problems.empty() ? MessageStyle::information() : MessageStyle::warning());
    return summary;
}

} // namespace libraxis
