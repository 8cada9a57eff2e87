// Reading and rewriting generated change-information files of commands of
// every kind, each next to its I/O floor measured in the same iterations:
// reading the same file line by line with std::getline (and, for the rewrite,
// writing the lines back to a file). Each paired benchmark reports the CPU
// times of both sides and their ratio as counters, so that one run on any
// machine shows the ratios the reader and writer are held to; the growth
// benchmark shows what 200,000 commands cost against 100,000.

#include "changes/ChangeInfoMgr.h"
#include "platform/FileSystem.h"

#include "IoFloor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace libraxis;

// One line of each kind the change-file reader recognises; "#" stands for a
// number that differs from line to line.
constexpr std::array<std::string_view, 41> commandLines{
    "* Release notes follow for change #",
    "Add Book customer|Service Manuals|CHG#|none|7|$+CD.\\books|A|guide#.inf|doc|internal|User Guide #|Installation "
    "and maintenance|DOC-#|2|CD01|new book|#|3|4|CHG#|1|1|",
    "Add Shelf customer|Tools #|CHG#||tools#.lbs|tools#.bmp|All tools|new shelf|2|5|CHG#|",
    "Add Extract Single customer|Shelf|CHG#|!CHG0|1|pkg|A|data#.lcp|win|copy#.hlp|service|Help #|Extracted on "
    "demand|P-#|R|CD01|new|#|2|0|CHG#|2|1|",
    "Add Extract Group customer|Shelf|CHG#||1|pkg|D|bundle#.lcp|hlp|ga|Bundle #|Extracted together|P-#|R|CD01|new|#|"
    "2|0|CHG#|0|0|",
    "Add Group customer|Shelf|CHG#||0|distributor|Tools #|A group of documents|new|#|2|3|CHG#|2|",
    "Add Link customer|Shelf|CHG#||12|#|ga|link|CHG#|",
    "Add Program customer|Shelf|CHG#||0|bin|D|setup#.exe|-q -x|internal|Setup #|Installs the tools|P-#|R|CD01|new|#|7|"
    "0|CHG#|0|1|",
    "Add Category Manuals #|CHG#||#|All manuals|255|128|0|2|service|new|CHG#|",
    "Add XSearchIndex idx\\a#.idx|CHG#||Index #|1|new|CHG#|",
    "Delete Book customer|Shelf|CHG#||dir|a#.inf|Old book #|gone|#|CHG#|",
    "Delete Shelf customer|Shelf #|CHG#||gone|CHG#|",
    "Delete Group customer|Shelf|CHG#||g1|Tools #|gone|#|CHG#|",
    "Delete Link customer|Shelf|CHG#||12|#|gone|CHG#|",
    "Delete Program customer|Shelf|CHG#||bin|setup#.exe|Setup #|gone|#|CHG#|",
    "Delete INIEntry customer|Shelf #|CHG#||3|gone|CHG#|",
    "Delete File customer|CHG#||$+LOCAL.\\tmp\\|a#.txt|gone|",
    "Delete Entry customer|Shelf|CHG#||#|gone|CHG#|",
    "Delete Category CHG#||#|gone|CHG#|",
    "Delete XSearchIndex CHG#||idx\\a#.idx|gone|CHG#|",
    "Delete VIDChangeID customer|CHG#||CHG1|undo|",
    "Edit Entry customer|Shelf|CHG#||#|Title|New title #|edit|CHG#|",
    "Edit IniIndex customer|Shelf|CHG#||3|$+CD.\\new#|A|edit|CHG#|",
    "Edit Header customer|Shelf|CHG#||Bitmap|b#.bmp|edit|CHG#|",
    "Edit Copy customer|Shelf|CHG#||#|Other|9|copy|CHG#|",
    "File Rename CHG#||a#.txt|b#.txt|rename|",
    "File Copy CHG#||$+CD.\\a#.txt|$+LOCAL.\\|copy|1",
    "Replace Book customer|Shelf|CHG#||7|dir|D|guide#.inf|hlp|ga|Guide #|New edition|DOC-#|3|CD02|update|#|#|0|CHG#|"
    "0|0|",
    "Replace Extract Single customer|Shelf|CHG#||1|pkg|A|a#.lcp|doc|a#.pdf|ga|Help #|d|P|R|CD|update|#|#|0|CHG#|0|1|",
    "Replace Extract Group customer|Shelf|CHG#||1|pkg|A|b#.lcp|doc|ga|Group #|d|P|R|CD|update|#|#|0|CHG#|0|1|",
    "Replace Group customer|Shelf|CHG#||0|ga|Tools #|d|update|#|#|0|CHG#|1|",
    "Replace Link customer|Shelf|CHG#||12|#|internal|update|CHG#|",
    "Replace Program customer|Shelf|CHG#||0|bin|D|setup#.exe||ga|Setup #|d|P|R|CD|update|#|#|0|CHG#|0|0|",
    "Replace Category Manuals #|CHG#||#|Manuals|1|2|3|ga|update|CHG#|",
    "Search Add Entry CHG#||Shelf|#|$+CD.\\s#.dat|search|CHG#|",
    "Search Add Strings CHG#||s#.dat|search|CHG#|",
    "Search Add Keys CHG#||k#.dat|search|CHG#|",
    "Search Delete Strings CHG#||s#.dat|search|CHG#|",
    "Search Delete Keys CHG#||k#.dat|search|CHG#|",
    "Other SetSiteID customer|CHG#||SITE7|R2|site|",
    "Delete Extract Single customer|Shelf|CHG#||#|read as Delete Entry|CHG#|",
};

std::string generateChangeFile(int commands)
{
    std::string out = "lifdatafileversion 9\nR9|2026-12-01|R8|Generated release|\n";
    out.reserve(static_cast<std::size_t>(commands) * 110);
    for (int i = 0; i < commands; ++i) {
        const std::string n = std::to_string(i + 1);
        for (const char c : commandLines[static_cast<std::size_t>(i) % commandLines.size()]) {
            if (c == '#')
                out += n;
            else
                out += c;
        }
        out += '\n';
    }
    out += "[End]\n";
    return out;
}

// The generated files live in a directory of their own, removed at exit.
class GeneratedFiles {
public:
    GeneratedFiles()
    {
        std::string dir = platform::temporaryDirectory() + "lxs-lif-bench-XXXXXX";
        if (!::mkdtemp(dir.data()))
            std::abort();
        directory_ = dir;
    }
    ~GeneratedFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::string& changeFile(int commands)
    {
        std::string& path = files_[commands];
        if (path.empty()) {
            path = directory_ + "/generated-" + std::to_string(commands) + ".lif";
            std::ofstream(path, std::ios::binary) << generateChangeFile(commands);
        }
        return path;
    }
    std::string output(std::string_view name) const { return directory_ + "/" + std::string(name); }

private:
    std::string directory_;
    std::map<int, std::string> files_;
};

GeneratedFiles& files()
{
    static GeneratedFiles generated;
    return generated;
}

using bench::Cost;

void reportPair(benchmark::State& state, const Cost& floor, const Cost& code)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_cpu_ms"] = 1e3 * floor.cpu / n;
    state.counters["code_cpu_ms"] = 1e3 * code.cpu / n;
    state.counters["ratio_cpu"] = code.cpu / floor.cpu;
    state.counters["ratio_wall"] = code.wall / floor.wall;
}

using bench::readAndWriteLines;
using bench::readLines;

void readChangeFile(const std::string& path, int commands, benchmark::State& state)
{
    ChangeInfoMgr changes;
    if (changes.read(path) != NoError || changes.commands().size() != static_cast<unsigned>(commands))
        state.SkipWithError("read failed");
    benchmark::DoNotOptimize(changes.commands().size());
}

// What `lxstool lif normalize IN OUT` does: read, parse, format, and replace
// the output atomically (written to a new file, flushed to disk, renamed).
void normalizeChangeFile(const std::string& path, const std::string& target, benchmark::State& state)
{
    ChangeInfoMgr changes;
    if (changes.normalizeFile(path, target) != NoError)
        state.SkipWithError("normalize failed");
}

// ChangeInfoMgr::read (file read, commands made, then destroyed) against
// std::getline of every line.
void BM_ChangeFileRead(benchmark::State& state)
{
    const int commands = static_cast<int>(state.range(0));
    const std::string& path = files().changeFile(commands);
    Cost floor, code;
    for (auto _ : state) {
        floor.measure([&] { benchmark::DoNotOptimize(readLines(path).size()); });
        code.measure([&] { readChangeFile(path, commands, state); });
    }
    reportPair(state, floor, code);
}

// The whole rewrite, as `lxstool lif normalize` does it, against reading the
// lines with std::getline and writing them back to a file.
void BM_ChangeFileRoundTrip(benchmark::State& state)
{
    const int commands = static_cast<int>(state.range(0));
    const std::string& path = files().changeFile(commands);
    const std::string floorTarget = files().output("floor.lif");
    const std::string target = files().output("normalized.lif");
    Cost floor, code;
    for (auto _ : state) {
        floor.measure([&] { readAndWriteLines(path, floorTarget); });
        code.measure([&] { normalizeChangeFile(path, target, state); });
    }
    reportPair(state, floor, code);
}

#ifdef LIBRAXIS_LXSTOOL
// `lxstool lif normalize IN OUT` as a program, against the floor of the
// rewrite as a program (this one, in its floor role): what a user or script
// waits for, with the start of the program and every page it touches for the
// first time. LXS_LIF_BENCH_LXSTOOL names another lxstool to measure (an
// older build, say) instead of the one built beside the benchmark.
void BM_ChangeFileToolRoundTrip(benchmark::State& state)
{
    const int commands = static_cast<int>(state.range(0));
    const std::string& path = files().changeFile(commands);
    const std::string floorTarget = files().output("floor-program.lif");
    const std::string target = files().output("tool.lif");
    const char* otherTool = std::getenv("LXS_LIF_BENCH_LXSTOOL");
    const std::string tool = otherTool && *otherTool ? otherTool : LIBRAXIS_LXSTOOL;
    Cost floor, code;
    for (auto _ : state) {
        if (!bench::runFloorProgram(path, floorTarget, floor) ||
            !bench::runProgram({tool, "lif", "normalize", path, target}, {}, code))
            state.SkipWithError("a program failed");
    }
    reportPair(state, floor, code);
}
BENCHMARK(BM_ChangeFileToolRoundTrip)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Formatting every command of a file read once as version-9 lines (the text
// the rewrite writes).
void BM_ChangeFileNormalize(benchmark::State& state)
{
    ChangeInfoMgr changes;
    if (changes.read(files().changeFile(static_cast<int>(state.range(0)))) != NoError)
        state.SkipWithError("read failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(changes.normalized().size());
}

// What twice the commands cost: 200,000 against 100,000, for the read, for
// the whole rewrite and for `lxstool lif normalize` as a program, in the
// same iterations; the floors' own growth beside them shows what the machine
// adds (caches, page faults, the disk).
void BM_ChangeFileGrowth(benchmark::State& state)
{
    const std::string& small = files().changeFile(100000);
    const std::string& large = files().changeFile(200000);
    const std::string target = files().output("growth.lif");
    const std::string floorTarget = files().output("growth-floor.lif");
    Cost readSmall, readLarge, rewriteSmall, rewriteLarge;
    Cost floorReadSmall, floorReadLarge, floorRewriteSmall, floorRewriteLarge;
    Cost toolSmall, toolLarge, floorProgramSmall, floorProgramLarge;
    for (auto _ : state) {
        readSmall.measure([&] { readChangeFile(small, 100000, state); });
        readLarge.measure([&] { readChangeFile(large, 200000, state); });
        rewriteSmall.measure([&] { normalizeChangeFile(small, target, state); });
        rewriteLarge.measure([&] { normalizeChangeFile(large, target, state); });
        floorReadSmall.measure([&] { benchmark::DoNotOptimize(readLines(small).size()); });
        floorReadLarge.measure([&] { benchmark::DoNotOptimize(readLines(large).size()); });
        floorRewriteSmall.measure([&] { readAndWriteLines(small, floorTarget); });
        floorRewriteLarge.measure([&] { readAndWriteLines(large, floorTarget); });
#ifdef LIBRAXIS_LXSTOOL
        if (!bench::runProgram({LIBRAXIS_LXSTOOL, "lif", "normalize", small, target}, {}, toolSmall) ||
            !bench::runProgram({LIBRAXIS_LXSTOOL, "lif", "normalize", large, target}, {}, toolLarge) ||
            !bench::runFloorProgram(small, floorTarget, floorProgramSmall) ||
            !bench::runFloorProgram(large, floorTarget, floorProgramLarge))
            state.SkipWithError("a program failed");
#endif
    }
    state.counters["read_growth_cpu"] = readLarge.cpu / readSmall.cpu;
    state.counters["read_growth_wall"] = readLarge.wall / readSmall.wall;
    state.counters["round_trip_growth_cpu"] = rewriteLarge.cpu / rewriteSmall.cpu;
    state.counters["round_trip_growth_wall"] = rewriteLarge.wall / rewriteSmall.wall;
    state.counters["floor_read_growth_cpu"] = floorReadLarge.cpu / floorReadSmall.cpu;
    state.counters["floor_round_trip_growth_cpu"] = floorRewriteLarge.cpu / floorRewriteSmall.cpu;
#ifdef LIBRAXIS_LXSTOOL
    state.counters["tool_growth_cpu"] = toolLarge.cpu / toolSmall.cpu;
    state.counters["tool_growth_wall"] = toolLarge.wall / toolSmall.wall;
    state.counters["floor_program_growth_cpu"] = floorProgramLarge.cpu / floorProgramSmall.cpu;
#endif
}

BENCHMARK(BM_ChangeFileRead)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFileRoundTrip)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFileNormalize)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFileGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
