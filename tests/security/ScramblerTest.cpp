#include <gtest/gtest.h>

#include "security/Scrambler.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace libraxis {
namespace {

using Scrambler = std::string (*)(std::string_view);

struct NamedScrambler {
    const char* name;
    Scrambler scramble;
};
const NamedScrambler scramblers[] = {{"Encrypt", &Encrypt}, {"EncryptOld", &EncryptOld}};

// The code a scrambler stores for `c`: a text of 100 characters has step 0,
// so its last character stands alone at position 0.
char mappedCode(Scrambler scramble, char c)
{
    return scramble(std::string(100, c))[0];
}

// The filler the scrambler's fixed seed gives: position 0 from a one-character
// text (which writes only position 50), the rest from a 100-character text
// (which writes only position 0).
std::string filler(Scrambler scramble)
{
    std::string result = scramble(std::string(100, 'x'));
    result[0] = scramble("x")[0];
    return result;
}

// The scrambled form built from the placement rule: character j at position
// step * (j + 1), step = 100 / (len + 1), later characters overwriting earlier.
std::string expectedForm(Scrambler scramble, const std::string& text)
{
    std::string result = filler(scramble);
    const std::size_t step = 100 / (text.size() + 1);
    for (std::size_t j = 0; j < text.size(); ++j)
        result[step * (j + 1)] = mappedCode(scramble, text[j]);
    return result;
}

std::string varied(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('!' + (i * 7) % 90);
    return text;
}

TEST(Scrambler, EmptyTextGivesEmptyText)
{
    for (const auto& s : scramblers) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.scramble(""), "");
    }
}

TEST(Scrambler, SameTextAlwaysGivesTheSameHundredCharacters)
{
    for (const auto& s : scramblers) {
        SCOPED_TRACE(s.name);
        const std::string first = s.scramble("Maintenance 1");
        srandLXS(12345); // other users of the generator do not matter
        randLXS();
        Encrypt("something else");
        EncryptOld("something else");
        EXPECT_EQ(first.size(), 100u);
        EXPECT_EQ(s.scramble("Maintenance 1"), first);
    }
    EXPECT_NE(Encrypt("Maintenance 1"), EncryptOld("Maintenance 1"));
}

TEST(Scrambler, CharactersArePlacedAtStepTimesTheirPosition)
{
    // 1..49 characters: step 2 or more; 50..99: step 1, positions 1 to len;
    // 100 and more: step 0, only the last character remains, at position 0.
    for (const auto& s : scramblers) {
        for (std::size_t length : {1u, 2u, 3u, 32u, 49u, 50u, 51u, 77u, 99u, 100u, 101u, 180u}) {
            SCOPED_TRACE(std::string(s.name) + " length " + std::to_string(length));
            const std::string text = varied(length);
            EXPECT_EQ(s.scramble(text), expectedForm(s.scramble, text));
        }
    }
}

TEST(Scrambler, StepOneAndStepZeroEdges)
{
    const std::string base = Encrypt(std::string(50, 'a'));
    // 50 characters: position 0 keeps its filler, 1..50 hold the text.
    EXPECT_EQ(base[0], filler(&Encrypt)[0]);
    EXPECT_EQ(base.substr(1, 50), std::string(50, mappedCode(&Encrypt, 'a')));
    EXPECT_EQ(base.substr(51), filler(&Encrypt).substr(51));

    // 100 characters or more: every character but the last is lost.
    std::string longText(120, 'q');
    const std::string longForm = Encrypt(longText);
    longText[0] = 'z';
    longText[118] = 'z';
    EXPECT_EQ(Encrypt(longText), longForm);
    longText[119] = 'z';
    EXPECT_NE(Encrypt(longText), longForm);
    EXPECT_EQ(Encrypt(longText).substr(1), longForm.substr(1));
}

TEST(Scrambler, EveryByteGivesPrintableCodesAndTheFullLength)
{
    // Bytes whose mapped code could be zero or a control character would cut
    // the text short or make it unstorable in the registry and in line files.
    for (const auto& s : scramblers) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(std::string(s.name) + " byte " + std::to_string(b));
            for (const std::string& text : {std::string(1, static_cast<char>(b)), std::string(60, static_cast<char>(b)),
                                            "pass" + std::string(1, static_cast<char>(b)) + "word"}) {
                const std::string form = s.scramble(text);
                ASSERT_EQ(form.size(), 100u);
                for (char c : form) {
                    EXPECT_GE(static_cast<unsigned char>(c), 32);
                    EXPECT_LE(static_cast<unsigned char>(c), 126);
                }
            }
        }
    }
}

TEST(Scrambler, PrintableCharactersMapToDistinctCodes)
{
    for (const auto& s : scramblers) {
        SCOPED_TRACE(s.name);
        std::set<char> codes;
        for (char c = ' '; c <= '~'; ++c)
            codes.insert(mappedCode(s.scramble, c));
        EXPECT_EQ(codes.size(), 95u);
    }
}

// The constants are part of every stored form: these forms must never change.
// (They were checked against a separate implementation of the procedure.)
TEST(Scrambler, KnownForms)
{
    EXPECT_EQ(Encrypt("secret"), "/8<nruui!S+:bU$.,1K3ia$wwl#5,#aD+3$A>A{J$%q+nO*L)KI\"eC<Hv6:%p=yE{.!"
                                 "'?$,i?CKlAEE'^s{r1G!JRM$<JHW:X_[_");
    EXPECT_EQ(EncryptOld("secret"), "`uzgsaiIFR.yd2$^,;`@RMY=b(U%,&t)(&no7p>buhqhjX$J@lQ]NPDkvkA3 ?RF2XH&^"
                                    "z,F.d_O.8m9?P}E1n|KeJwX(y546\\#L");
}

TEST(RandLXS, FollowsItsRecurrenceFromTheSeed)
{
    // state = state * 1664525 + 1013904223 (mod 2^32); result = bits 16 to 30.
    const auto expected = [](std::uint32_t seed, int count) {
        std::vector<int> values;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values.push_back(static_cast<int>((seed >> 16) & 0x7FFF));
        }
        return values;
    };
    for (std::uint32_t seed : {0u, 1u, 42u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        srandLXS(seed);
        std::vector<int> got;
        for (int i = 0; i < 50; ++i)
            got.push_back(randLXS());
        EXPECT_EQ(got, expected(seed, 50));
    }
}

TEST(RandLXS, ScramblingDoesNotReseedTheSharedGenerator)
{
    srandLXS(7);
    const int first = randLXS();
    const int second = randLXS();
    srandLXS(7);
    EXPECT_EQ(randLXS(), first);
    Encrypt("password");
    EncryptOld("password");
    EXPECT_EQ(randLXS(), second);
}

TEST(Scrambler, ThreadsScramblingAtOnceGetTheSameForms)
{
    const std::string expected = Encrypt("concurrent");
    const std::string expectedOld = EncryptOld("concurrent");
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                randLXS();
                if (Encrypt("concurrent") != expected || EncryptOld("concurrent") != expectedOld)
                    ++wrong[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace libraxis
