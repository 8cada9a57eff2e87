// Reading a generated change-information file of commands of every kind, next
// to the I/O floor measured in the same run: reading the same file line by
// line with std::getline.

#include "changes/ChangeInfoMgr.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The generated file lives in a directory of its own, removed at exit.
class GeneratedFile {
public:
    GeneratedFile()
    {
        std::string dir = platform::temporaryDirectory() + "lxs-lif-bench-XXXXXX";
        if (!::mkdtemp(dir.data()))
            std::abort();
        directory_ = dir;
        path_ = dir + "/generated.lif";
        std::ofstream(path_, std::ios::binary) << generateChangeFile(100000);
    }
    ~GeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string directory_;
    std::string path_;
};

const std::string& changeFile()
{
    static const GeneratedFile file;
    return file.path();
}

void BM_ChangeFileFloorRead(benchmark::State& state)
{
    const std::string& path = changeFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        benchmark::DoNotOptimize(lines.size());
    }
}

void BM_ChangeFileRead(benchmark::State& state)
{
    const std::string& path = changeFile();
    for (auto _ : state) {
        ChangeInfoMgr changes;
        if (changes.read(path) != NoError || changes.commands.count() != 100000)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(changes.commands.count());
    }
}

void BM_ChangeFileNormalize(benchmark::State& state)
{
    ChangeInfoMgr changes;
    if (changes.read(changeFile()) != NoError)
        state.SkipWithError("read failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(changes.normalized().size());
}

BENCHMARK(BM_ChangeFileFloorRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFileNormalize)->Unit(benchmark::kMillisecond);

} // namespace
