#pragma once
// The fixed prefix codes of the DCL implode format and the tables the
// compressor and decompressor derive from them at compile time.
//
// The format has three fixed codes: one for match lengths (16 symbols), one
// for the high six bits of a distance (64 symbols) and one for literals in
// ASCII mode (256 symbols). Each is given by its code lengths alone. Codes of
// equal length are numbered in symbol order, shorter codes first, counting
// from zero; the stream carries every code with its bits inverted and its
// first bit in the lowest bit position (bits are packed least significant
// first). The functions below turn the lengths into the exact bit patterns
// as they appear in the stream, so that writing a code is one shift and or.

#include <array>
#include <cstddef>
#include <cstdint>

namespace libraxis::dcl::detail {

inline constexpr unsigned kMinMatch = 2;
inline constexpr unsigned kMaxMatch = 518;
// Coded like a match length; marks the end of the stream.
inline constexpr unsigned kEndOfStream = 519;
// The largest dictionary; the decompressor always keeps this much history.
inline constexpr unsigned kMaxDictionary = 4096;
// A length-2 match carries only two low distance bits, so it reaches 256 bytes back.
inline constexpr unsigned kMaxDistanceOfLength2 = 256;

// Length symbols in code order: the base length and the number of extra bits
// that follow the code (least significant first) and are added to the base.
inline constexpr std::array<std::uint16_t, 16> kLengthBase = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<std::uint8_t, 16> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<std::uint8_t, 16> kLengthCodeLengths = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

inline constexpr std::array<std::uint8_t, 64> kDistanceCodeLengths = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// Code lengths of the 256 byte values in ASCII literal mode: short codes for
// letters, digits and punctuation, long ones for control and high bytes.
inline constexpr std::array<std::uint8_t, 256> kAsciiCodeLengths = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, //
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  //
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11, //
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  //
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,  //
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  //
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, //
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13, //
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, //
};

// The bit pattern of every symbol as it is written to the stream (ready to be
// put at the next free bit position), computed from the code lengths.
template <std::size_t N> constexpr std::array<std::uint16_t, N> streamCodes(const std::array<std::uint8_t, N>& lengths)
{
    constexpr unsigned kLongest = 16;
    std::array<unsigned, kLongest + 1> countOfLength{};
    for (const auto length : lengths)
        ++countOfLength[length];
    std::array<unsigned, kLongest + 1> nextCode{};
    unsigned code = 0;
    for (unsigned length = 1; length <= kLongest; ++length) {
        code = (code + countOfLength[length - 1]) << 1;
        nextCode[length] = code;
    }
    std::array<std::uint16_t, N> result{};
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        const unsigned length = lengths[symbol];
        const unsigned inverted = ~nextCode[length]++ & ((1u << length) - 1);
        unsigned reversed = 0;
        for (unsigned bit = 0; bit < length; ++bit)
            reversed |= ((inverted >> (length - 1 - bit)) & 1u) << bit;
        result[symbol] = static_cast<std::uint16_t>(reversed);
    }
    return result;
}

// A code whose lengths fill the code space exactly decodes every bit pattern,
// so the decompressor never meets an invalid code.
template <std::size_t N> constexpr bool isComplete(const std::array<std::uint8_t, N>& lengths)
{
    unsigned long long space = 0;
    for (const auto length : lengths)
        space += 1ull << (16 - length);
    return space == 1ull << 16;
}
static_assert(isComplete(kLengthCodeLengths));
static_assert(isComplete(kDistanceCodeLengths));
static_assert(isComplete(kAsciiCodeLengths));

inline constexpr auto kLengthCodes = streamCodes(kLengthCodeLengths);
inline constexpr auto kDistanceCodes = streamCodes(kDistanceCodeLengths);
inline constexpr auto kAsciiCodes = streamCodes(kAsciiCodeLengths);

// Decoding by table look-up: the next `Bits` bits of the stream index an
// entry holding the symbol and the length of its code.
struct DecodeEntry {
    std::uint8_t symbol;
    std::uint8_t length;
};

template <unsigned Bits, std::size_t N>
constexpr std::array<DecodeEntry, (1u << Bits)> decodeTable(const std::array<std::uint8_t, N>& lengths)
{
    const auto codes = streamCodes(lengths);
    std::array<DecodeEntry, (1u << Bits)> table{};
    for (std::size_t symbol = 0; symbol < N; ++symbol)
        for (unsigned high = 0; high < (1u << (Bits - lengths[symbol])); ++high)
            table[codes[symbol] | (high << lengths[symbol])] = {static_cast<std::uint8_t>(symbol), lengths[symbol]};
    return table;
}

inline constexpr unsigned kLengthLookupBits = 7;
inline constexpr unsigned kDistanceLookupBits = 8;
inline constexpr unsigned kAsciiLookupBits = 13;

// A length code read in one look-up: the base and the extra bits are folded
// in so the decompressor needs a single table for the match length.
struct LengthEntry {
    std::uint16_t base;
    std::uint8_t codeLength;
    std::uint8_t extraBits;
};

constexpr std::array<LengthEntry, (1u << kLengthLookupBits)> lengthDecodeTable()
{
    const auto symbols = decodeTable<kLengthLookupBits>(kLengthCodeLengths);
    std::array<LengthEntry, (1u << kLengthLookupBits)> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {kLengthBase[symbols[i].symbol], symbols[i].length, kLengthExtraBits[symbols[i].symbol]};
    return table;
}

// A match length (2 ... 518, or the end-of-stream value 519) coded together
// with its flag bit: the bits to write and how many there are.
struct LengthEncoding {
    std::uint32_t bits;
    std::uint32_t count;
};

constexpr std::array<LengthEncoding, kEndOfStream + 1> lengthEncodeTable()
{
    std::array<LengthEncoding, kEndOfStream + 1> table{};
    for (unsigned symbol = 0; symbol < 16; ++symbol) {
        for (unsigned extra = 0; extra < (1u << kLengthExtraBits[symbol]); ++extra) {
            const unsigned length = kLengthBase[symbol] + extra;
            const unsigned codeLength = kLengthCodeLengths[symbol];
            table[length] = {1u | (kLengthCodes[symbol] << 1) | (extra << (1 + codeLength)),
                             1u + codeLength + kLengthExtraBits[symbol]};
        }
    }
    return table;
}

} // namespace libraxis::dcl::detail
