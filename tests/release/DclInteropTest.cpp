// Our codec against an independent implementation of the same format: the
// PKWARE-compatible compressor and decompressor of StormLib (libstorm-dev).
// Built only when the library is found (LIBRAXIS_HAVE_STORMLIB).
#ifdef LIBRAXIS_HAVE_STORMLIB

#include <gtest/gtest.h>

#include "release/DclCodec.h"

#include <StormLib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef LIBRAXIS_STORM_HAS_PKLIB
// The library also exports the classic entry points of the compression
// library, with their documented signature, though its header does not
// declare them. Only through them can its ASCII-literal mode be reached.
extern "C" {
// Both functions pull their input and push their output through callbacks that get their block
// size by pointer. The compressor also takes its type and dictionary size by pointer, so callers
// need variables of their own for them.
unsigned int implode(unsigned int (*read)(char* buffer, unsigned int* size, void* parameter),
                     void (*write)(char* buffer, unsigned int* size, void* parameter), char* workBuffer,
                     void* parameter, unsigned int* type, unsigned int* dictionarySize);
unsigned int explode(unsigned int (*read)(char* buffer, unsigned int* size, void* parameter),
                     void (*write)(char* buffer, unsigned int* size, void* parameter), char* workBuffer,
                     void* parameter);
}
#endif

namespace libraxis::dcl {
namespace {

// The sequence of mt19937 for a given seed is fixed by the C++ standard, so a failing input can be
// made again from its size and seed. The cast keeps the low 8 bits of each number.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(generator());
    return data;
}

std::string sampleText(std::size_t size)
{
    static const char* const words[] = {"The ",      "library ", "keeps ", "every ",  "document ", "on ",
                                        "a shelf; ", "search ",  "the ",   "index, ", "open ",     "pages.\n"};
    std::mt19937 generator(3);
    std::string text;
    while (text.size() < size)
        text += words[generator() % std::size(words)];
    // The last word usually runs past the wanted length; cutting it makes the size exact, which
    // matters where the dictionary is chosen by input size.
    text.resize(size);
    return text;
}

struct Input {
    const char* name;
    std::string data;
};

std::vector<Input> inputs()
{
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    std::string mixed;
    // One round adds 40000 + 9000 + 5000 + 256 = 54256 bytes, so 20 rounds pass 1 MiB and the
    // resize cuts the rest. The current length seeds the random part, which therefore differs from
    // round to round, while the text part repeats at a distance no dictionary here can reach.
    while (mixed.size() < (1 << 20))
        mixed += sampleText(40000) + randomBytes(9000, unsigned(mixed.size())) + std::string(5000, '\x20') + allBytes;
    mixed.resize(1 << 20);
    return {
        {"empty", ""},
        {"one byte", "Q"},
        {"all byte values", allBytes},
        {"long run", std::string(200000, '\0')},
        {"text, 1 KiB (1024-byte dictionary)", sampleText(1024)},
        {"text, 2 KiB (2048-byte dictionary)", sampleText(2048)},
        {"text", sampleText(200000)},
        {"random", randomBytes(100000, 8)},
        {"mixed, 1 MiB", mixed},
    };
}

// Runs our compressor from memory to memory. EXPECT is used because ASSERT cannot leave a function
// that returns a value; after a failure the partial stream is still returned and the caller's
// comparison runs too.
std::string ourImplode(const std::string& data, LiteralMode mode = LiteralMode::Binary, unsigned dictionary = 4096)
{
    std::size_t position = 0;
    std::string stream;
    const Result result = implode(
        [&](char* buffer, std::size_t size) {
            // The count shrinks to what is left, and becomes 0 once position reaches the end,
            // which tells the codec that the input is over.
            const std::size_t count = std::min(size, data.size() - position);
            std::memcpy(buffer, data.data() + position, count);
            position += count;
            return count;
        },
        [&](const char* buffer, std::size_t size) {
            stream.append(buffer, size);
            return true;
        },
        mode, dictionary);
    EXPECT_EQ(result, Result::Ok);
    return stream;
}

std::string ourExplode(const std::string& stream)
{
    std::size_t position = 0;
    std::string data;
    const Result result = explode(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min(size, stream.size() - position);
            std::memcpy(buffer, stream.data() + position, count);
            position += count;
            return count;
        },
        [&](const char* buffer, std::size_t size) {
            data.append(buffer, size);
            return true;
        });
    EXPECT_EQ(result, Result::Ok);
    return data;
}

// SCompExplode copies its input unchanged when the output size equals the
// input size, and wants room for at least the input: give it more than both.
std::string theirExplode(const std::string& stream, std::size_t expectedSize)
{
    // The extra byte keeps the output size above the stream size in both cases: 13 expected bytes
    // from an 8-byte stream give a buffer of 14, and random data whose stream is longer than its
    // content gets the stream's length plus 1.
    std::string data(std::max(expectedSize, stream.size()) + 1, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes produced, to which
    // the buffer is then cut.
    int size = static_cast<int>(data.size());
    const int ok = SCompExplode(data.data(), &size, const_cast<char*>(stream.data()), static_cast<int>(stream.size()));
    if (!ok)
        return "<SCompExplode failed>";
    data.resize(static_cast<std::size_t>(size));
    return data;
}

TEST(DclInterop, OurStreamsDecodeWithTheIndependentImplementation)
{
    for (const auto& input : inputs()) {
        SCOPED_TRACE(input.name);
        const std::string stream = ourImplode(input.data);
        if (input.data.empty()) {
            // SCompExplode counts an empty result as failure; its decoder is
            // reached directly below through the classic entry point.
            continue;
        }
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of binary
        // data, as EXPECT_EQ would.
        EXPECT_TRUE(theirExplode(stream, input.data.size()) == input.data);
    }
}

TEST(DclInterop, IndependentStreamsDecodeWithOurs)
{
    for (const auto& input : inputs()) {
        SCOPED_TRACE(input.name);
        // SCompImplode picks the dictionary by input size: 1024 bytes below
        // 1536 bytes of input, 2048 below 3072, else 4096.
        std::string stream(input.data.size() * 2 + 64, '\0');
        int size = static_cast<int>(stream.size());
        SCompImplode(stream.data(), &size, const_cast<char*>(input.data.data()), static_cast<int>(input.data.size()));
        // Stops the test before the two header bytes are looked at, and before a useless size
        // reaches resize.
        ASSERT_GE(size, 2);
        stream.resize(static_cast<std::size_t>(size));
        EXPECT_EQ(stream[0], 0); // binary literals
        // The header stores the dictionary as a power of two: 64 << 4 = 1024, 64 << 5 = 2048, 64
        // << 6 = 4096. The 1024-byte text thus expects 4, the 2048-byte text 5 and the 100000
        // random bytes 6.
        const int expectedDictionaryBits = input.data.size() < 0x600 ? 4 : input.data.size() < 0xC00 ? 5 : 6;
        EXPECT_EQ(stream[1], expectedDictionaryBits);
        EXPECT_TRUE(ourExplode(stream) == input.data);
    }
}

#ifdef LIBRAXIS_STORM_HAS_PKLIB

// Holds both ends of one run of the classic functions. Their callbacks are plain function pointers
// without an object, so the address of the Transfer travels as `parameter` and the static
// functions cast it back. Use a new one for each run, since position and output are not reset.
struct Transfer {
    explicit Transfer(std::string data) : input(std::move(data)) {}

    std::string input;
    std::size_t position = 0;
    std::string output;

    static unsigned int read(char* buffer, unsigned int* size, void* parameter)
    {
        auto* self = static_cast<Transfer*>(parameter);
        const std::size_t count = std::min<std::size_t>(*size, self->input.size() - self->position);
        std::memcpy(buffer, self->input.data() + self->position, count);
        self->position += count;
        return static_cast<unsigned int>(count);
    }
    static void write(char* buffer, unsigned int* size, void* parameter)
    {
        static_cast<Transfer*>(parameter)->output.append(buffer, *size);
    }
};

// The work buffers are 36312 and 12596 bytes on 32-bit systems and somewhat
// larger with 64-bit pointers; 128 KiB leaves room either way.
constexpr std::size_t kWorkBuffer = 128 * 1024;

TEST(DclInterop, BothLiteralModesAndEveryDictionaryThroughTheClassicEntryPoints)
{
    for (const auto& input : inputs()) {
        for (const unsigned type : {0u, 1u}) {
            for (const unsigned dictionary : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(std::string(input.name) + (type ? ", ASCII, " : ", binary, ") +
                             std::to_string(dictionary));
                std::vector<char> work(kWorkBuffer);

                Transfer theirs(input.data);
                // The library takes pointers to these, so it gets copies and the loop values stay
                // as they are for the second half.
                unsigned int theirType = type, theirDictionary = dictionary;
                // The leading :: selects the C functions; without it the names would be looked up
                // in libraxis::dcl first, where our own implode and explode live.
                ASSERT_EQ(
                    ::implode(Transfer::read, Transfer::write, work.data(), &theirs, &theirType, &theirDictionary), 0u);
                EXPECT_TRUE(ourExplode(theirs.output) == input.data);

                Transfer ours(ourImplode(input.data, type ? LiteralMode::Ascii : LiteralMode::Binary, dictionary));
                // The same buffer served the compressor, so its leftovers are cleared before the
                // decompressor starts on it.
                std::fill(work.begin(), work.end(), 0);
                ::explode(Transfer::read, Transfer::write, work.data(), &ours);
                EXPECT_TRUE(ours.output == input.data);
            }
        }
    }
}

#endif

} // namespace
} // namespace libraxis::dcl

#endif
