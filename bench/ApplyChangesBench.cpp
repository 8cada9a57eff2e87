// Applying a change file: 10,000 commands that add and replace books in a
// bookshelf of 10,000 and of 100,000 entries, as a release run with its
// checkpoints (a save of the bookshelf, the settings file and the identity
// file as one step, at gaps that grow with the bytes a checkpoint writes).
// The figure to watch is the time per command and how it grows with the
// bookshelf: BM_ApplyChangeFileRatio runs both sizes and reports the ratio.
//
// Search Add Entry: a data file of 100,000 occurrences of 20,000 strings put
// into the embedded search database, with a commit after each change.

#include "app/Application.h"
#include "app/NonInteractiveUserInterface.h"
#include "changes/ChangeFileRun.h"
#include "changes/CommandProcessor.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "search/SearchDataSource.h"

#include "Cost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace libraxis;

constexpr int commandCount = 10000;

// An installation in a temporary directory with one bookshelf of `entries` books.
std::string makeInstallation(int entries)
{
    char pattern[] = "/tmp/libraxis-apply-bench-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home + "/bin");
    std::filesystem::create_directories(home + "/data");
    std::ostringstream null;
    NonInteractiveUserInterface ui(null);
    Application app(ui);
    app.paths().setAppBasePath(home);
    auto* shelf = new BookshelfRecord;
    shelf->systemName = "Manuals";
    shelf->dataFileName = "$+HOME.\\data\\manuals.lbs";
    shelf->bookshelfNumber = 1;
    shelf->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, "$+HOME.\\books\\")));
    app.library().addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
    for (int i = 1; i <= entries; ++i) {
        auto* book = new BookRecord(shelf);
        book->entryNumber = i;
        book->fileName = "book" + std::to_string(i) + ".inf";
        book->title = "Book number " + std::to_string(i);
        book->description = "A book of the benchmark library";
        book->containerIndex = 1;
        shelf->addRecord(std::unique_ptr<DBRecord>(book));
    }
    shelf->highestEntryNumber = entries;
    shelf->save();
    app.saveIniFile();
    app.vid().write(app.getVidFileName());
    return home;
}

// Four adds of new books, then a replacement of a book spread over the shelf.
void makeChanges(ChangeInfoMgr& changes, int entries)
{
    for (int i = 0; i < commandCount; ++i) {
        const std::string id = "C" + std::to_string(i);
        if (i % 5 == 4) {
            auto cmd = std::make_unique<ReplaceBookCmd>();
            const int target = 1 + (i * 7919) % entries;
            cmd->bookshelf = "Manuals";
            cmd->changeID = id;
            cmd->entryToReplace = std::to_string(target);
            cmd->entryNumber = cmd->entryToReplace;
            cmd->fileName = "book" + std::to_string(target) + "-2.inf";
            cmd->title = "Book number " + std::to_string(target) + ", second edition";
            cmd->directory = "$+HOME.\\books\\";
            changes.addCommand(std::move(cmd));
        } else {
            auto cmd = std::make_unique<AddBookCmd>();
            cmd->bookshelf = "Manuals";
            cmd->changeID = id;
            cmd->fileName = "new" + std::to_string(i) + ".inf";
            cmd->title = "New book " + std::to_string(i);
            cmd->directory = "$+HOME.\\books\\";
            cmd->entryNumber = "-1";
            changes.addCommand(std::move(cmd));
        }
    }
}

using bench::Cost;

// The application of the installation at `home`, its settings read, in user mode.
std::unique_ptr<Application> openInstallation(const std::string& home, UserInterface& ui)
{
    auto app = std::make_unique<Application>(ui);
    app->paths().setAppBasePath(home);
    Mode mode = Mode::user;
    app->loadIniFile(mode);
    return app;
}

// Applies the change file to a new installation with a bookshelf of
// `entries` books; only the run itself is timed. False when it did not apply
// every command.
bool applyChangeFile(int entries, Cost& times)
{
    const std::string home = makeInstallation(entries);
    ChangeInfoMgr changes;
    makeChanges(changes, entries);
    std::ostringstream messages;
    NonInteractiveUserInterface ui(messages);
    auto app = openInstallation(home, ui);
    app->vid().read(app->getVidFileName());
    app->access().setProcessingMode(AccessControl::ReleaseProcessing);
    CommandProcessor processor(app->changeContext());
    ChangeFileRun run(processor);
    ChangeRunCounters counters;
    std::ostringstream log;

    int result = 0;
    times = bench::costOf([&] { result = run.processPackage(changes, "bench.lif", app->vid(), counters, log, 1); });

    app.reset();
    std::filesystem::remove_all(home);
    return result == 1 && counters.appliedCount == commandCount;
}

void BM_ApplyChangeFile(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Cost times;
        if (!applyChangeFile(entries, times))
            state.SkipWithError("the run did not apply every command");
        state.SetIterationTime(times.wall);
    }
    state.SetItemsProcessed(state.iterations() * commandCount);
    state.counters["per_command"] = benchmark::Counter(
        static_cast<double>(state.iterations() * commandCount), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyChangeFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Both bookshelf sizes in one run, side by side: the cost per command into
// the large bookshelf as a multiple of that into the small one (the goal is
// at most 1.5). CPU time is the steadier figure on a loaded machine.
void BM_ApplyChangeFileRatio(benchmark::State& state)
{
    constexpr int small = 10000;
    constexpr int large = 100000;
    Cost smallTotal, largeTotal;
    for (auto _ : state) {
        Cost smallRun, largeRun;
        if (!applyChangeFile(small, smallRun) || !applyChangeFile(large, largeRun))
            state.SkipWithError("the run did not apply every command");
        smallTotal += smallRun;
        largeTotal += largeRun;
        state.SetIterationTime(smallRun.wall + largeRun.wall);
    }
    const double runs = static_cast<double>(state.iterations()) * commandCount;
    state.counters["small_cpu_us_per_command"] = smallTotal.cpu / runs * 1e6;
    state.counters["large_cpu_us_per_command"] = largeTotal.cpu / runs * 1e6;
    state.counters["small_wall_us_per_command"] = smallTotal.wall / runs * 1e6;
    state.counters["large_wall_us_per_command"] = largeTotal.wall / runs * 1e6;
    state.counters["cpu_ratio"] = smallTotal.cpu > 0 ? largeTotal.cpu / smallTotal.cpu : 0;
    state.counters["wall_ratio"] = smallTotal.wall > 0 ? largeTotal.wall / smallTotal.wall : 0;
}
BENCHMARK(BM_ApplyChangeFileRatio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_SearchAddEntry(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string home = makeInstallation(10);
        {
            std::ofstream data(home + "/data/entries.dat");
            for (int i = 0; i < records; ++i)
                data << i << ' ' << i * 10 << " 5 " << i % 20000 << " |string" << i % 20000 << "|\n";
        }
        // No ODBC data source: the embedded database in the installation's data directory.
        ::setenv("ODBCINI", (home + "/none.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", home.c_str(), 1);
        std::ostringstream messages;
        NonInteractiveUserInterface ui(messages);
        auto app = openInstallation(home, ui);
        CommandProcessor processor(app->changeContext());
        SearchAddEntryCmd cmd;
        cmd.bookshelf = "Manuals";
        cmd.bookEntryNumber = 1;
        cmd.dataFilePath = "$+HOME.\\data\\entries.dat";
        std::string message;
        state.ResumeTiming();

        const int result = processor.processCommand(&cmd, message);

        state.PauseTiming();
        if (result != 1)
            state.SkipWithError(message.c_str());
        app.reset();
        std::filesystem::remove_all(home);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_SearchAddEntry)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
