// Identity files with many change identifiers: reading one, and the look-ups
// that applying a change file makes (one per command). Both should grow
// linearly with the number of identifiers: compare items_per_second across
// sizes (it falls somewhat once the entries outgrow the CPU caches; a
// quadratic look-up would make it fall by the size factor).
#include "text/CaseInsensitive.h"
#include "release/VidFile.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using libraxis::VidFile;

std::string changeID(std::int64_t i)
{
    return "REL0300-CHG-" + std::to_string(100000 + i);
}

std::string identityFileText(std::int64_t changeIDs)
{
    std::string text = "lxsviewvidfile\t5\nOK\nREL0300\n[DLS]\nREL0300|01/02/03|$+REL.|REL_CD|LBL|SITE|\n\n"
                       "[Packages]\nPKG001|01/02/03|REL0300|\n\n[CHANGE_IDS]\n";
    for (std::int64_t i = 0; i < changeIDs; ++i)
        text += changeID(i) + (i % 7 ? "|F|\n" : "|I|\n");
    return text;
}

// read() of a file on disk: loading, line ends, parsing, building the index.
void BM_VidFileRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lib.vid";
    std::ofstream(path, std::ios::binary) << identityFileText(state.range(0));
    for (auto _ : state) {
        VidFile vid;
        if (vid.read(path) != libraxis::NoError)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(vid.changeIDs().size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VidFileRead)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Applying a change file of as many commands as the library has recorded
// identifiers: half of them already recorded (in another case), half new.
void BM_VidFileApplyChangeIDs(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const std::string text = identityFileText(n);
    std::vector<std::string> commands;
    for (std::int64_t i = 0; i < n; ++i)
        commands.push_back(i % 2 ? libraxis::toLowerAscii(changeID(i)) : changeID(n + i));
    for (auto _ : state) {
        state.PauseTiming();
        auto vid = std::make_unique<VidFile>();
        vid->readText(text);
        state.ResumeTiming();
        for (const std::string& id : commands) {
            if (libraxis::ChangeID* recorded = vid->findChangeID(id))
                recorded->setFinalized(1);
            else
                vid->addChangeIDNoCheck(id, 1);
        }
        benchmark::DoNotOptimize(vid->changeIDs().size());
        state.PauseTiming(); // destroying the entries is not part of applying
        vid.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VidFileApplyChangeIDs)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
