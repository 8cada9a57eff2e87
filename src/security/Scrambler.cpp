#include "security/Scrambler.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace libraxis {
namespace {

// The constants below were chosen once and are part of the stored forms
// (see Scrambler.h): never change them.

// randLXS, and the generator of Encrypt: full period modulo 2^32 (the
// multiplier is 1 modulo 4 and the increment is odd).
constexpr std::uint32_t lxsMultiplier = 1664525u;
constexpr std::uint32_t lxsIncrement = 1013904223u;
// The generator of EncryptOld. It stands for the C library's rand() of the
// program's first versions; it is our own, so that a scrambled form never
// depends on the C library the program is linked with.
constexpr std::uint32_t oldMultiplier = 1103515245u;
constexpr std::uint32_t oldIncrement = 12345u;

constexpr std::uint32_t encryptSeed = 0x4C585331u;    // "LXS1"
constexpr std::uint32_t encryptOldSeed = 0x4C585330u; // "LXS0"

// The map of a password byte b to the character stored for it:
// base + (multiplier * b + addend) mod modulus. The modulus 95 and base 32
// give codes 32 to 126: never a zero, which would end the scrambled text
// early (the rest of the password would then be lost, and passwords that
// differ only after that character would scramble alike), and never a
// control character, which the registry and the line-based installation data
// file cannot hold. As 13 and 95 have no common factor, the 95 printable
// ASCII characters map to 95 different codes.
constexpr unsigned mapMultiplier = 13;
constexpr unsigned mapAddend = 29;
constexpr unsigned mapModulus = 95;
constexpr unsigned mapBase = 32;

// Filler characters: codes 32 to 125.
constexpr unsigned fillerRange = 94;
constexpr unsigned fillerBase = 32;

constexpr std::size_t scrambledLength = 100;

// A 32-bit linear congruential generator that returns bits 16 to 30 of each
// new state.
class Lcg {
public:
    constexpr Lcg(std::uint32_t multiplier, std::uint32_t increment, std::uint32_t seed)
        : multiplier_(multiplier), increment_(increment), state_(seed)
    {
    }
    void seed(std::uint32_t seed) { state_ = seed; }
    int next()
    {
        state_ = state_ * multiplier_ + increment_; // unsigned: wraps modulo 2^32
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t multiplier_;
    std::uint32_t increment_;
    std::uint32_t state_;
};

std::string scramble(std::string_view text, Lcg generator)
{
    if (text.empty())
        return {};
    std::array<char, scrambledLength> buffer{};
    for (char& c : buffer)
        c = static_cast<char>(static_cast<unsigned>(generator.next()) % fillerRange + fillerBase);

    const std::size_t step = scrambledLength / (text.size() + 1);
    for (std::size_t j = 0; j < text.size(); ++j) {
        const unsigned byte = static_cast<unsigned char>(text[j]);
        buffer[step * (j + 1)] = static_cast<char>(mapBase + (mapMultiplier * byte + mapAddend) % mapModulus);
    }
    // No code in the buffer is zero, so the text is always the whole buffer.
    return std::string(buffer.data(), buffer.size());
}

std::mutex lxsMutex; // guards lxsGenerator
Lcg lxsGenerator(lxsMultiplier, lxsIncrement, 1); // seed 1 until srandLXS, as rand() starts

} // namespace

std::string Encrypt(std::string_view text)
{
    return scramble(text, Lcg(lxsMultiplier, lxsIncrement, encryptSeed));
}

std::string EncryptOld(std::string_view text)
{
    return scramble(text, Lcg(oldMultiplier, oldIncrement, encryptOldSeed));
}

int randLXS()
{
    const std::lock_guard lock(lxsMutex);
    return lxsGenerator.next();
}

void srandLXS(unsigned int seed)
{
    const std::lock_guard lock(lxsMutex);
    lxsGenerator.seed(seed);
}

} // namespace libraxis
