// The DCL implode decompressor.
//
// Input arrives through the read callback into a fixed buffer; the decoded
// bytes go into a fixed window that keeps the last 4096 bytes of history in
// front of the bytes not yet handed to the write callback. Memory use is the
// same for a member of a few bytes and one of gigabytes.
//
// Tokens are decoded on one of two paths. While at least 8 bytes are
// buffered, 56 or more bits are loaded at once and a whole token (at most 30
// bits) is decoded without any check. Near the end of the buffered bytes,
// each field of the token asks for exactly the bits it needs and the read
// callback is called only when those bits are not there yet. A valid stream
// ends with the 16-bit end code and every other token is followed by it, so
// the decoder never asks the callback for a byte after the end code; input
// that ends earlier is reported as truncated.

#include "release/DclCodec.h"
#include "release/DclTables.h"

#include <bit>
#include <cstring>
#include <memory>

namespace libraxis::dcl {
namespace {

using namespace detail;

constexpr auto kLengthTable = lengthDecodeTable();
constexpr auto kDistanceTable = decodeTable<kDistanceLookupBits>(kDistanceCodeLengths);
constexpr auto kAsciiTable = decodeTable<kAsciiLookupBits>(kAsciiCodeLengths);

constexpr std::size_t kInputSize = 32 * 1024;
// Output is handed on in chunks of this size; a larger chunk means fewer
// callback calls and fewer moves of the history to the front.
constexpr std::size_t kOutputChunk = 64 * 1024;
// Copies run in blocks of 8 bytes and may write up to 7 bytes past the match.
constexpr std::size_t kCopySlack = 16;
// Flag, length code and extra bits, distance code and low bits.
constexpr unsigned kLongestToken = 1 + 7 + 8 + 8 + 6;
static_assert(kLongestToken <= 56, "one load of the bit buffer holds a whole token");

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

enum class Step { Continue, End, Truncated, BadDistance };

// The bits not yet used, least significant first, and the next input byte.
// The bits above `count` may hold the start of that byte (load() leaves
// them there); fetchBits() clears them before it adds a byte.
struct BitState {
    std::uint64_t buffer = 0;
    unsigned count = 0;
    const std::uint8_t* in = nullptr;

    // At least 8 bytes must be buffered.
    void load()
    {
        buffer |= load64(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
    }
    std::uint64_t peek(unsigned bits) const { return buffer & ((std::uint64_t(1) << bits) - 1); }
    void drop(unsigned bits)
    {
        buffer >>= bits;
        count -= bits;
    }
};

class Exploder {
public:
    Exploder(const ReadCallback& read, const WriteCallback& write) : read_(read), write_(write) {}

    Result run();

private:
    Result decode(bool asciiLiterals, unsigned dictionaryBits);
    // Decodes one token into window_ at `position`. Fast: the bits were
    // just loaded (at least 56). Careful: every field first makes sure of
    // its bits and may call the read callback for them. The fast path works
    // on a copy of the bit state in local variables, which the compiler can
    // keep in registers.
    template <bool Careful>
    Step token(BitState& bits, std::size_t& position, bool asciiLiterals, unsigned dictionaryBits);

    template <bool Careful> bool need(BitState& bits, unsigned count)
    {
        if constexpr (Careful)
            return bits.count >= count || fetchBits(count);
        else
            return true;
    }
    // Works on state_.
    bool fetchBits(unsigned count);
    bool readInput();

    void copyMatch(std::uint8_t* to, std::size_t distance, std::size_t length);
    bool flush(std::size_t end);

    const ReadCallback& read_;
    const WriteCallback& write_;

    std::uint8_t input_[kInputSize];
    const std::uint8_t* inEnd_ = input_;
    bool inputEnded_ = false;
    BitState state_{0, 0, input_};

    // [0, kMaxDictionary) history, then the bytes of the current chunk.
    std::uint8_t window_[kMaxDictionary + kOutputChunk + kMaxMatch + kCopySlack];
    std::size_t flushed_ = 0; // window_[flushed_, position) is not yet written out
};

bool Exploder::readInput()
{
    state_.in = inEnd_ = input_;
    if (inputEnded_)
        return false;
    const std::size_t delivered = read_(reinterpret_cast<char*>(input_), kInputSize);
    if (delivered == 0) {
        inputEnded_ = true;
        return false;
    }
    inEnd_ = input_ + (delivered < kInputSize ? delivered : kInputSize);
    return true;
}

bool Exploder::fetchBits(unsigned count)
{
    while (state_.count < count) {
        if (state_.in == inEnd_ && !readInput())
            return false;
        state_.buffer &= (std::uint64_t(1) << state_.count) - 1;
        state_.buffer |= std::uint64_t(*state_.in++) << state_.count;
        state_.count += 8;
    }
    return true;
}

Result Exploder::run()
{
    if (!need<true>(state_, 8))
        return Result::TruncatedInput;
    const unsigned literalMode = static_cast<unsigned>(state_.peek(8));
    state_.drop(8);
    if (literalMode > 1)
        return Result::InvalidLiteralMode;
    if (!need<true>(state_, 8))
        return Result::TruncatedInput;
    const unsigned dictionaryBits = static_cast<unsigned>(state_.peek(8));
    state_.drop(8);
    if (dictionaryBits < 4 || dictionaryBits > 6)
        return Result::InvalidDictionarySize;
    return decode(literalMode == 1, dictionaryBits);
}

template <bool Careful>
inline Step Exploder::token(BitState& bits, std::size_t& position, bool asciiLiterals, unsigned dictionaryBits)
{
    if (!need<Careful>(bits, 1))
        return Step::Truncated;
    if (bits.peek(1) == 0) {
        if (asciiLiterals) {
            if (!need<Careful>(bits, 1 + kAsciiLookupBits))
                return Step::Truncated;
            const DecodeEntry entry = kAsciiTable[bits.peek(1 + kAsciiLookupBits) >> 1];
            window_[position++] = entry.symbol;
            bits.drop(1 + entry.length);
        } else {
            if (!need<Careful>(bits, 9))
                return Step::Truncated;
            window_[position++] = static_cast<std::uint8_t>(bits.peek(9) >> 1);
            bits.drop(9);
        }
        return Step::Continue;
    }

    if (!need<Careful>(bits, 1 + kLengthLookupBits))
        return Step::Truncated;
    const LengthEntry lengthEntry = kLengthTable[bits.peek(1 + kLengthLookupBits) >> 1];
    bits.drop(1 + lengthEntry.codeLength);
    if (!need<Careful>(bits, lengthEntry.extraBits))
        return Step::Truncated;
    const std::size_t length = lengthEntry.base + bits.peek(lengthEntry.extraBits);
    bits.drop(lengthEntry.extraBits);
    if (length == kEndOfStream)
        return Step::End;

    if (!need<Careful>(bits, kDistanceLookupBits))
        return Step::Truncated;
    const DecodeEntry high = kDistanceTable[bits.peek(kDistanceLookupBits)];
    bits.drop(high.length);
    // A length-2 match carries 2 low distance bits, every other match as
    // many as the dictionary size asks for.
    const unsigned lowBits = length == 2 ? 2 : dictionaryBits;
    if (!need<Careful>(bits, lowBits))
        return Step::Truncated;
    const std::size_t distance = (std::size_t(high.symbol) << lowBits) + bits.peek(lowBits) + 1;
    bits.drop(lowBits);
    // Until the window first fills, position is the number of bytes decoded;
    // afterwards it is at least the largest distance.
    if (distance > position)
        return Step::BadDistance;
    copyMatch(window_ + position, distance, length);
    position += length;
    return Step::Continue;
}

void Exploder::copyMatch(std::uint8_t* to, std::size_t distance, std::size_t length)
{
    const std::uint8_t* from = to - distance;
    if (distance < 8) {
        // Repeat the pattern bytewise until its period, rounded up to a
        // multiple of the distance, is at least 8; then copy in blocks.
        const std::size_t period = distance * ((8 + distance - 1) / distance);
        const std::size_t head = length < period ? length : period;
        for (std::size_t i = 0; i < head; ++i)
            to[i] = from[i];
        if (length == head)
            return;
        to += head;
        length -= head;
        from = to - period;
    }
    std::uint8_t* const end = to + length;
    do {
        std::memcpy(to, from, 8);
        to += 8;
        from += 8;
    } while (to < end);
}

bool Exploder::flush(std::size_t end)
{
    if (end > flushed_ && !write_(reinterpret_cast<const char*>(window_ + flushed_), end - flushed_))
        return false;
    flushed_ = end;
    return true;
}

Result Exploder::decode(bool asciiLiterals, unsigned dictionaryBits)
{
    constexpr std::size_t kFlushAt = kMaxDictionary + kOutputChunk;
    std::size_t position = 0;
    BitState bits = state_;
    for (;;) {
        Step step;
        if (inEnd_ - bits.in >= 8) {
            bits.load();
            step = token<false>(bits, position, asciiLiterals, dictionaryBits);
        } else {
            state_ = bits;
            step = token<true>(state_, position, asciiLiterals, dictionaryBits);
            bits = state_;
        }
        if (step != Step::Continue) {
            if (step == Step::Truncated)
                return Result::TruncatedInput;
            if (step == Step::BadDistance)
                return Result::InvalidDistance;
            break;
        }
        if (position >= kFlushAt) {
            if (!flush(position))
                return Result::WriteFailed;
            std::memmove(window_, window_ + position - kMaxDictionary, kMaxDictionary);
            position = flushed_ = kMaxDictionary;
        }
    }
    return flush(position) ? Result::Ok : Result::WriteFailed;
}

} // namespace

Result explode(const ReadCallback& read, const WriteCallback& write)
{
    // About 100 KiB of buffers: too big for a thread's stack.
    auto exploder = std::make_unique<Exploder>(read, write);
    return exploder->run();
}

} // namespace libraxis::dcl
