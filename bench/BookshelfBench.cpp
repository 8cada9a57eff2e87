// Loading and saving generated bookshelves and library sections, each next to
// the I/O floor measured in the same run: reading the same file line by line
// with std::getline, and writing those lines back.

#include "common/FileSizeLimits.h"
#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"

#include "IoFloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace {

using namespace libraxis;

std::string benchDirectory()
{
    static const std::string dir = [] {
        std::string templ = platform::temporaryDirectory() + "lxs-bench-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return dir;
}

// A bookshelf of `entries` entries: groups nested three deep holding books
// (every fifth one a link), programs and extract entries.
std::string generateBookshelf(int entries)
{
    std::string out = "lxbooksdatafile 9\n";
    out.reserve(static_cast<std::size_t>(entries) * 170);
    int number = 0;
    int depth = 0;
    while (number < entries) {
        ++number;
        const std::string n = std::to_string(number);
        switch (number % 10) {
        case 0:
            if (depth < 3) {
                out += "G\t" + n + "\t1\tgroup" + n + "|Group " + n + "|A group of documents|CHG" + n + "|16\t0\t-1\n";
                ++depth;
                continue;
            }
            break;
        case 7:
            out += "P\t" + n + "\t2\t1\tsetup" + n + ".exe|-q|Setup program " + n +
                   "|Installs the tools|CHG" + n + "|P-" + n + "|A|CD01|32\t0\t1\t-1\t1\t\n";
            continue;
        case 8:
            out += "X\t" + n + "\t2\t101\tdata" + n + ".bin|copy" + n + ".bin|Data file " + n +
                   "|Extracted on demand|CHG" + n + "|X-" + n + "|B|CD01|16\t0\t1\t0\t-1\t1\t\n";
            continue;
        case 9:
            out += "Y\t" + n + "\t2\t101\tlist" + n + ".txt|Bundle " + n + "|Extracted together|CHG" + n +
                   "|Y-" + n + "|C|CD01|16\t0\t1\t0\t-1\t1\t\n";
            if (depth > 0) {
                out += "E\n";
                --depth;
            }
            continue;
        default:
            break;
        }
        out += "B\t" + n + "\t1\t0\tbook" + n + ".pdf|Service Manual Volume " + n +
               "|Installation and maintenance of the model " + n + " units|CHG" + n + "|DOC-" + n + "|C|CD01|16\t0\t0\t0\t-1\t" +
               (number % 5 == 0 ? "1" : "0") + "\t1\t0\t\n";
        if (number % 5 == 0)
            out += "L\t" + std::to_string(number > 1 ? number - 1 : 1) + "\n";
    }
    while (depth-- > 0)
        out += "E\n";
    return out;
}

const std::string& bookshelfFile(int entries)
{
    static std::map<int, std::string> files;
    auto it = files.find(entries);
    if (it == files.end()) {
        const std::string path = benchDirectory() + "/shelf" + std::to_string(entries) + ".lbs";
        std::ofstream(path, std::ios::binary) << generateBookshelf(entries);
        it = files.emplace(entries, path).first;
    }
    return it->second;
}

using bench::readLines;
using bench::writeLines;

void BM_FloorRead(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readLines(path));
}

void BM_FloorWrite(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    const auto lines = readLines(path);
    const std::string out = path + ".floor";
    for (auto _ : state)
        writeLines(lines, out);
}

void BM_Load(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BookshelfRecord shelf;
        shelf.dataFileName = path;
        if (shelf.load() != NoError)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(shelf.entryCount());
    }
}

void BM_Save(benchmark::State& state)
{
    BookshelfRecord shelf;
    shelf.dataFileName = bookshelfFile(static_cast<int>(state.range(0)));
    if (shelf.load() != NoError)
        state.SkipWithError("load failed");
    shelf.dataFileName += ".saved";
    for (auto _ : state)
        if (shelf.save() != NoError)
            state.SkipWithError("save failed");
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

std::size_t heapInUse();

// Resident memory a loaded bookshelf takes, reported as a counter. The load
// runs in a forked child, so memory the benchmark kept from earlier runs (or
// glibc's tunables) cannot hide it.
void BM_LoadedMemory(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    long growth[2] = {0, 0}; // resident KiB, heap bytes
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            state.SkipWithError("pipe failed");
        const pid_t child = ::fork();
        if (child == 0) {
            const long before = residentKiB();
            const std::size_t heapBefore = heapInUse();
            auto* shelf = new BookshelfRecord;
            shelf->dataFileName = path;
            shelf->load();
            const long grown[2] = {residentKiB() - before, static_cast<long>(heapInUse() - heapBefore)};
            (void)!::write(pipeFds[1], grown, sizeof grown);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        if (::read(pipeFds[0], growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
            state.SkipWithError("no answer from the child");
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
    }
    state.counters["resident_MiB"] = static_cast<double>(growth[0]) / 1024.0;
    state.counters["heap_MiB"] = static_cast<double>(growth[1]) / (1024.0 * 1024.0);
}

// Bytes the heap hands out at the moment, chunk headers included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

using bench::Cost;
using bench::costOf;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The ratios the bookshelf goals are stated in, measured side by side: each
// round times every operation once, in turn, so that a change in the
// machine's load falls on the floors and the code alike; each figure is the
// median over the rounds. A first round that is not counted lets every step
// meet memory it has touched before, as the later rounds do (the figures
// are of reading and writing, not of the system's first page faults).
// Counters (CPU time unless named "wall"):
//   load_per_read_floor, save_per_write_floor  BookshelfRecord load and save
//       (atomic, flushed) of 100,000 entries against reading the file with
//       std::getline and writing those lines back
//   normalize_per_floor  `lxstool bookshelf normalize` (a process of its
//       own, start-up and exit included) against reading and writing the
//       lines in this process
//   normalize_per_floor_program  the same against reading and writing the
//       lines as a program of its own
//   load_200k_per_100k, save_200k_per_100k  the cost of twice the entries
//   heap_MiB  heap a loaded 100,000-entry bookshelf holds (BM_LoadedMemory
//       gives its resident memory)
void BM_BookshelfRatios(benchmark::State& state)
{
    constexpr int rounds = 7;
    const std::string& path100 = bookshelfFile(100000);
    const std::string& path200 = bookshelfFile(200000);
    std::map<std::string, std::vector<double>> costs;
    int round = 0;
    auto record = [&costs, &round](const std::string& name, const Cost& cost) {
        if (round == 0)
            return; // the warm-up round
        costs[name].push_back(cost.cpu);
        costs[name + "_wall"].push_back(cost.wall);
    };
    double heapMiB = 0;
    for (auto _ : state) {
        for (round = 0; round <= rounds; ++round) {
            for (const std::string* path : {&path100, &path200}) {
                const std::string size = path == &path100 ? "100k" : "200k";
                std::vector<std::string> lines;
                record("floor_read_" + size, costOf([&] { lines = readLines(*path); }));
                record("floor_write_" + size, costOf([&] { writeLines(lines, *path + ".floor"); }));
                lines = {};
                BookshelfRecord shelf;
                shelf.dataFileName = *path;
                const std::size_t heapBefore = heapInUse();
                record("load_" + size, costOf([&] {
                           if (shelf.load() != NoError)
                               state.SkipWithError("load failed");
                       }));
                if (path == &path100)
                    heapMiB = static_cast<double>(heapInUse() - heapBefore) / (1024.0 * 1024.0);
                shelf.dataFileName = *path + ".saved";
                record("save_" + size, costOf([&] {
                           if (shelf.save() != NoError)
                               state.SkipWithError("save failed");
                       }));
            }
            Cost floorProgram;
            if (!bench::runFloorProgram(path100, path100 + ".floor", floorProgram))
                state.SkipWithError("the floor program failed");
            record("floor_program_100k", floorProgram);
            Cost normalize;
            if (!bench::runProgram({LIBRAXIS_LXSTOOL, "bookshelf", "normalize", path100, path100 + ".normalized"}, {},
                                   normalize))
                state.SkipWithError("lxstool bookshelf normalize failed");
            record("normalize_100k", normalize);
        }
    }
    const auto m = [&costs](const std::string& name) { return median(costs[name]); };
    for (const std::string suffix : {"", "_wall"}) {
        state.counters["load_per_read_floor" + suffix] = m("load_100k" + suffix) / m("floor_read_100k" + suffix);
        state.counters["save_per_write_floor" + suffix] = m("save_100k" + suffix) / m("floor_write_100k" + suffix);
        state.counters["normalize_per_floor" + suffix] =
            m("normalize_100k" + suffix) / (m("floor_read_100k" + suffix) + m("floor_write_100k" + suffix));
        state.counters["normalize_per_floor_program" + suffix] =
            m("normalize_100k" + suffix) / m("floor_program_100k" + suffix);
        state.counters["load_200k_per_100k" + suffix] = m("load_200k" + suffix) / m("load_100k" + suffix);
        state.counters["save_200k_per_100k" + suffix] = m("save_200k" + suffix) / m("save_100k" + suffix);
    }
    for (const char* name : {"floor_read_100k", "floor_write_100k", "load_100k", "save_100k", "normalize_100k",
                             "floor_program_100k"})
        state.counters[std::string(name) + "_ms"] = m(name) * 1000.0;
    state.counters["heap_MiB"] = heapMiB;
}

std::string generateLibrarySection(int shelves, int containers)
{
    std::string out = "1\t16\tManuals|User manuals|0 0 255|\n2\t128\tService|Service notes|255 0 0|\n";
    for (int s = 1; s <= shelves; ++s) {
        const std::string n = std::to_string(s);
        out += "[Shelf " + n + ":Bookshelf number " + n + "]\n$+HOME.\\data\\shelf" + n + ".lbs\n$+HOME.\\bin\\shelf" + n +
               ".bmp\n" + n + "\tactive\n";
        for (int c = 0; c < containers; ++c) {
            const int index = c < 10 ? c : 100 + c;
            if (c % 4 == 3)
                out += "A\t" + std::to_string(index) + "\tL\t$+HOME.\\download\\pack" + std::to_string(c) + ".lcp\n";
            else
                out += "D\t" + std::to_string(index) + "\t$+CD.\\books\\dir" + std::to_string(c) + "\\\n";
        }
        out += "\n";
    }
    return out;
}

void BM_LibrarySectionFloor(benchmark::State& state)
{
    const std::string path = benchDirectory() + "/section.ini";
    std::ofstream(path, std::ios::binary) << generateLibrarySection(1000, 20);
    const std::string out = path + ".floor";
    for (auto _ : state) {
        const auto lines = readLines(path);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            file << line << '\n';
    }
}

void BM_LibrarySectionReadWrite(benchmark::State& state)
{
    const std::string path = benchDirectory() + "/section.ini";
    std::ofstream(path, std::ios::binary) << generateLibrarySection(1000, 20);
    const std::string out = path + ".written";
    for (auto _ : state) {
        std::string text;
        platform::readWholeFile(path, text, fileSizeLimit::bookshelfData);
        BookshelfManager library;
        TextScanner in(text);
        library.readConfigFile(in, 9);
        std::string written;
        library.writeConfigFile(written, 9);
        std::ofstream(out, std::ios::binary | std::ios::trunc) << written;
    }
}

BENCHMARK(BM_FloorRead)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWrite)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookshelfRatios)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySectionFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySectionReadWrite)->Unit(benchmark::kMillisecond);

} // namespace
