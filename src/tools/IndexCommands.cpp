// lxstool index [--shelf NAME]: reads the text of the library's books into
// the search database's full-text index. Prints one line of counts at the
// end; books that could not be read go to standard error, and so does the
// progress when standard error is a terminal. Ctrl+C stops the run between
// two pages; what was indexed until then stays.

#include "indexing/LibraryIndexer.h"
#include "tools/Commands.h"
#include "tools/Installation.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace libraxis::tools {
namespace {

// Shared between the signal handler, which sets it, and the indexing run, which gets its address
// as request.cancel.
std::atomic<bool> stopRequested{false};
// A handler may interrupt the very thread that is using the flag; an atomic built on a lock could
// then deadlock.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void requestStop(int)
{
    // Relaxed order is enough because the flag stands alone and publishes no other data.
    stopRequested.store(true, std::memory_order_relaxed);
}

// SIGINT and SIGTERM ask the run to stop while it lives; the earlier handlers come back after.
class StopOnSignals {
public:
    StopOnSignals()
    {
        // Cleared before the handlers are installed. The other way round, a signal arriving in
        // between would be wiped out and the run would go on.
        stopRequested = false;
        // The braces zero sa_flags, so SA_RESTART is not set and a blocking system call may return
        // early with EINTR when a signal arrives.
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopOnSignals()
    {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    // A copy would put the earlier handlers back a second time, possibly while the original still
    // needs its own.
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// Only supplies the text for usageError; its run member is empty and must not be called. The
// arguments shown here and in the registration at the end have to be kept alike.
const Command indexUsage{"index", "[--wait SECONDS] [--shelf NAME]", "", nullptr};

int indexCommand(const Args& arguments)
{
    // takeWaitOption removes what it recognises, so it needs a copy that can be changed.
    Args args = arguments;
    std::chrono::seconds wait = defaultLockWait;
    if (!takeWaitOption(args, wait))
        return usageError(indexUsage);
    IndexingRequest request;
    // After the wait option is gone, either nothing is left, which means the whole library, or
    // exactly "--shelf NAME". An empty NAME is refused because an empty request.bookshelf already
    // stands for all bookshelves.
    if (args.size() == 2 && args[0] == "--shelf" && !args[1].empty())
        request.bookshelf = args[1];
    else if (!args.empty())
        return usageError(indexUsage);
    int status = exitOk;
    const auto installation = openInstallationForChange(
        "index", request.bookshelf.empty() ? "index" : "index --shelf " + request.bookshelf, wait, status);
    if (!installation)
        return status;
    Application& app = installation->app;
    if (!request.bookshelf.empty() && !app.library().findBookshelf(request.bookshelf)) {
        std::cerr << "lxstool index: the library has no bookshelf named " << request.bookshelf << '\n';
        return exitFailed;
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // The callback remembers the last book number and writes only when it changes, so repeated
    // calls for the same book do not redraw the line. Carriage return and the erase sequence
    // overwrite the previous title in place, hence only on a terminal.
    if (terminal)
        request.progress = [last = std::size_t{0}](const IndexingProgress& progress) mutable {
            if (progress.book == last)
                return;
            last = progress.book;
            std::cerr << "\r\033[K[" << progress.book << '/' << progress.books << "] " << progress.bookshelf << ": "
                      << progress.title << std::flush;
        };
    request.cancel = &stopRequested;
    // Declared after the installation and therefore destroyed first: the earlier signal handlers
    // are back before the installation and its lock are let go.
    StopOnSignals stopOnSignals;
    IndexingSummary summary;
    try {
        summary = LibraryIndexer(app.library(), app.paths(), app.searchDataSource(), app.changeFileRoots()).run(request);
    } catch (const IDAException& error) {
        // Wipes the progress line so that the error does not start behind a book title.
        if (terminal)
            std::cerr << "\r\033[K";
        std::cerr << errorLine(error) << '\n';
        return exitFailed;
    }
    if (terminal)
        std::cerr << "\r\033[K" << std::flush;
    for (const IndexingProblem& problem : summary.problems) {
        std::cerr << "not read: " << problem.bookshelf;
        if (!problem.title.empty())
            std::cerr << ": " << problem.title;
        if (!problem.file.empty())
            std::cerr << " (" << problem.file << ')';
        std::cerr << ": " << problem.reason << '\n';
    }
    std::cout << summary.indexed << " indexed, " << summary.unchanged << " unchanged, " << summary.removed
              << " removed, " << summary.unsupported << " of other kinds, " << summary.problems.size()
              << " not read, " << summary.places << " places\n";
    // A stopped run still prints its problems and counts first, then reports failure. Books that
    // could not be read do not by themselves change the status from 0.
    if (summary.cancelled) {
        std::cerr << "stopped: the books indexed so far are kept; run lxstool index again to go on\n";
        return exitFailed;
    }
    return exitOk;
}

const CommandRegistration registration{
    {"index", "[--wait SECONDS] [--shelf NAME]", "read the text of the library's PDF, HTML and text books into the search database",
     indexCommand}};

} // namespace
} // namespace libraxis::tools
