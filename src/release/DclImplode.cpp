// The DCL implode compressor.
//
// The format's codes are fixed, so the exact number of bits of every literal
// and every match is known in advance. The compressor therefore parses
// optimally: for a block of input it finds, at every position, the nearest
// match of each length, and then chooses by dynamic programming the series
// of literals and matches that codes the block in the fewest bits. A long
// match is taken as it comes, which keeps repetitive data fast.
//
// Matches of three bytes and more are found with hash chains: every
// position is linked to the previous position whose next three bytes hash
// alike, and the nearest few are compared. A second chain links positions
// whose next twelve bytes hash alike: in text made of a few words, one word
// is repeated hundreds of times in the window, and the nearest few starting
// with it rarely go on with the same next words; the long chain leads
// straight to those that do. For matches of two bytes (allowed only 256
// bytes back) the two latest positions of each byte pair are kept.
//
// Input is read into a fixed window of just under 64 KiB that keeps 4096
// bytes of history, so positions fit in 16 bits and the tables stay small
// enough for the processor's caches. Memory use (about 218 KiB) does not
// depend on the size of the input.

#include "release/DclCodec.h"
#include "release/DclTables.h"

#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace libraxis::dcl {
namespace {

using namespace detail;

constexpr auto kLengthEncoding = lengthEncodeTable();
// The bits of each match length alone, small enough to stay in the cache.
constexpr auto kLengthCost = [] {
    std::array<std::uint8_t, kEndOfStream + 1> cost{};
    for (std::size_t length = 0; length < cost.size(); ++length)
        cost[length] = static_cast<std::uint8_t>(kLengthEncoding[length].count);
    return cost;
}();

// Positions are kept as 16-bit indices into the window.
constexpr std::size_t kWindowCapacity = 65536 - 16;
// Data is moved to the front in steps of whole dictionaries, so that the
// position-indexed rings of chain links keep their meaning.
constexpr std::size_t kSlideUnit = kMaxDictionary;
// Match comparisons and hashing read up to 8 bytes past the data.
constexpr std::size_t kReadSlack = 16;

// Chains link the positions whose next three bytes hash alike; only the
// nearest ones are followed. Matches of two bytes (allowed only 256 bytes
// back) come from a small table that keeps the two latest positions of each
// hashed byte pair.
constexpr unsigned kChainHashBits = 14;
constexpr unsigned kPairHashBits = 12;
constexpr unsigned kLongHashBits = 13;
// The bytes the long chain hashes: about two short words.
constexpr unsigned kLongHashLength = 12;
// How many links of each chain the match search follows at most.
constexpr unsigned kMaxChain = 8;
constexpr unsigned kMaxLongChain = 8;
// Inside a match already found, a longer one rarely lies far back: the short
// chain is followed only this far there (in larger inputs).
constexpr unsigned kMaxCoveredChain = 4;

// How many links of the short chain the search follows inside a match
// already found, by the bytes of it still ahead.
struct CoveredSearch {
    // Where more than this many covered bytes remain ...
    unsigned nearEndFrom;
    // ... and at most 8, the short chain is followed this far ...
    unsigned nearEndChain;
    // ... and where more than 8 remain, this far (0: there only the long
    // chain is searched).
    unsigned deepChain;

    unsigned maxChain(unsigned covered) const
    {
        return covered > 8 ? deepChain : covered > nearEndFrom ? nearEndChain : kMaxChain;
    }
};
// Larger inputs: the short chain followed in full up to the last 8 bytes
// of a match found.
constexpr CoveredSearch kThoroughSearch{8, kMaxChain, kMaxCoveredChain};
// A whole input no larger than this is searched more cheaply inside the
// matches found, where most of its searched positions lie. Such an input
// has little history for long matches, so two thirds of its positions are
// searched (half of a larger input's). More than 8 bytes before the end of
// a match found, only a match reaching nearly as far is looked for: the
// long chain finds those that share 12 bytes or more, and the short
// chain's nearest few rarely add one the parse takes. Near the end, the
// nearest 2 of the short chain stand in for 8 where more than 4 bytes
// remain. Its output grows by about 0.7 % on text made of a few words,
// 0.2 % on other text and next to nothing on binary data.
constexpr std::size_t kSmallInput = 4096;
constexpr CoveredSearch kSmallInputSearch{4, 2, 0};
// When positions are linked into the chains: as the search reaches them,
// or all at once before the search starts. The chains come out the same;
// linked ahead, each searched position finds its nearest candidates in its
// own links, so the search neither hashes nor looks up the chains' heads
// (tables that together overflow the first-level cache) and its first
// comparison no longer waits for those loads; the links themselves are built in one tight
// loop. Only a whole input that is in the window at once can be linked
// ahead: one of at most kSmallInput bytes, whose positions also index the
// rings of links without wrapping.
enum class Linking { AsSearched, Ahead };
// A match at least this long ends the block and is taken as it is: longer
// matches gain little from the search and parsing at every position inside.
// Shorter, and a match of two or three words taken at once often hides a
// longer one starting inside it.
constexpr unsigned kNiceLength = 18;
// Positions parsed together; the lookahead the window needs is one block
// plus the longest match.
constexpr std::size_t kBlockSize = 4096;

constexpr std::size_t kOutputSize = 16 * 1024;

// Little-endian loads: the first byte is the lowest, which the pair test and
// the length count (trailing zero bits of a difference) rely on.
inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

struct Match {
    unsigned length = 0; // 0: none
    unsigned distance = 0;
    // The part of the match's packed arrival that depends on its distance
    // (the distance and the bits that code it), weighed once per match
    // rather than once per length the parse tries.
    std::uint64_t distanceOffer = 0;
};

// The cheapest known way to reach each position of the block: its price
// in bits and the last step, a literal (length 1) or a match, packed in
// one word so that keeping the cheaper of two is a single comparison
// without a branch. The price is in the high half; below it the step's
// length is stored inverted, so that at equal price the longer step,
// which leaves the earlier position, is kept (the first one found).
class Arrival {
public:
    // Dearer than any real arrival. Not all ones: the compiler would turn
    // the few stores that mark positions unreached into a call of memset.
    static constexpr std::uint64_t kUnreached = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) << 32;
    static constexpr std::uint64_t pack(std::uint32_t price, unsigned length, unsigned distance)
    {
        return std::uint64_t(price) << 32 | std::uint64_t(0xFFFFu - length) << 16 | distance;
    }
    // The same in two parts that add up to it: the price and distance
    // of a match, and the length with the price of its code.
    static std::uint64_t packWithoutLength(std::uint32_t price, unsigned distance)
    {
        return std::uint64_t(price) << 32 | distance;
    }
    static constexpr std::uint64_t packLength(std::uint32_t price, unsigned length)
    {
        return std::uint64_t(price) << 32 | std::uint64_t(0xFFFFu - length) << 16;
    }
    static std::uint32_t price(std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 32); }
    static unsigned length(std::uint64_t packed) { return 0xFFFFu - (static_cast<unsigned>(packed >> 16) & 0xFFFFu); }
    static unsigned distance(std::uint64_t packed) { return static_cast<unsigned>(packed) & 0xFFFFu; }
};

// The part of a match's packed arrival that depends on its length alone,
// for the lengths a block weighs (longer matches end the block).
constexpr auto kLengthOffers = [] {
    std::array<std::uint64_t, kNiceLength> offers{};
    for (unsigned length = kMinMatch; length < offers.size(); ++length)
        offers[length] = Arrival::packLength(kLengthCost[length], length);
    return offers;
}();

// Collects the bit stream in a fixed buffer and hands it to the write
// callback whenever the buffer fills. After the first refusal it writes
// nothing more; the caller asks failed().
class BitWriter {
public:
    explicit BitWriter(const WriteCallback& write) : write_(write) {}

    void putByte(std::uint8_t byte) { buffer_[length_++] = byte; }
    // Up to 32 bits, least significant first.
    void putBits(std::uint32_t bits, unsigned count)
    {
        pending_ |= std::uint64_t(bits) << pendingCount_;
        pendingCount_ += count;
        if (pendingCount_ >= 32) {
            for (int i = 0; i < 4; ++i)
                buffer_[length_ + i] = static_cast<std::uint8_t>(pending_ >> (8 * i));
            length_ += 4;
            pending_ >>= 32;
            pendingCount_ -= 32;
            if (length_ + 4 > kOutputSize)
                flush();
        }
    }
    // Pads the last byte with zero bits and writes everything out.
    void finish()
    {
        for (; pendingCount_ > 0; pendingCount_ = pendingCount_ > 8 ? pendingCount_ - 8 : 0) {
            buffer_[length_++] = static_cast<std::uint8_t>(pending_);
            pending_ >>= 8;
        }
        flush();
    }
    bool failed() const { return failed_; }

private:
    void flush()
    {
        if (length_ != 0 && !failed_)
            failed_ = !write_(reinterpret_cast<const char*>(buffer_), length_);
        length_ = 0;
    }

    const WriteCallback& write_;
    std::uint8_t buffer_[kOutputSize];
    std::size_t length_ = 0;
    std::uint64_t pending_ = 0;
    unsigned pendingCount_ = 0;
    bool failed_ = false;
};

class Imploder {
public:
    Imploder(const ReadCallback& read, const WriteCallback& write, bool asciiLiterals, unsigned dictionaryBits)
        : read_(read), output_(write), asciiLiterals_(asciiLiterals), dictionaryBits_(dictionaryBits),
          dictionarySize_(1u << (dictionaryBits + 6))
    {
        std::memset(chainHead_, 0, sizeof chainHead_);
        std::memset(prev_, 0, sizeof prev_);
        std::memset(pairHead_, 0, sizeof pairHead_);
        std::memset(longHead_, 0, sizeof longHead_);
        std::memset(longPrev_, 0, sizeof longPrev_);
        std::memset(pairPrev_, 0, sizeof pairPrev_);
        std::memset(window_, 0, kReadSlack);
    }

    Result run();

private:
    // Makes `lookahead` bytes from `position` available unless the input
    // ends first, moving the data to the front when the window is full.
    // Returns the (possibly moved) position.
    std::size_t fill(std::size_t position, std::size_t lookahead);
    void slide(std::size_t distance);

    static unsigned hash3(const std::uint8_t* p)
    {
        return ((load32(p) & 0xFFFFFFu) * 2654435761u) >> (32 - kChainHashBits);
    }
    static unsigned hashLong(const std::uint8_t* p)
    {
        static_assert(kLongHashLength == 12);
        const std::uint64_t mixed = load64(p) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(load32(p + 8)) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<unsigned>(mixed >> (64 - kLongHashBits));
    }
    // Only positions with kLongHashLength bytes of data after them are linked.
    void insertLong(std::size_t position, unsigned longHash)
    {
        longPrev_[position % kMaxDictionary] = longHead_[longHash];
        longHead_[longHash] = static_cast<std::uint16_t>(position);
    }
    static unsigned hashPair(const std::uint8_t* p)
    {
        return ((load32(p) & 0xFFFFu) * 2654435761u) >> (32 - kPairHashBits);
    }
    void insert(std::size_t position, unsigned chainHash, unsigned pair)
    {
        prev_[position % kMaxDictionary] = chainHead_[chainHash];
        chainHead_[chainHash] = static_cast<std::uint16_t>(position);
        pairHead_[pair][1] = pairHead_[pair][0];
        pairHead_[pair][0] = static_cast<std::uint16_t>(position);
    }
    // Links every position before `position` into the tables.
    void insertUpTo(std::size_t position);
    // Links every position of a whole input of at most kSmallInput bytes,
    // keeping each position's nearest earlier one with the same byte pair.
    void linkAhead();
    // The distance of the nearest match of length 2 (0 if none) and, in
    // `longer`, the nearest match of every greater length among the chains'
    // first candidates: each entry is longer than the one before. Returns
    // the number of entries. `covered` is how many bytes from `position` a
    // match found earlier in the block already reaches: matches much
    // shorter than that are not looked for, and when it reaches past the
    // long chain's hash, only the long chain is searched.
    template <CoveredSearch search, Linking linking>
    unsigned findMatches(std::size_t position, unsigned covered, unsigned& pairDistance, Match* longer);
    unsigned matchLength(std::size_t earlier, std::size_t position, unsigned limit) const;

    // Codes window_[start, start + n) for some n > 0 and returns n.
    template <CoveredSearch search, Linking linking>
    std::size_t codeBlock(std::size_t start);
    template <CoveredSearch search, Linking linking>
    void codeFrom(std::size_t position);

    unsigned literalCost(std::uint8_t byte) const { return asciiLiterals_ ? 1u + kAsciiCodeLengths[byte] : 9u; }
    unsigned distanceCost(unsigned length, unsigned distance) const
    {
        const unsigned lowBits = length == 2 ? 2 : dictionaryBits_;
        return kDistanceCodeLengths[(distance - 1) >> lowBits] + lowBits;
    }
    void putLiteral(std::uint8_t byte)
    {
        if (asciiLiterals_)
            output_.putBits(std::uint32_t(kAsciiCodes[byte]) << 1, 1 + kAsciiCodeLengths[byte]);
        else
            output_.putBits(std::uint32_t(byte) << 1, 9);
    }
    void putMatch(unsigned length, unsigned distance);
    Match matchAt(unsigned length, unsigned distance) const
    {
        return {length, distance, Arrival::packWithoutLength(distanceCost(3, distance), distance)};
    }

    const ReadCallback& read_;
    BitWriter output_;
    const bool asciiLiterals_;
    const unsigned dictionaryBits_;
    const unsigned dictionarySize_;

    std::uint8_t window_[kWindowCapacity + kReadSlack];
    std::size_t end_ = 0; // window_[0, end_) holds data
    bool inputEnded_ = false;
    std::size_t inserted_ = 0; // positions before this one are in the hash tables

    std::uint16_t chainHead_[1u << kChainHashBits];
    std::uint16_t prev_[kMaxDictionary]; // chain link of each position, indexed modulo 4096
    std::uint16_t pairHead_[1u << kPairHashBits][2];
    std::uint16_t longHead_[1u << kLongHashBits];
    std::uint16_t longPrev_[kMaxDictionary]; // long chain link of each position, indexed modulo 4096
    // Linked ahead only: the previous position with the same hashed byte
    // pair; with the one before it, the two the pair table held there.
    std::uint16_t pairPrev_[kMaxDictionary];

    std::uint64_t arrivals_[kBlockSize + 1];
    std::uint16_t path_[kBlockSize]; // step lengths of the chosen path, last first
    Match matches_[kMaxMatch];
};

std::size_t Imploder::fill(std::size_t position, std::size_t lookahead)
{
    if (inputEnded_ || end_ - position >= lookahead)
        return position;
    if (end_ + lookahead > kWindowCapacity) {
        const std::size_t keepFrom = position > kMaxDictionary ? position - kMaxDictionary : 0;
        const std::size_t distance = keepFrom / kSlideUnit * kSlideUnit;
        slide(distance);
        position -= distance;
    }
    while (end_ < kWindowCapacity) {
        const std::size_t room = kWindowCapacity - end_;
        const std::size_t delivered = read_(reinterpret_cast<char*>(window_ + end_), room);
        if (delivered == 0) {
            inputEnded_ = true;
            break;
        }
        end_ += delivered < room ? delivered : room;
    }
    std::memset(window_ + end_, 0, kReadSlack);
    return position;
}

void Imploder::slide(std::size_t distance)
{
    std::memmove(window_, window_ + distance, end_ - distance);
    end_ -= distance;
    inserted_ -= distance;
    // Links older than the window become 0: a real position, merely a
    // useless candidate, because every candidate's bytes are compared.
    const auto rebase = [distance](std::uint16_t& entry) {
        entry = entry >= distance ? static_cast<std::uint16_t>(entry - distance) : 0;
    };
    for (auto& entry : chainHead_)
        rebase(entry);
    for (auto& entry : prev_)
        rebase(entry);
    for (auto& entry : longHead_)
        rebase(entry);
    for (auto& entry : longPrev_)
        rebase(entry);
    for (auto& bucket : pairHead_)
        for (auto& entry : bucket)
            rebase(entry);
}

void Imploder::insertUpTo(std::size_t position)
{
    // A position is linked in once four bytes of data follow it; a later
    // position with a match of three or more always has that.
    const std::size_t hashable = end_ >= 3 ? end_ - 3 : 0;
    const std::size_t stop = position < hashable ? position : hashable;
    for (std::size_t i = inserted_; i < stop; ++i) {
        insert(i, hash3(window_ + i), hashPair(window_ + i));
        if (end_ - i >= kLongHashLength)
            insertLong(i, hashLong(window_ + i));
    }
    if (stop > inserted_)
        inserted_ = stop;
}

void Imploder::linkAhead()
{
    // The same positions insertUpTo() links: those with four bytes of data
    // after them.
    const std::size_t hashable = end_ >= 3 ? end_ - 3 : 0;
    for (std::size_t i = 0; i < hashable; ++i) {
        const unsigned pair = hashPair(window_ + i);
        pairPrev_[i % kMaxDictionary] = pairHead_[pair][0];
        insert(i, hash3(window_ + i), pair);
        if (end_ - i >= kLongHashLength)
            insertLong(i, hashLong(window_ + i));
    }
    inserted_ = hashable;
}

unsigned Imploder::matchLength(std::size_t earlier, std::size_t position, unsigned limit) const
{
    unsigned length = 0;
    while (length < limit) {
        const std::uint64_t difference = load64(window_ + earlier + length) ^ load64(window_ + position + length);
        if (difference != 0) {
            length += static_cast<unsigned>(std::countr_zero(difference)) / 8;
            return length < limit ? length : limit;
        }
        length += 8;
    }
    return limit;
}

template <CoveredSearch search, Linking linking>
unsigned Imploder::findMatches(std::size_t position, unsigned covered, unsigned& pairDistance, Match* longer)
{
    pairDistance = 0;
    const std::size_t available = end_ - position;
    if (available < kMinMatch)
        return 0;
    const unsigned limit = available < kMaxMatch ? static_cast<unsigned>(available) : kMaxMatch;
    if constexpr (linking == Linking::AsSearched)
        insertUpTo(position);

    const std::uint8_t* const here = window_ + position;
    const bool hasLong = available >= kLongHashLength;
    const bool longOnly = hasLong && covered + 1 >= kLongHashLength;
    // Linked ahead, a position with links of its own (four bytes of data
    // after it) starts from them; the last few start from the tables'
    // heads, which then hold the latest linked positions, all before them.
    const bool ownLinks = linking == Linking::Ahead && available >= 4;
    unsigned pair = 0;
    std::size_t pairCandidates[2];
    if (ownLinks) {
        pairCandidates[0] = pairPrev_[position % kMaxDictionary];
        pairCandidates[1] = pairPrev_[pairCandidates[0] % kMaxDictionary];
    } else {
        pair = hashPair(here);
        pairCandidates[0] = pairHead_[pair][0];
        pairCandidates[1] = pairHead_[pair][1];
    }
    for (const std::size_t pairCandidate : pairCandidates) {
        if (longOnly)
            break; // a match of two bytes cannot help inside a long match
        if (pairCandidate < position && position - pairCandidate <= kMaxDistanceOfLength2 &&
            load32(window_ + pairCandidate) << 16 == load32(here) << 16) {
            pairDistance = static_cast<unsigned>(position - pairCandidate);
            break;
        }
    }
    if (limit < 3)
        return 0;

    const std::size_t oldest = position > dictionarySize_ ? position - dictionarySize_ : 0;
    unsigned count = 0;
    // A match recorded from here on must be longer. Matches that end well
    // inside the covered stretch would only compete with the covering one.
    unsigned bestLength = longOnly ? covered : covered > 8 ? covered - 4 : 2;
    std::size_t candidate = position;
    std::size_t longCandidate = position;
    if (ownLinks) {
        if (!longOnly)
            candidate = prev_[position % kMaxDictionary];
        if (hasLong)
            longCandidate = longPrev_[position % kMaxDictionary];
    } else {
        const unsigned chainHash = hash3(here);
        if (!longOnly)
            candidate = chainHead_[chainHash];
        const unsigned longHash = hasLong ? hashLong(here) : 0;
        if (hasLong)
            longCandidate = longHead_[longHash];
        if (linking == Linking::AsSearched && available >= 4) {
            insert(position, chainHash, pair);
            if (hasLong)
                insertLong(position, longHash);
            inserted_ = position + 1;
        }
    }
    // Every position that matches three bytes or more is on the short chain,
    // newest first. When the short chain is followed to its end, the long
    // chain cannot lead anywhere new; otherwise the long chain's candidates
    // at or after the last one the short chain compared are known already.
    bool shortChainEnded = !longOnly;
    std::size_t compared = position; // the oldest candidate the short chain compared
    const unsigned maxChain = search.maxChain(covered);
    for (unsigned chain = maxChain; bestLength < limit && candidate < position && candidate >= oldest; --chain) {
        if (chain == 0) {
            shortChainEnded = false;
            break;
        }
        // The byte just past the best length decides most candidates at once.
        if (window_[candidate + bestLength] == here[bestLength]) {
            const unsigned length = matchLength(candidate, position, limit);
            if (length > bestLength) {
                bestLength = length;
                longer[count++] = matchAt(length, static_cast<unsigned>(position - candidate));
            }
        }
        compared = candidate;
        const std::size_t next = prev_[candidate % kMaxDictionary];
        if (next >= candidate)
            break;
        candidate = next;
    }
    if (shortChainEnded)
        longCandidate = position;
    // A match found here is at least as long as the short chain's best, so
    // it is simply added as the next longer entry.
    for (unsigned chain = kMaxLongChain;
         chain != 0 && bestLength < limit && longCandidate < position && longCandidate >= oldest; --chain) {
        if (longCandidate < compared && window_[longCandidate + bestLength] == here[bestLength]) {
            const unsigned length = matchLength(longCandidate, position, limit);
            if (length > bestLength) {
                bestLength = length;
                longer[count++] = matchAt(length, static_cast<unsigned>(position - longCandidate));
            }
        }
        const std::size_t next = longPrev_[longCandidate % kMaxDictionary];
        if (next >= longCandidate)
            break;
        longCandidate = next;
    }
    if (count != 0 && longer[0].distance <= kMaxDistanceOfLength2 &&
        (pairDistance == 0 || longer[0].distance < pairDistance))
        pairDistance = longer[0].distance;
    return count;
}

void Imploder::putMatch(unsigned length, unsigned distance)
{
    const LengthEncoding& lengthCode = kLengthEncoding[length];
    const unsigned lowBits = length == 2 ? 2 : dictionaryBits_;
    const unsigned back = distance - 1;
    const unsigned high = back >> lowBits;
    const std::uint32_t distanceBits =
        kDistanceCodes[high] | ((back & ((1u << lowBits) - 1)) << kDistanceCodeLengths[high]);
    output_.putBits(lengthCode.bits | (distanceBits << lengthCode.count),
                    lengthCode.count + kDistanceCodeLengths[high] + lowBits);
}

template <CoveredSearch search, Linking linking>
std::size_t Imploder::codeBlock(std::size_t start)
{
    const std::size_t available = end_ - start;
    std::size_t blockLength = available < kBlockSize ? available : kBlockSize;
    // Arrivals are made known as steps reach them: a block often ends early
    // at a long match.
    arrivals_[0] = 0;
    std::size_t reached = 0;
    const auto reach = [this, &reached](std::size_t to) {
        for (; reached < to; ++reached)
            arrivals_[reached + 1] = Arrival::kUnreached;
    };
    const auto relax = [this](std::size_t to, std::uint32_t price, unsigned length, unsigned distance) {
        const std::uint64_t offer = Arrival::pack(price, length, distance);
        arrivals_[to] = offer < arrivals_[to] ? offer : arrivals_[to];
    };

    Match taken; // a long match that ends the block
    std::size_t coveredUntil = 0;
    // The arrival at the current position. No step reaches it once the
    // position before it is weighed, so it is carried over in a register:
    // reading it back from memory would put a store and a load between one
    // position and the next.
    std::uint64_t arrival = arrivals_[0];
    for (std::size_t i = 0; i < blockLength; ++i) {
        const std::size_t position = start + i;
        const std::uint32_t price = Arrival::price(arrival);
        unsigned pairDistance = 0;
        const unsigned count = findMatches<search, linking>(position, coveredUntil > i ? unsigned(coveredUntil - i) : 0u, pairDistance, matches_);
        if (count != 0 && i + matches_[count - 1].length > coveredUntil)
            coveredUntil = i + matches_[count - 1].length;
        if (count != 0 && matches_[count - 1].length >= kNiceLength) {
            taken = matches_[count - 1];
            blockLength = i;
            break;
        }
        const std::size_t room = blockLength - i;
        // Every step weighed here is shorter than kNiceLength (a longer
        // match ends the block). Making that far known at once leaves one
        // new arrival per position, a loop the processor predicts.
        reach(i + (kNiceLength - 1 < room ? kNiceLength - 1 : room));
        const std::uint64_t literal = Arrival::pack(price + literalCost(window_[position]), 1, 0);
        arrival = literal < arrivals_[i + 1] ? literal : arrivals_[i + 1];
        arrivals_[i + 1] = arrival;
        if (pairDistance != 0 && room >= 2)
            relax(i + 2, price + kLengthCost[2] + distanceCost(2, pairDistance), 2, pairDistance);
        // One pass over the lengths: each takes the first match that
        // reaches it, the nearest (one exit to guess, not one per match).
        const unsigned longestMatch = count != 0 ? matches_[count - 1].length : 0;
        const unsigned last = longestMatch < room ? longestMatch : static_cast<unsigned>(room);
        const std::uint64_t priceOffer = Arrival::packWithoutLength(price, 0);
        unsigned m = 0;
        for (unsigned length = 3; length <= last; ++length) {
            m += length > matches_[m].length ? 1 : 0;
            const std::uint64_t offer = priceOffer + matches_[m].distanceOffer + kLengthOffers[length];
            arrivals_[i + length] = offer < arrivals_[i + length] ? offer : arrivals_[i + length];
        }
    }

    std::size_t steps = 0;
    for (std::size_t at = blockLength; at > 0; at -= Arrival::length(arrivals_[at]))
        path_[steps++] = static_cast<std::uint16_t>(at);
    std::size_t position = start;
    while (steps > 0) {
        const std::uint64_t step = arrivals_[path_[--steps]];
        const unsigned length = Arrival::length(step);
        if (length == 1)
            putLiteral(window_[position]);
        else
            putMatch(length, Arrival::distance(step));
        position += length;
    }
    if (taken.length != 0) {
        putMatch(taken.length, taken.distance);
        position += taken.length;
    }
    return position - start;
}

template <CoveredSearch search, Linking linking>
void Imploder::codeFrom(std::size_t position)
{
    for (;;) {
        position = fill(position, kBlockSize + kMaxMatch);
        if (position >= end_ || output_.failed())
            break;
        position += codeBlock<search, linking>(position);
    }
}

Result Imploder::run()
{
    output_.putByte(asciiLiterals_ ? 1 : 0);
    output_.putByte(static_cast<std::uint8_t>(dictionaryBits_));
    // The first fill reads the whole input when it is small.
    const std::size_t position = fill(0, kBlockSize + kMaxMatch);
    if (inputEnded_ && end_ <= kSmallInput) {
        linkAhead();
        codeFrom<kSmallInputSearch, Linking::Ahead>(position);
    } else {
        codeFrom<kThoroughSearch, Linking::AsSearched>(position);
    }
    const LengthEncoding& endCode = kLengthEncoding[kEndOfStream];
    output_.putBits(endCode.bits, endCode.count);
    output_.finish();
    return output_.failed() ? Result::WriteFailed : Result::Ok;
}

} // namespace

Result implode(const ReadCallback& read, const WriteCallback& write, LiteralMode mode, unsigned dictionarySize)
{
    if (mode != LiteralMode::Binary && mode != LiteralMode::Ascii)
        return Result::InvalidLiteralMode;
    unsigned dictionaryBits = 0;
    switch (dictionarySize) {
    case 1024: dictionaryBits = 4; break;
    case 2048: dictionaryBits = 5; break;
    case 4096: dictionaryBits = 6; break;
    default: return Result::InvalidDictionarySize;
    }
    // The window, tables and buffers are too big for a thread's stack.
    auto imploder = std::make_unique<Imploder>(read, write, mode == LiteralMode::Ascii, dictionaryBits);
    return imploder->run();
}

} // namespace libraxis::dcl
