// Throughput and compressed size of the DCL implode codec, against StormLib
// (libstorm-dev, an independent implementation of the format) on the same
// data when it is available.
//
// The corpus is 64 MiB made here, deterministically: 24 MiB of text, 24 MiB of
// structured binary shaped like PDF files and 16 MiB of incompressible bytes.
// It is cut into members of 4 KiB, 64 KiB or 8 MiB, each compressed as one
// stream, as the package archive does. Explode decodes the streams our
// implode made (what our archives hold), with both decoders. Besides the
// corpus, 10,000,000 bytes of twelve words repeated in random order show
// how the match search copes with a word repeated hundreds of times in the
// window. The libstorm rows of BM_DclImplode carry the two goals side by
// side: libraxis_minus_this (our compressed size minus libstorm's, at most 0)
// and libraxis_speed_over_this (our rate over libstorm's, at least 1).
//
//   libraxis_bench --benchmark_filter=BM_Dcl --benchmark_counters_tabular=true

#include "release/DclCodec.h"

#include <benchmark/benchmark.h>

#ifdef LIBRAXIS_HAVE_STORMLIB
#include <StormLib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

using namespace libraxis::dcl;

constexpr std::size_t kMiB = 1 << 20;

// Integer-only generators, so the corpus is the same on every platform.
class Corpus {
public:
    static const Corpus& instance()
    {
        static const Corpus corpus;
        return corpus;
    }
    std::string_view kind(int index) const { return kinds_[index]; }
    std::string_view all() const { return all_; }
    std::string_view repeatedWords() const { return repeatedWords_; }

private:
    Corpus()
    {
        kinds_[0] = text(24 * kMiB);
        kinds_[1] = pdfLike(24 * kMiB);
        kinds_[2] = incompressible(16 * kMiB);
        all_ = kinds_[0] + kinds_[1] + kinds_[2];
        repeatedWords_ = repeatedWords(10'000'000);
    }

    // Twelve words, each followed by a space, in random order.
    static std::string repeatedWords(std::size_t size)
    {
        std::mt19937 random(4);
        static const char* const words[] = {"the",     "library", "of",      "documents", "and", "a",
                                            "search",  "for",     "release", "package",   "in",  "index"};
        std::string out;
        while (out.size() < size) {
            out += words[random() % std::size(words)];
            out += ' ';
        }
        out.resize(size);
        return out;
    }

    // Paragraphs of words from a vocabulary of 4000, common words far more
    // often than rare ones, with markup, numbers and punctuation.
    static std::string text(std::size_t size)
    {
        std::mt19937 random(1);
        static const char* const syllables[] = {
            "con",  "fig",   "ur",    "a",    "tion", "li",    "brar",   "y",    "doc",   "u",    "ment",
            "in",   "stall", "pack",  "age",  "re",   "lease", "search", "dex",  "shelf", "book", "print",
            "er",   "net",   "work",  "serv", "ice",  "da",    "ta",     "base", "file",  "sys",  "tem",
            "op",   "en",    "close", "set",  "ting", "up",    "date",   "ver",  "sion",  "man",  "al",
            "chap", "ter",   "page",  "line", "word", "for",   "with",   "from"};
        std::vector<std::string> vocabulary;
        for (int i = 0; i < 4000; ++i) {
            std::string word;
            for (unsigned n = 1 + random() % 4; n > 0; --n)
                word += syllables[random() % std::size(syllables)];
            vocabulary.push_back(word);
        }
        static const char* const common[] = {"the", "of",   "and", "to", "a",   "in",   "is", "that", "for", "it",
                                             "as",  "with", "be",  "on", "not", "this", "by", "are",  "or",  "from"};
        const auto word = [&]() -> std::string {
            if (random() % 3 == 0)
                return common[random() % std::size(common)];
            const std::uint64_t u = random() % 65536; // rank ~ u^3: a few words are very frequent
            return vocabulary[(u * u / 65536 * u / 65536) * vocabulary.size() / 65536];
        };
        std::string out;
        std::size_t column = 0, sentence = 0;
        while (out.size() < size) {
            if (sentence % 40 == 0) {
                out += "\n<h2>Chapter ";
                out += std::to_string(sentence / 40 + 1);
                out += "</h2>\n<p>";
                column = 0;
            }
            const unsigned words = 5 + random() % 15;
            for (unsigned i = 0; i < words; ++i) {
                std::string w = random() % 50 == 0 ? std::to_string(random() % 10000) : word();
                if (i == 0)
                    w[0] = static_cast<char>(w[0] >= 'a' && w[0] <= 'z' ? w[0] - 'a' + 'A' : w[0]);
                if (column + w.size() > 72) {
                    out += '\n';
                    column = 0;
                } else if (column != 0) {
                    out += ' ';
                    ++column;
                }
                out += w;
                column += w.size();
                if (i + 1 < words && random() % 8 == 0) {
                    out += ',';
                    ++column;
                }
            }
            out += '.';
            ++column;
            if (++sentence % 6 == 0) {
                out += "</p>\n<p>";
                column = 0;
            }
        }
        out.resize(size);
        return out;
    }

    // Objects as PDF files have them: page dictionaries, uncompressed content
    // streams, compressed (random) streams, 8-bit images with smooth rows,
    // cross-reference tables and binary integers.
    static std::string pdfLike(std::size_t size)
    {
        std::mt19937 random(2);
        std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<std::size_t> offsets;
        char line[320];
        for (unsigned object = 1; out.size() < size; ++object) {
            offsets.push_back(out.size());
            switch (random() % 6) {
            case 0:
            case 1:
                std::snprintf(line, sizeof line,
                              "%u 0 obj\n<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 %u 0 R /F2 %u 0 R "
                              ">> >> /MediaBox [0 0 612 792] /Contents %u 0 R >>\nendobj\n",
                              object, unsigned(3 + random() % 5), unsigned(9 + random() % 5), object + 1);
                out += line;
                break;
            case 2: {
                std::string content = "BT\n/F1 10 Tf\n";
                for (unsigned i = 0, lines = 10 + random() % 30; i < lines; ++i) {
                    std::snprintf(line, sizeof line, "1 0 0 1 72 %u Tm\n(%s %u) Tj\n", 720 - i * 12,
                                  i % 3 ? "Installation and configuration of the library" : "See the release notes",
                                  unsigned(random() % 1000));
                    content += line;
                }
                content += "ET\n";
                std::snprintf(line, sizeof line, "%u 0 obj\n<< /Length %zu >>\nstream\n", object, content.size());
                out += line;
                out += content;
                out += "endstream\nendobj\n";
                break;
            }
            case 3: {
                const std::size_t length = 200 + random() % 3000;
                std::snprintf(line, sizeof line, "%u 0 obj\n<< /Length %zu /Filter /FlateDecode >>\nstream\n", object,
                              length);
                out += line;
                for (std::size_t i = 0; i < length; ++i)
                    out += static_cast<char>(random());
                out += "\nendstream\nendobj\n";
                break;
            }
            case 4: {
                const std::size_t width = 64 + random() % 64, height = 8 + random() % 32;
                std::snprintf(line, sizeof line,
                              "%u 0 obj\n<< /Type /XObject /Subtype /Image /Width %zu /Height %zu "
                              "/BitsPerComponent 8 /ColorSpace /DeviceGray /Length %zu >>\nstream\n",
                              object, width, height, width * height);
                out += line;
                const unsigned base = random() % 200;
                for (std::size_t y = 0; y < height; ++y)
                    for (std::size_t x = 0; x < width; ++x)
                        out += static_cast<char>(base + x * 50 / width + random() % 3);
                out += "\nendstream\nendobj\n";
                break;
            }
            default:
                out += "xref\n0 20\n";
                for (int i = 0; i < 20; ++i) {
                    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[random() % offsets.size()]);
                    out += line;
                }
                for (int i = 0; i < 32; ++i) {
                    const std::uint32_t value = static_cast<std::uint32_t>(out.size() + random() % 4096);
                    for (int b = 0; b < 4; ++b)
                        out += static_cast<char>(value >> (8 * b));
                }
                break;
            }
        }
        out.resize(size);
        return out;
    }

    static std::string incompressible(std::size_t size)
    {
        std::mt19937_64 random(3);
        std::string out(size, '\0');
        for (std::size_t i = 0; i < size; i += 8) {
            const std::uint64_t value = random();
            for (int b = 0; b < 8; ++b)
                out[i + b] = static_cast<char>(value >> (8 * b));
        }
        return out;
    }

    std::string kinds_[3];
    std::string all_;
    std::string repeatedWords_;
};

const char* const kKindNames[] = {"text", "pdf-like", "incompressible", "corpus", "repeated-words"};

std::string_view corpusPart(int kind)
{
    switch (kind) {
    case 3: return Corpus::instance().all();
    case 4: return Corpus::instance().repeatedWords();
    default: return Corpus::instance().kind(kind);
    }
}

std::vector<std::string_view> members(std::string_view data, std::size_t memberSize)
{
    std::vector<std::string_view> result;
    for (std::size_t offset = 0; offset < data.size(); offset += memberSize)
        result.push_back(data.substr(offset, memberSize));
    return result;
}

// One stream through the callbacks, as the archive does it: the reader
// copies from the member, the writer appends to a buffer reused by the caller.
std::size_t ourImplode(std::string_view member, std::string& stream)
{
    stream.clear();
    std::size_t position = 0;
    const Result result = implode(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min(size, member.size() - position);
            std::memcpy(buffer, member.data() + position, count);
            position += count;
            return count;
        },
        [&](const char* buffer, std::size_t size) {
            stream.append(buffer, size);
            return true;
        });
    if (result != Result::Ok)
        throw std::runtime_error("implode failed");
    return stream.size();
}

std::size_t ourExplode(std::string_view stream, std::string& output)
{
    std::size_t position = 0, written = 0;
    const Result result = explode(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min(size, stream.size() - position);
            std::memcpy(buffer, stream.data() + position, count);
            position += count;
            return count;
        },
        [&](const char* buffer, std::size_t size) {
            if (written + size > output.size())
                return false;
            std::memcpy(output.data() + written, buffer, size);
            written += size;
            return true;
        });
    if (result != Result::Ok)
        throw std::runtime_error("explode failed");
    return written;
}

#ifdef LIBRAXIS_HAVE_STORMLIB
std::size_t stormImplode(std::string_view member, std::string& stream)
{
    stream.resize(member.size() * 2 + 64);
    int size = static_cast<int>(stream.size());
    SCompImplode(stream.data(), &size, const_cast<char*>(member.data()), static_cast<int>(member.size()));
    return static_cast<std::size_t>(size);
}

std::size_t stormExplode(std::string_view stream, std::string& output)
{
    int size = static_cast<int>(output.size());
    if (!SCompExplode(output.data(), &size, const_cast<char*>(stream.data()), static_cast<int>(stream.size())))
        throw std::runtime_error("SCompExplode failed");
    return static_cast<std::size_t>(size);
}
#endif

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

using ImplodeFunction = std::size_t (*)(std::string_view, std::string&);
using ExplodeFunction = std::size_t (*)(std::string_view, std::string&);

void BM_DclImplode(benchmark::State& state, ImplodeFunction compress)
{
    const std::string_view data = corpusPart(static_cast<int>(state.range(0)));
    const auto parts = members(data, static_cast<std::size_t>(state.range(1)));
    std::string stream;
    std::size_t compressed = 0;
    const double cpuBefore = threadCpuSeconds();
    for (auto _ : state) {
        compressed = 0;
        for (const auto member : parts)
            compressed += compress(member, stream);
    }
    const double cpuPerPass = (threadCpuSeconds() - cpuBefore) / double(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["ratio_pct"] = 100.0 * double(compressed) / double(data.size());
    state.counters["compressed"] = double(compressed);
    if (compress != ourImplode) {
        // Both goals in one row: the exact difference in bytes, which the
        // rounded sizes do not show, and our speed over this one's (above 1:
        // ours is faster), both timed in CPU seconds of this thread, ours
        // right after this one, over as many passes (at most three).
        const std::size_t passes = std::min<std::size_t>(state.iterations(), 3);
        std::size_t ours = 0;
        const double oursBefore = threadCpuSeconds();
        for (std::size_t pass = 0; pass < passes; ++pass) {
            ours = 0;
            for (const auto member : parts)
                ours += ourImplode(member, stream);
        }
        const double oursPerPass = (threadCpuSeconds() - oursBefore) / double(passes);
        state.counters["libraxis_minus_this"] = double(ours) - double(compressed);
        state.counters["libraxis_speed_over_this"] = oursPerPass > 0 ? cpuPerPass / oursPerPass : 0.0;
    }
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", members of " + std::to_string(state.range(1) / 1024) +
                   " KiB");
}

void BM_DclExplode(benchmark::State& state, ExplodeFunction decompress)
{
    const std::string_view data = corpusPart(static_cast<int>(state.range(0)));
    const std::size_t memberSize = static_cast<std::size_t>(state.range(1));
    std::vector<std::string> streams;
    std::string stream;
    for (const auto member : members(data, memberSize)) {
        ourImplode(member, stream);
        streams.push_back(stream);
    }
    // Room for the member, and more than the stream, which SCompExplode asks for.
    std::string output(memberSize + memberSize / 4 + 64, '\0');
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& s : streams)
            total += decompress(s, output);
        if (total != data.size())
            state.SkipWithError("wrong output size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", members of " + std::to_string(state.range(1) / 1024) +
                   " KiB");
}

void corpusArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int kind = 0; kind < 5; ++kind)
        for (const std::int64_t memberSize : {4 * 1024, 64 * 1024, 8 * 1024 * 1024})
            benchmark->Args({kind, memberSize});
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_DclImplode, libraxis, ourImplode)->Apply(corpusArguments);
BENCHMARK_CAPTURE(BM_DclExplode, libraxis, ourExplode)->Apply(corpusArguments);
#ifdef LIBRAXIS_HAVE_STORMLIB
BENCHMARK_CAPTURE(BM_DclImplode, libstorm, stormImplode)->Apply(corpusArguments);
BENCHMARK_CAPTURE(BM_DclExplode, libstorm, stormExplode)->Apply(corpusArguments);
#endif

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// One member of 1 GiB, decoded into a writer that keeps nothing: the growth
// of resident memory during the call is the decompressor's own.
void BM_DclExplodeOneGibMember(benchmark::State& state)
{
    // Header (binary, 4096), eight literals (72 bits), then the 24-bit token
    // "518 bytes from distance 1" until 1 GiB is reached, then the end code.
    const std::string head("\x00\x06\xc2\x84\x09\x13\x26\x4c\x98\x30\x61", 11);
    const std::string repeat("\x01\xfe\x03", 3);
    const std::string tail("\x01\xff", 2);
    constexpr std::size_t kTarget = std::size_t(1) << 30;
    const std::size_t tokens = (kTarget - 8) / 518;
    for (auto _ : state) {
        std::size_t served = 0, written = 0, peakGrowth = 0;
        const std::size_t before = residentBytes();
        const std::size_t streamSize = head.size() + tokens * repeat.size() + tail.size();
        const Result result = explode(
            [&](char* buffer, std::size_t size) {
                std::size_t count = 0;
                for (; count < size && served < streamSize; ++count, ++served) {
                    const std::size_t body = served - head.size();
                    buffer[count] = served < head.size()            ? head[served]
                                    : body < tokens * repeat.size() ? repeat[body % repeat.size()]
                                                                    : tail[body - tokens * repeat.size()];
                }
                return count;
            },
            [&](const char*, std::size_t size) {
                written += size;
                if (written % (64 * kMiB) < size)
                    peakGrowth = std::max(peakGrowth, residentBytes() - std::min(before, residentBytes()));
                return true;
            });
        if (result != Result::Ok || written != 8 + tokens * 518)
            state.SkipWithError("1 GiB member did not decode");
        state.counters["rss_growth_KiB"] = double(peakGrowth) / 1024.0;
        state.counters["output_MiB"] = double(written) / double(kMiB);
    }
}
BENCHMARK(BM_DclExplodeOneGibMember)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
