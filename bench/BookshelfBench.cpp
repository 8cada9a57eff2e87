// Loading and saving generated bookshelves and library sections, each next to
// the I/O floor measured in the same run: reading the same file line by line
// with std::getline, and writing those lines back.

#include "common/FileSizeLimits.h"
#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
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

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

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
    for (auto _ : state) {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            file << line << '\n';
    }
}

void BM_Load(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BookshelfRecord shelf;
        shelf.dataFileName = path;
        if (shelf.load() != NoError)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(shelf.allRecords.count());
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

// Resident memory a loaded bookshelf takes, reported as a counter. The load
// runs in a forked child, so memory the benchmark kept from earlier runs (or
// glibc's tunables) cannot hide it.
void BM_LoadedMemory(benchmark::State& state)
{
    const std::string& path = bookshelfFile(static_cast<int>(state.range(0)));
    long growth = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            state.SkipWithError("pipe failed");
        const pid_t child = ::fork();
        if (child == 0) {
            const long before = residentKiB();
            auto* shelf = new BookshelfRecord;
            shelf->dataFileName = path;
            shelf->load();
            const long grown = residentKiB() - before;
            (void)!::write(pipeFds[1], &grown, sizeof grown);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        if (::read(pipeFds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
            state.SkipWithError("no answer from the child");
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
    }
    state.counters["resident_MiB"] = static_cast<double>(growth) / 1024.0;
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
BENCHMARK(BM_LoadedMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySectionFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySectionReadWrite)->Unit(benchmark::kMillisecond);

} // namespace
