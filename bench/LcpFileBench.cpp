// Package archives: how fast members are added and extracted, and how much
// memory extracting a 1 GiB member takes.
//
//   build/bench/libraxis_bench --benchmark_filter=Lcp
//
// The data mixes text-like blocks (compressible) with random blocks
// (incompressible) in 64 KiB pieces. The files are made once per run in a
// temporary directory ($TMPDIR) and removed at exit; the 1 GiB case needs
// about 2.7 GB of free space there.

#include "release/LcpFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using libraxis::LXSCompressedFile;
using libraxis::NoError;

constexpr std::uint64_t MiB = 1024 * 1024;
// Stays a multiple of 8: writeMixedFile fills its random blocks eight bytes at a time and would
// leave a tail of zeros otherwise.
constexpr std::size_t blockSize = 64 * 1024;

class Xorshift {
public:
    // Setting the lowest bit keeps the state from being zero, from which the shifts would yield
    // zero forever. An even seed and the odd one after it therefore give the same sequence.
    explicit Xorshift(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_;
};

// A block of words from a small vocabulary: compresses about as text does.
std::string textBlock(Xorshift& random)
{
    static const char* const words[] = {"library", "bookshelf", "entry", "the", "of", "archive", "package",
                                        "release", "change", "viewer", "document", "and", "to", "a", "index",
                                        "search", "category", "file", "directory", "member", "compressed"};
    std::string block;
    // The loop may overshoot by the end of one word: from 65535 bytes, "compressed" with ".\n"
    // leads to 65547. The spare 32 bytes cover that without a reallocation.
    block.reserve(blockSize + 32);
    while (block.size() < blockSize) {
        block += words[random.next() % (sizeof words / sizeof *words)];
        block += (random.next() % 12 == 0) ? ".\n" : " ";
    }
    block.resize(blockSize);
    return block;
}

// The size is also the seed, so a given size yields the same bytes in every run and the figures
// stay comparable.
void writeMixedFile(const fs::path& path, std::uint64_t size)
{
    Xorshift random(size);
    std::vector<std::string> texts;
    for (int i = 0; i < 16; ++i)
        texts.push_back(textBlock(random));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string noise(blockSize, '\0');
    for (std::uint64_t written = 0; written < size; written += blockSize) {
        // The last piece may be shorter: a size of 100000 gives pieces of 65536 and 34464 bytes.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, size - written));
        if (random.next() % 2) {
            out.write(texts[random.next() % texts.size()].data(), static_cast<std::streamsize>(n));
        } else {
            // The noise is drawn afresh for each random block; a repeated one could be compressed
            // after all.
            for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
                const std::uint64_t value = random.next();
                std::memcpy(noise.data() + i, &value, 8);
            }
            out.write(noise.data(), static_cast<std::streamsize>(n));
        }
    }
}

// The files of one run: a source and an archive holding it, per size.
class Fixtures {
public:
    static Fixtures& instance()
    {
        static Fixtures fixtures;
        return fixtures;
    }
    // Runs at normal exit of the benchmark process. The forked child below leaves through _exit,
    // which skips static destructors, so it does not delete the directory under its parent.
    ~Fixtures() { fs::remove_all(dir_); }

    const fs::path& directory() const { return dir_; }

    // Writes the file on the first request for a size and hands out the same one afterwards. The
    // name carries the size in bytes, source-67108864 for 64 MiB, and memberName has to build the
    // same name.
    fs::path source(std::uint64_t size)
    {
        const fs::path path = dir_ / ("source-" + std::to_string(size));
        if (!fs::exists(path))
            writeMixedFile(path, size);
        return path;
    }

    // An archive with the source of that size as its only member.
    fs::path archive(std::uint64_t size)
    {
        const fs::path path = dir_ / ("archive-" + std::to_string(size) + ".lcp");
        if (!fs::exists(path)) {
            LXSCompressedFile archive;
            if (archive.Create(path.c_str()) != NoError || archive.AddFile(source(size).c_str(), 0) != NoError)
                std::abort();
        }
        return path;
    }

private:
    Fixtures()
    {
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "lcp-bench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir_ = pattern;
    }
    fs::path dir_;
};

std::string memberName(std::uint64_t size)
{
    return "source-" + std::to_string(size);
}

void BM_LcpAddFile(benchmark::State& state)
{
    const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * MiB;
    Fixtures& fixtures = Fixtures::instance();
    // Fetched before the loop, so that generating the data is not timed.
    const fs::path source = fixtures.source(size);
    const fs::path target = fixtures.directory() / "add.lcp";
    std::uint64_t compressed = 0;
    for (auto _ : state) {
        LXSCompressedFile archive;
        if (archive.Create(target.c_str()) != NoError || archive.AddFile(source.c_str(), 0) != NoError) {
            state.SkipWithError("AddFile failed");
            return;
        }
        compressed = archive.members().front().compressedSize;
    }
    fs::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    // Compressed size in percent of the source. About half the blocks are random, so a figure near
    // or above 50 is to be expected.
    state.counters["ratio_percent"] = 100.0 * static_cast<double>(compressed) / static_cast<double>(size);
}
BENCHMARK(BM_LcpAddFile)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LcpExtractFile(benchmark::State& state)
{
    const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * MiB;
    Fixtures& fixtures = Fixtures::instance();
    LXSCompressedFile archive;
    // One opened archive serves all iterations; opening it, and building it if needed, stays
    // outside the timing.
    if (archive.Open(fixtures.archive(size).c_str(), 1) != NoError) {
        state.SkipWithError("Open failed");
        return;
    }
    const fs::path destination = fixtures.directory() / "extracted";
    for (auto _ : state) {
        if (archive.ExtractFile(memberName(size).c_str(), destination.c_str(), 0) != NoError) {
            state.SkipWithError("ExtractFile failed");
            return;
        }
    }
    fs::remove_all(destination);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LcpExtractFile)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident-set figures of this process in KiB, from /proc/self/status.
std::map<std::string, long> memoryStatus()
{
    std::map<std::string, long> values;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long value = 0;
        char key[64];
        // The width 63 leaves room for the terminating zero in key. Keys keep their colon, as in
        // "VmRSS:", and lines whose second field is not a number are skipped.
        if (std::sscanf(line.c_str(), "%63s %ld kB", key, &value) == 2)
            values[key] = value;
    }
    return values;
}

// Travels through the pipe as raw bytes, so it may hold plain values only, no pointers or strings.
struct ChildMemory {
    long startKiB = 0; // resident when the extraction began
    long peakKiB = 0;  // highest resident size during the extraction
    int result = -1;
};

// Extracts in a child process, so that the benchmark's own memory does not
// count: the child's peak is reset to its resident size before it starts.
void BM_LcpExtract1GiBPeakMemory(benchmark::State& state)
{
    const std::uint64_t size = 1024 * MiB;
    Fixtures& fixtures = Fixtures::instance();
    // Built in the parent before the fork, so that compressing counts neither in the time nor in
    // the child's memory.
    const fs::path archivePath = fixtures.archive(size);
    const fs::path destination = fixtures.directory() / "extracted-1g";
    ChildMemory memory;
    long childMaxRssKiB = 0;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            // If this file cannot be opened, the measurement goes on without the reset.
            if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
                std::fputs("5", refs); // resets the peak resident size
                std::fclose(refs);
            }
            ChildMemory measured;
            // Read before the archive object exists, so the growth includes what opening the
            // archive takes.
            measured.startKiB = memoryStatus()["VmRSS:"];
            LXSCompressedFile archive;
            measured.result = archive.Open(archivePath.c_str(), 1);
            if (measured.result == NoError)
                measured.result = archive.ExtractFile(memberName(size).c_str(), destination.c_str(), 0);
            measured.peakKiB = memoryStatus()["VmHWM:"];
            [[maybe_unused]] const ssize_t written = ::write(channel[1], &measured, sizeof measured);
            ::_exit(0);
        }
        ::close(channel[1]);
        // Clears the figures of an earlier iteration, which would otherwise remain if the child
        // ended without reporting.
        memory = ChildMemory{};
        // Waits until the child writes or ends. The parent has closed its own writing end first;
        // with that still open, a child that died early would leave this read waiting forever.
        [[maybe_unused]] const ssize_t got = ::read(channel[0], &memory, sizeof memory);
        ::close(channel[0]);
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        // A second figure for the peak, from the kernel's accounting for this child alone; Linux
        // gives it in KiB.
        childMaxRssKiB = usage.ru_maxrss;
        if (memory.result != NoError) {
            state.SkipWithError("extraction failed");
            return;
        }
    }
    fs::remove_all(destination);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_rss_MiB"] = static_cast<double>(memory.peakKiB) / 1024.0;
    // A start of 20480 KiB and a peak of 51200 KiB give 30 MiB.
    state.counters["rss_growth_MiB"] = static_cast<double>(memory.peakKiB - memory.startKiB) / 1024.0;
    state.counters["child_maxrss_MiB"] = static_cast<double>(childMaxRssKiB) / 1024.0;
}
// One iteration is enough, since the memory counters come from the last child only and each pass
// extracts a whole GiB.
BENCHMARK(BM_LcpExtract1GiBPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
