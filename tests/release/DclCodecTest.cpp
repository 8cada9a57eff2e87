#include <gtest/gtest.h>

#include "release/DclCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace libraxis::dcl {
namespace {

// Results by name, so a failing comparison says which one it got.
std::string name(Result result)
{
    switch (result) {
    case Result::Ok: return "Ok";
    case Result::InvalidLiteralMode: return "InvalidLiteralMode";
    case Result::InvalidDictionarySize: return "InvalidDictionarySize";
    case Result::TruncatedInput: return "TruncatedInput";
    case Result::InvalidDistance: return "InvalidDistance";
    case Result::WriteFailed: return "WriteFailed";
    }
    return "Result " + std::to_string(static_cast<int>(result));
}

// A read callback over `data` that hands out at most `chunk` bytes per call.
struct Source {
    Source(const std::string& data, std::size_t chunk) : data(data), chunk(chunk) {}
    std::size_t operator()(char* buffer, std::size_t size)
    {
        const std::size_t count = std::min({size, chunk, data.size() - position});
        std::memcpy(buffer, data.data() + position, count);
        position += count;
        return count;
    }
    const std::string& data;
    std::size_t chunk;
    std::size_t position = 0;
};

std::string compress(const std::string& data, LiteralMode mode = LiteralMode::Binary, unsigned dictionary = 4096,
                     std::size_t chunk = 1 << 20)
{
    std::string stream;
    Source source(data, chunk);
    const Result result = implode(
        std::ref(source),
        [&](const char* buffer, std::size_t size) {
            stream.append(buffer, size);
            return true;
        },
        mode, dictionary);
    EXPECT_EQ(result, Result::Ok);
    return stream;
}

struct Decoded {
    Result result;
    std::string data;
    std::size_t bytesRead;
};

Decoded decompress(const std::string& stream, std::size_t chunk = 1 << 20)
{
    Decoded decoded{};
    Source source(stream, chunk);
    decoded.result = explode(std::ref(source), [&](const char* buffer, std::size_t size) {
        decoded.data.append(buffer, size);
        return true;
    });
    decoded.bytesRead = source.position;
    return decoded;
}

// Writes hand-made streams: fields of the format, least significant bit first.
class BitPacker {
public:
    BitPacker(int literalMode, int dictionaryBits)
        : bytes_{static_cast<char>(literalMode), static_cast<char>(dictionaryBits)}
    {
    }
    BitPacker& bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++bitCount_) {
            if (bitCount_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() = static_cast<char>(bytes_.back() | (1 << (bitCount_ % 8)));
        }
        return *this;
    }
    BitPacker& literal(unsigned char byte) { return bits(0, 1).bits(byte, 8); }
    // A match of length 3 (shortest length code: 2 one bits) whose distance
    // has 0 as its high part (shortest distance code: 2 one bits), so the
    // distance is the low bits + 1.
    BitPacker& match3(std::uint32_t distanceLowBits, int lowBitCount)
    {
        return bits(1, 1).bits(0b11, 2).bits(0b11, 2).bits(distanceLowBits, lowBitCount);
    }
    // Length 519: the longest length code (7 zero bits) with 8 extra one bits.
    BitPacker& end() { return bits(1, 1).bits(0, 7).bits(0xFF, 8); }
    std::string str() const { return bytes_; }

private:
    std::string bytes_;
    int bitCount_ = 0;
};

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(generator());
    return data;
}

// Twelve words in random order: every word recurs hundreds of times in the
// dictionary, and the long matches are the rare runs of the same words.
std::string repeatedWords(std::size_t size, unsigned seed)
{
    static const char* const words[] = {"the",    "library", "of",  "documents", "and",     "a",
                                        "search", "for",     "in",  "index",     "release", "package"};
    std::mt19937 generator(seed);
    std::string data;
    while (data.size() < size) {
        data += words[generator() % std::size(words)];
        data += ' ';
    }
    data.resize(size);
    return data;
}

std::string sampleText(std::size_t size)
{
    static const char* const words[] = {"library ", "shelf ",  "document ", "the ",      "of ",
                                        "search ",  "index, ", "release ",  "package. ", "install\n",
                                        "Chapter ", "page ",   "reader ",   "1997 ",     "archive "};
    std::mt19937 generator(7);
    std::string text;
    while (text.size() < size)
        text += words[generator() % std::size(words)];
    text.resize(size);
    return text;
}

std::string allByteValues()
{
    std::string data;
    for (int i = 0; i < 256; ++i)
        data += static_cast<char>(i);
    return data;
}

// Text from an independent encoder (the PKWARE library's own format, made by
// another implementation), in both literal modes and every dictionary size.
const char kFixtureText[] = "Installing the library: open the shelf, search the index; open the shelf again.\n";
const struct {
    const char* name;
    std::string stream;
} kForeignStreams[] = {
    {"binary, 1024",
     std::string("\x00\x04\x92\xb8\x99\x43\x27\x0c\x1b\x36\x69\xdc\x9c\x01\x41\x07\x4d\x19\x90\x2d\x88\x91\x13\x46"
                 "\x4e\x1e\x1d\x20\xde\xc0\x29\xe3\xd6\x1d\xe6\xf6\xb1\x31\xc3\xb2\xad\xb2\x8d\x1a\x83\xd6\x1d\xeb"
                 "\x8c\x4c\x19\x3c\x3b\xf1\x15\x40\x84\x39\x13\xb6\x01\x2e\x14\x02\xfe\x01",
                 66)},
    {"binary, 2048",
     std::string("\x00\x05\x92\xb8\x99\x43\x27\x0c\x1b\x36\x69\xdc\x9c\x01\x41\x07\x4d\x19\x90\x2d\x88\x91\x13\x46"
                 "\x4e\x1e\x1d\x20\xde\xc0\x29\xe3\xd6\x47\x73\xfb\xd8\x98\x61\xd9\x56\xd9\x46\x8d\x41\xeb\xe3\x3a"
                 "\x23\x53\x06\xcf\x4e\x7c\x07\x20\xc2\x9c\x09\xdb\x00\x17\x0a\x01\xff",
                 65)},
    {"binary, 4096",
     std::string("\x00\x06\x92\xb8\x99\x43\x27\x0c\x1b\x36\x69\xdc\x9c\x01\x41\x07\x4d\x19\x90\x2d\x88\x91\x13\x46"
                 "\x4e\x1e\x1d\x20\xde\xc0\x29\xe3\xd6\x47\xe6\xf6\xb1\x31\xc3\xb2\xad\xb2\x8d\x1a\x83\xd6\x47\xeb"
                 "\x8c\x4c\x19\x3c\x3b\xf1\x87\x40\x84\x39\x13\xb6\x01\x2e\x14\x02\xfe\x01",
                 66)},
    {"ASCII, 1024",
     std::string("\x01\x04\x02\x43\x55\x1c\xd3\xb4\x0c\xaa\x57\x28\xb6\xdf\x82\xa9\x39\x1a\x38\x68\x5e\x27\xd9\x46"
                 "\x77\xa8\xfb\x26\x0d\x7f\x5b\x7b\xa3\x0c\x4a\x77\xac\x33\xdd\x06\x0f\x8c\xe2\x2b\xbc\x43\x75\x36"
                 "\x80\x47\x1c\xf0\x0f",
                 53)},
    {"ASCII, 2048",
     std::string("\x01\x05\x02\x43\x55\x1c\xd3\xb4\x0c\xaa\x57\x28\xb6\xdf\x82\xa9\x39\x1a\x38\x68\x5e\x27\xd9\x46"
                 "\x1f\xd5\x7d\x93\x86\xbf\xad\xbd\x51\x06\xa5\x8f\xeb\x4c\xb7\xc1\x03\xa3\xf8\x0e\xde\xa1\x3a\x1b"
                 "\xc0\x23\x0e\xf8\x07",
                 53)},
    {"ASCII, 4096",
     std::string("\x01\x06\x02\x43\x55\x1c\xd3\xb4\x0c\xaa\x57\x28\xb6\xdf\x82\xa9\x39\x1a\x38\x68\x5e\x27\xd9\x46"
                 "\x1f\xa9\xfb\x26\x0d\x7f\x5b\x7b\xa3\x0c\x4a\x1f\xad\x33\xdd\x06\x0f\x8c\xe2\x0f\xbd\x43\x75\x36"
                 "\x80\x47\x1c\xf0\x0f",
                 53)},
};

TEST(DclExplode, DecodesKnownStreams)
{
    // The example of the published format description.
    const Decoded example = decompress(std::string("\x00\x04\x82\x24\x25\x8f\x80\x7f", 8));
    EXPECT_EQ(example.result, Result::Ok);
    EXPECT_EQ(example.data, "AIAIAIAIAIAIA");

    for (const auto& fixture : kForeignStreams) {
        SCOPED_TRACE(fixture.name);
        for (const std::size_t chunk : {std::size_t(1), std::size_t(1) << 20}) {
            const Decoded decoded = decompress(fixture.stream, chunk);
            EXPECT_EQ(decoded.result, Result::Ok);
            EXPECT_EQ(decoded.data, kFixtureText);
        }
    }
}

TEST(DclExplode, DecodesHandMadeCornerCases)
{
    const struct {
        const char* name;
        std::string stream;
        std::string expected;
    } cases[] = {
        // Length 2 carries 2 low distance bits whatever the dictionary; its
        // code is the first one of three bits (101 in stream order).
        {"length 2",
         BitPacker(0, 6).literal('x').literal('y').bits(1, 1).bits(0b101, 3).bits(0b11, 2).bits(1, 2).end().str(),
         "xyxy"},
        // Distance 1 repeats the last byte; the copy overlaps itself.
        {"overlapping copy", BitPacker(0, 4).literal('z').match3(0, 4).end().str(), "zzzz"},
        // Dictionary sizes differ in the number of low distance bits.
        {"1024: 4 low bits", BitPacker(0, 4).literal('a').literal('b').literal('c').match3(2, 4).end().str(), "abcabc"},
        {"2048: 5 low bits", BitPacker(0, 5).literal('a').literal('b').literal('c').match3(2, 5).end().str(), "abcabc"},
        {"4096: 6 low bits", BitPacker(0, 6).literal('a').literal('b').literal('c').match3(2, 6).end().str(), "abcabc"},
        {"only the end code", BitPacker(1, 6).end().str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decompress(c.stream);
        EXPECT_EQ(decoded.result, Result::Ok);
        EXPECT_EQ(decoded.data, c.expected);
    }
}

TEST(DclExplode, ReportsBadInput)
{
    BitPacker fullWindow(0, 6);
    for (int i = 0; i < 4095; ++i)
        fullWindow.literal('q');
    // High distance symbol 63 (its code is eight zero bits) with all low bits set: distance 4096.
    const auto farthest = [](BitPacker packer) {
        return packer.bits(1, 1).bits(0b11, 2).bits(0, 8).bits(63, 6).end().str();
    };

    const struct {
        const char* name;
        std::string stream;
        Result expected;
    } cases[] = {
        {"empty", "", Result::TruncatedInput},
        {"one header byte", std::string(1, '\0'), Result::TruncatedInput},
        {"header only", std::string("\x00\x06", 2), Result::TruncatedInput},
        {"literal mode 2", std::string("\x02\x06", 2) + BitPacker(0, 6).literal('a').end().str().substr(2),
         Result::InvalidLiteralMode},
        {"literal mode 255 alone", "\xff", Result::InvalidLiteralMode},
        {"dictionary byte 3", std::string("\x00\x03", 2), Result::InvalidDictionarySize},
        {"dictionary byte 7", std::string("\x01\x07\xff", 3), Result::InvalidDictionarySize},
        {"copy before any output", BitPacker(0, 6).match3(0, 6).end().str(), Result::InvalidDistance},
        {"copy two back after one byte", BitPacker(0, 6).literal('a').match3(1, 6).end().str(),
         Result::InvalidDistance},
        {"4096 back after 4095 bytes", farthest(fullWindow), Result::InvalidDistance},
        {"4096 back after 4096 bytes", farthest(fullWindow.literal('r')), Result::Ok},
        {"stream cut inside the end code", BitPacker(0, 6).literal('a').end().str().substr(0, 4),
         Result::TruncatedInput},
        {"tokens but no end code", BitPacker(0, 6).literal('a').literal('b').str(), Result::TruncatedInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {std::size_t(1), std::size_t(1) << 20})
            EXPECT_EQ(name(decompress(c.stream, chunk).result), name(c.expected));
    }
}

TEST(DclExplode, EveryCutOfAValidStreamIsTruncated)
{
    const std::string streams[] = {
        compress(sampleText(3000)),
        compress(sampleText(3000), LiteralMode::Ascii, 1024),
        compress(randomBytes(300, 3)),
        kForeignStreams[4].stream,
    };
    for (const auto& stream : streams) {
        for (std::size_t length = 0; length < stream.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_EQ(name(decompress(stream.substr(0, length), length % 3 == 0 ? 1 : 1 << 20).result),
                      "TruncatedInput");
        }
    }
}

TEST(DclExplode, StopsAtTheEndCodeWithoutReadingFurther)
{
    const std::string first = sampleText(20000);
    const std::string second = "second member";
    const std::string joined = compress(first) + compress(second);
    const std::size_t firstLength = compress(first).size();

    // One byte per call: not a single read past the first stream.
    const Decoded bytewise = decompress(joined, 1);
    EXPECT_EQ(bytewise.result, Result::Ok);
    EXPECT_EQ(bytewise.data, first);
    EXPECT_EQ(bytewise.bytesRead, firstLength);

    const Decoded rest = decompress(joined.substr(firstLength), 1);
    EXPECT_EQ(rest.result, Result::Ok);
    EXPECT_EQ(rest.data, second);
}

TEST(DclExplode, AStreamWithoutEndIsStoppedByTheWriter)
{
    // Eight literals fill 72 bits, then the 24-bit token "518 bytes from
    // distance 1" repeats for ever: input without end, output growing fast.
    BitPacker prefix(0, 6);
    for (int i = 0; i < 8; ++i)
        prefix.literal('a');
    const std::string head = prefix.str();
    const std::string repeat =
        BitPacker(0, 6).bits(1, 1).bits(0, 7).bits(254, 8).bits(0b11, 2).bits(0, 6).str().substr(2);
    ASSERT_EQ(repeat.size(), 3u);

    std::size_t served = 0;
    const auto endless = [&](char* buffer, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, ++served)
            buffer[i] = served < head.size() ? head[served] : repeat[(served - head.size()) % repeat.size()];
        return size;
    };
    constexpr std::size_t kCap = 16 << 20;
    std::size_t written = 0;
    bool allA = true;
    const Result result = explode(endless, [&](const char* buffer, std::size_t size) {
        allA = allA && std::all_of(buffer, buffer + size, [](char c) { return c == 'a'; });
        if (written + size > kCap)
            return false;
        written += size;
        return true;
    });
    EXPECT_EQ(result, Result::WriteFailed);
    EXPECT_TRUE(allA);
    EXPECT_GT(written, kCap - (128 << 10));
    EXPECT_LT(served, kCap / 100); // about 3 input bytes per 518 output bytes
}

TEST(DclCodec, RoundTripsInEveryModeThroughTinyAndLargeReads)
{
    std::string mixed;
    while (mixed.size() < (1 << 20))
        mixed +=
            sampleText(50000) + randomBytes(20000, unsigned(mixed.size())) + std::string(30000, '\0') + allByteValues();
    // Data repeated exactly one dictionary back, to reach the largest distance.
    const std::string block = randomBytes(4096, 11);

    const struct {
        const char* name;
        std::string data;
    } inputs[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"two bytes", "xy"},
        {"all byte values", allByteValues() + allByteValues()},
        {"long run", std::string(100000, 'r')},
        {"short periods", std::string(300, 'a') + "abababababababab" + "abcabcabcabcabc" + "abcdefgabcdefgabcdefg"},
        {"text", sampleText(100000)},
        {"random", randomBytes(70000, 5)},
        {"repeated words", repeatedWords(300000, 6)},
        {"block repeated at 1024", block.substr(0, 1024) + block.substr(0, 1024) + block.substr(0, 1024)},
        {"block repeated at 4096", block + block},
        {"mixed, 1 MiB", mixed},
    };
    for (const auto& input : inputs) {
        for (const LiteralMode mode : {LiteralMode::Binary, LiteralMode::Ascii}) {
            for (const unsigned dictionary : {1024u, 2048u, 4096u}) {
                const bool small = input.data.size() <= 100000;
                for (const std::size_t chunk : {small ? std::size_t(1) : std::size_t(999), std::size_t(1) << 20}) {
                    SCOPED_TRACE(std::string(input.name) + (mode == LiteralMode::Ascii ? ", ASCII, " : ", binary, ") +
                                 std::to_string(dictionary) + ", reads of " + std::to_string(chunk));
                    const std::string stream = compress(input.data, mode, dictionary, chunk);
                    ASSERT_GE(stream.size(), 2u);
                    EXPECT_EQ(stream[0], mode == LiteralMode::Ascii ? 1 : 0);
                    EXPECT_EQ(stream[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6);
                    const Decoded decoded = decompress(stream, chunk);
                    EXPECT_EQ(decoded.result, Result::Ok);
                    EXPECT_TRUE(decoded.data == input.data);
                    EXPECT_EQ(decoded.bytesRead, stream.size());
                }
            }
        }
    }
}

TEST(DclImplode, OutputDependsOnlyOnTheData)
{
    const std::string data = sampleText(150000) + randomBytes(10000, 9);
    const std::string whole = compress(data);
    EXPECT_EQ(compress(data, LiteralMode::Binary, 4096, 1), whole);
    EXPECT_EQ(compress(data, LiteralMode::Binary, 4096, 4097), whole);
}

TEST(DclImplode, SmallInputsDecodeAndDoNotDependOnTheReads)
{
    // An input no larger than the dictionary is searched more cheaply. Which
    // search runs must depend on the whole input, not on the pieces the
    // reader hands out, and either must give a stream that decodes; sizes
    // just below, at and above the bound.
    const struct {
        const char* name;
        std::string data;
    } inputs[] = {
        {"repeated words, 4095 bytes", repeatedWords(4095, 8)},
        {"repeated words, 4096 bytes", repeatedWords(4096, 8)},
        {"repeated words, 4097 bytes", repeatedWords(4097, 8)},
        {"text, 4096 bytes", sampleText(4096)},
        {"text, 4097 bytes", sampleText(4097)},
        {"random, 4096 bytes", randomBytes(4096, 3)},
        {"one run, 4096 bytes", std::string(4096, 'r')},
    };
    for (const auto& input : inputs) {
        for (const LiteralMode mode : {LiteralMode::Binary, LiteralMode::Ascii}) {
            SCOPED_TRACE(std::string(input.name) + (mode == LiteralMode::Ascii ? ", ASCII" : ", binary"));
            const std::string whole = compress(input.data, mode);
            for (const std::size_t chunk : {std::size_t(1), std::size_t(4095)})
                EXPECT_EQ(compress(input.data, mode, 4096, chunk), whole) << "reads of " << chunk;
            const Decoded decoded = decompress(whole);
            EXPECT_EQ(decoded.result, Result::Ok);
            EXPECT_TRUE(decoded.data == input.data);
        }
    }
}

TEST(DclImplode, SmallInputsFindMatchesUpToTheLastBytes)
{
    // A whole small input is linked into the search tables before it is
    // searched; its last three positions have too few bytes after them to be
    // linked, and find their matches another way. Every input must decode,
    // with every dictionary (the links reach further back than the smaller
    // dictionaries allow).
    const std::string block = randomBytes(1500, 21);
    const struct {
        const char* name;
        std::string data;
    } inputs[] = {
        {"one byte", "a"},
        {"two equal bytes", "aa"},
        {"three equal bytes", "aaa"},
        {"four equal bytes", "aaaa"},
        {"a pair repeated at the end", "zabcab"},
        {"three bytes repeated at the end", "zabcdabc"},
        {"all equal, 4096 bytes", std::string(4096, '\0')},
        {"block repeated 1500 back", block + block},
        {"block repeated 3000 back", block + randomBytes(1500, 22) + block.substr(0, 1096)},
        {"repeated words, 4096 bytes", repeatedWords(4096, 9)},
    };
    for (const auto& input : inputs) {
        for (const LiteralMode mode : {LiteralMode::Binary, LiteralMode::Ascii}) {
            for (const unsigned dictionary : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(std::string(input.name) + (mode == LiteralMode::Ascii ? ", ASCII, " : ", binary, ") +
                             std::to_string(dictionary));
                const Decoded decoded = decompress(compress(input.data, mode, dictionary));
                EXPECT_EQ(decoded.result, Result::Ok);
                EXPECT_TRUE(decoded.data == input.data);
            }
        }
    }
    // The matches of the last positions are found: a pair or three bytes
    // repeated at the very end cost less than new bytes there.
    EXPECT_LT(compress("zabcdab").size(), compress("zabcdxy").size());
    EXPECT_LT(compress("zabcdeabc").size(), compress("zabcdexyz").size());
    // A block repeated 3000 bytes back is found with the largest dictionary
    // (and, above, not used with the smaller ones).
    const std::string far = block + randomBytes(1500, 22) + block.substr(0, 1096);
    EXPECT_LT(compress(far, LiteralMode::Binary, 4096).size() + 1000, compress(far, LiteralMode::Binary, 2048).size());
}

TEST(DclImplode, CodesRepetitionCompactly)
{
    // 1 MiB of one byte: a literal, then matches of the longest length
    // (518 bytes in 3 bytes each).
    EXPECT_LT(compress(std::string(1 << 20, '\0')).size(), 6200u);
    // Text from a small vocabulary shrinks to well under half.
    EXPECT_LT(compress(sampleText(100000)).size(), 40000u);
    // Twelve words in random order: the runs of the same words, up to four
    // KiB back, must be found (a search that stops at the nearest few
    // occurrences of the first word gives 21.4 %).
    EXPECT_LT(compress(repeatedWords(1 << 20, 7)).size(), (1u << 20) * 19 / 100);
    // The same in pieces of 4 KiB, each a stream of its own: with little
    // history and the cheaper search of small inputs, the runs must still be
    // found (21.0 %; the nearest few occurrences of the first word alone
    // give 23 %).
    const std::string words = repeatedWords(1 << 20, 7);
    std::size_t pieces = 0;
    for (std::size_t offset = 0; offset < words.size(); offset += 4096)
        pieces += compress(words.substr(offset, 4096)).size();
    EXPECT_LT(pieces, (1u << 20) * 22 / 100);
    // Incompressible data costs 9 bits a byte, plus header and end code.
    EXPECT_LE(compress(randomBytes(80000, 1)).size(), 90000u + 5u);
}

TEST(DclImplode, RejectsBadParametersBeforeReading)
{
    const struct {
        LiteralMode mode;
        unsigned dictionary;
        Result expected;
    } cases[] = {
        {LiteralMode::Binary, 512, Result::InvalidDictionarySize},
        {LiteralMode::Binary, 8192, Result::InvalidDictionarySize},
        {LiteralMode::Ascii, 0, Result::InvalidDictionarySize},
        {static_cast<LiteralMode>(2), 4096, Result::InvalidLiteralMode},
    };
    for (const auto& c : cases) {
        bool read = false, written = false;
        EXPECT_EQ(name(implode(
                      [&](char*, std::size_t) {
                          read = true;
                          return std::size_t(0);
                      },
                      [&](const char*, std::size_t) {
                          written = true;
                          return true;
                      },
                      c.mode, c.dictionary)),
                  name(c.expected));
        EXPECT_FALSE(read);
        EXPECT_FALSE(written);
    }
}

TEST(DclCodec, StopsWhenTheWriterRefuses)
{
    const std::string data = sampleText(300000) + randomBytes(300000, 2);
    const std::string stream = compress(data);
    for (const std::size_t acceptedCalls : {0, 1, 3}) {
        SCOPED_TRACE(acceptedCalls);
        std::size_t calls = 0, callsAfterRefusal = 0;
        bool refused = false;
        const WriteCallback refusing = [&](const char*, std::size_t) {
            if (refused)
                ++callsAfterRefusal;
            refused = refused || calls++ >= acceptedCalls;
            return !refused;
        };
        Source compressed(stream, 1 << 20);
        EXPECT_EQ(explode(std::ref(compressed), refusing), Result::WriteFailed);
        EXPECT_EQ(callsAfterRefusal, 0u);

        calls = callsAfterRefusal = 0;
        refused = false;
        Source plain(data, 1 << 20);
        EXPECT_EQ(implode(std::ref(plain), refusing), Result::WriteFailed);
        EXPECT_EQ(callsAfterRefusal, 0u);
    }
}

} // namespace
} // namespace libraxis::dcl
