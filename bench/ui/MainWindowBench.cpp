// Showing a bookshelf of 100,000 entries in the main window (offscreen
// platform, mode service, which sees every security level): switching to it,
// sorting it by title, changing the documents filter, typing into the quick
// filter and clearing it, and selecting a group of 99 books. Each reports its
// time as a multiple of loading the bookshelf's data file alone, measured in
// the same run (counter "x_load"; the goal is at most 3).

#include "support/ScriptedUserInterface.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "ui/MainFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>

namespace libraxis {
namespace {

constexpr int groupCount = 1000;
constexpr int booksPerGroup = 99; // 100,000 entries: 1,000 groups of 99 books

// An installation of a one-book bookshelf and a 100,000-entry one, made once.
class LargeLibrary {
public:
    LargeLibrary()
    {
        const std::string home = dir_.path().toStdString();
        qputenv("LIBRAXIS_HOME", QByteArray::fromStdString(home));
        qputenv("LIBRAXIS_REGISTRY", QByteArray::fromStdString(home + "/registry"));
        platform::fileSystem().makeDirectory(home + "/bin");
        platform::fileSystem().makeDirectory(home + "/data");
        write(home + "/data/small.lbs", 1, 1);
        write(home + "/data/large.lbs", groupCount, booksPerGroup);
        platform::fileSystem().writeFileAtomically(
            home + "/bin/libraxis.ini",
            "Version 9\n[Categories]\n1\t16\tGuides|Guides|255 0 0|\n2\t128\tService|Service|0 0 255|\n"
            "[Small:Small shelf]\n$+HOME.\\data\\small.lbs\n\n1\tactive\nD\t0\t$+HOME.\\books\\\n\n"
            "[Large:Large shelf]\n$+HOME.\\data\\large.lbs\n\n2\tactive\nD\t0\t$+HOME.\\books\\\n\n");
        largeFile = home + "/data/large.lbs";

        ui.listAnswers.push_back(ListAnswer{{0}, false});
        frame = std::make_unique<MainFrame>(&ui);
        runStartup(frame->application(), *frame, home + "/bin/libraxis", {});
        Application& app = frame->application();
        app.access().passwords().change(Mode::service, "bench");
        ui.passwordAnswers.push_back(std::string("bench"));
        app.access().setMode(Mode::service, ui, app.notifier());
        frame->setInitialBookshelf();
        small = frame->application().library().findBookshelf("Small");
        large = frame->application().library().findBookshelf("Large");
    }

    static void write(const std::string& path, int groups, int books)
    {
        BookshelfRecord shelf;
        int number = 1;
        for (int g = 0; g < groups; ++g) {
            auto* group = new GroupRecord(&shelf);
            group->entryNumber = number++;
            group->title = "Group " + std::to_string(g);
            group->category = 1;
            shelf.addRecord(std::unique_ptr<DBRecord>(group));
            for (int b = 0; b < books; ++b) {
                auto* book = new BookRecord(&shelf);
                book->entryNumber = number++;
                // Titles in the reverse of the file order, half of them in capitals.
                const int key = groups * books - number;
                book->title = std::string(key % 2 ? "Book " : "book ") + std::to_string(key);
                book->fileName = "book" + std::to_string(number) + ".pdf";
                book->description = "Description of book " + std::to_string(number);
                book->category = 1;
                book->securityLevel = b % 10 == 0 ? SecurityLevel::service : SecurityLevel::ga;
                book->parentGroup = group;
                shelf.addRecord(std::unique_ptr<DBRecord>(book));
            }
        }
        std::string text;
        shelf.writeHeader(text);
        shelf.writeAllRecords(text);
        platform::fileSystem().writeFileAtomically(path, text);
    }

    QTemporaryDir dir_;
    ScriptedUserInterface ui;
    std::unique_ptr<MainFrame> frame;
    BookshelfRecord* small = nullptr;
    BookshelfRecord* large = nullptr;
    std::string largeFile;
};

// Made on first use; destroyed in main while the application object still exists.
std::unique_ptr<LargeLibrary> instance;

LargeLibrary& library()
{
    if (!instance)
        instance = std::make_unique<LargeLibrary>();
    return *instance;
}

// The window's work runs on this thread: its CPU time is the measure, as
// steady on a busy machine as on a quiet one (wall-clock time is not).
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
};

// The fastest load of the data file seen in this run, in CPU seconds: the
// benchmarks below are measured against it (the fastest is the strictest).
double fastestLoad = std::numeric_limits<double>::infinity();

double secondsSince(Clock::time_point start) { return Clock::now() - start; }

// Reports the mean CPU time of the timed work per iteration as a multiple of
// the fastest load.
void reportAgainstLoad(benchmark::State& state, double timedSeconds)
{
    if (state.iterations() > 0 && fastestLoad < std::numeric_limits<double>::infinity())
        state.counters["x_load"] = timedSeconds / double(state.iterations()) / fastestLoad;
}

void BM_LoadDataFile(benchmark::State& state)
{
    // The large bookshelf's own record, loaded while the window shows the
    // small one: the same file, heap and records as in the switch below.
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.small);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (lib.large->load() != NoError)
            state.SkipWithError("the large bookshelf did not load");
        fastestLoad = std::min(fastestLoad, secondsSince(start));
        state.PauseTiming();
        lib.large->deleteAll();
        state.ResumeTiming();
    }
    state.counters["entries"] = groupCount * (booksPerGroup + 1);
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

void BM_ShowLargeBookshelf(benchmark::State& state)
{
    LargeLibrary& lib = library();
    double timed = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (lib.frame->changeBookshelfTo(lib.large) != NoError)
            state.SkipWithError("the large bookshelf did not load");
        timed += secondsSince(start);
        state.PauseTiming();
        state.counters["top level objects"] = lib.frame->treeModel()->rowCount();
        state.counters["entries"] = double(lib.large->entryCount());
        lib.frame->changeBookshelfTo(lib.small);
        state.ResumeTiming();
    }
    reportAgainstLoad(state, timed);
}
BENCHMARK(BM_ShowLargeBookshelf)->Unit(benchmark::kMillisecond);

void BM_SortLargeBookshelfByTitle(benchmark::State& state)
{
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.large);
    double timed = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        lib.frame->command(commandNumber(CommandId::sortByTitle));
        timed += secondsSince(start);
        state.PauseTiming();
        lib.frame->command(commandNumber(CommandId::sortNone));
        state.ResumeTiming();
    }
    reportAgainstLoad(state, timed);
}
BENCHMARK(BM_SortLargeBookshelfByTitle)->Unit(benchmark::kMillisecond);

void BM_ChangeFilterOfLargeBookshelf(benchmark::State& state)
{
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.large);
    int filter = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        lib.frame->command(commandNumber(filter++ % 2 ? CommandId::showCustomerDocuments : CommandId::showAllDocuments));
    reportAgainstLoad(state, secondsSince(start));
}
BENCHMARK(BM_ChangeFilterOfLargeBookshelf)->Unit(benchmark::kMillisecond);

// Typing a text into the quick filter: the tree keeps the matching entries
// with their groups and opens them all. Argument 0: a text that eleven books
// match ("book 4711", "Book 47110" to "Book 47119"); 1: a text in every title (the whole tree stays and is opened).
// Clearing the filter again, which brings back the groups the user had open,
// is the other half of each iteration and is measured by the next benchmark.
const char* quickFilterText(int which) { return which == 0 ? "book 4711" : "ook"; }

void BM_QuickFilterLargeBookshelf(benchmark::State& state)
{
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.large);
    lib.frame->command(commandNumber(CommandId::showAllDocuments));
    LibraryView& view = lib.frame->libraryView();
    const QString text = QString::fromLatin1(quickFilterText(int(state.range(0))));
    double timed = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        view.setQuickFilterText(text);
        timed += secondsSince(start);
        state.PauseTiming();
        state.counters["top level objects"] = lib.frame->treeModel()->rowCount();
        view.setQuickFilterText(QString());
        state.ResumeTiming();
    }
    reportAgainstLoad(state, timed);
}
BENCHMARK(BM_QuickFilterLargeBookshelf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ClearQuickFilterOfLargeBookshelf(benchmark::State& state)
{
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.large);
    lib.frame->command(commandNumber(CommandId::showAllDocuments));
    LibraryView& view = lib.frame->libraryView();
    double timed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.setQuickFilterText(QString::fromLatin1(quickFilterText(1)));
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        view.setQuickFilterText(QString());
        timed += secondsSince(start);
    }
    reportAgainstLoad(state, timed);
}
BENCHMARK(BM_ClearQuickFilterOfLargeBookshelf)->Unit(benchmark::kMillisecond);

void BM_SelectGroupOfBooks(benchmark::State& state)
{
    // The contents view is filled with the group's members and its columns fit them.
    LargeLibrary& lib = library();
    lib.frame->changeBookshelfTo(lib.large);
    lib.frame->command(commandNumber(CommandId::showAllDocuments));
    DBRecord* groups[2] = {&lib.large->allRecords()[0], &lib.large->allRecords()[booksPerGroup + 1]};
    int next = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        lib.frame->selectInTree(groups[next++ % 2]);
    reportAgainstLoad(state, secondsSince(start));
    state.counters["rows"] = lib.frame->contentsModel()->rowCount();
}
BENCHMARK(BM_SelectGroupOfBooks)->Unit(benchmark::kMillisecond);

} // namespace

void releaseLibrary() { instance.reset(); }
} // namespace libraxis

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    libraxis::releaseLibrary();
    return 0;
}
