/*
 * Checks the mappings between stored numbers or keywords and the program's enumerations, mostly
 * from tables of input and expected result. A keyword that matches nothing gives a default value
 * instead of an error: ga, hlp or user. How much of the text must match differs by mapping, and
 * the tables fix those differences.
 */
#include <gtest/gtest.h>

#include "common/Constants.h"

#include <string>

namespace libraxis {
namespace {

TEST(SecurityLevelText, OnlySingleKnownBitsHaveTheirOwnKeyword)
{
    const struct {
        // Held as unsigned so that the trace prints a number; a std::uint8_t would be printed as a
        // character.
        unsigned level;
        const char* keyword;
    } cases[] = {
        {16, "ga"}, {32, "distributor"}, {64, "internal"}, {128, "service"},
        {0, "ga"}, {48, "ga"}, {255, "ga"}, {1, "ga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MapSecurityLevelToString(static_cast<std::uint8_t>(c.level)), c.keyword);
    }
}

// A shortened or lengthened keyword, such as "dist" or "services", does not match, unlike the mode
// keywords below, which accept trailing text.
TEST(SecurityLevelText, KeywordsMatchWholeTextWithoutRegardToCase)
{
    const struct {
        const char* text;
        SecurityLevel level;
    } cases[] = {
        {"Distributor", SecurityLevel::distributor},
        {"INTERNAL", SecurityLevel::internal},
        {"service", SecurityLevel::service},
        {"GA", SecurityLevel::ga},
        {"dist", SecurityLevel::ga},
        {"services", SecurityLevel::ga},
        {"", SecurityLevel::ga},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MapStringToSecurityLevel(c.text), c.level);
    }
}

TEST(SecurityLevelText, OldCodesBeforeTheSecurityVersionAreConverted)
{
    // The old codes do not follow the order of the bit values: 1 is service (128), 2 is
    // distributor (32) and 3 is internal (64). They need a lookup, and codes outside it, negative
    // ones included, become ga.
    EXPECT_EQ(ReadSecurityLevel(0, 6, LBS_SECURITY_LEVELS), SecurityLevel::ga);
    EXPECT_EQ(ReadSecurityLevel(1, 6, LBS_SECURITY_LEVELS), SecurityLevel::service);
    EXPECT_EQ(ReadSecurityLevel(2, 6, LBS_SECURITY_LEVELS), SecurityLevel::distributor);
    EXPECT_EQ(ReadSecurityLevel(3, 6, LBS_SECURITY_LEVELS), SecurityLevel::internal);
    EXPECT_EQ(ReadSecurityLevel(9, 6, LBS_SECURITY_LEVELS), SecurityLevel::ga);
    EXPECT_EQ(ReadSecurityLevel(-4, 6, LBS_SECURITY_LEVELS), SecurityLevel::ga);
    // From the security version on the value itself is stored.
    EXPECT_EQ(ReadSecurityLevel(64, 7, LBS_SECURITY_LEVELS), SecurityLevel::internal);
    // A stored value is kept as it is, even when it is no single known level.
    EXPECT_EQ(ReadSecurityLevel(3, 9, LBS_SECURITY_LEVELS), static_cast<SecurityLevel>(3));
}

TEST(FileTypeText, FirstThreeCharactersDecide)
{
    // "help" does not match on its first three letters; it becomes hlp as the default, just like
    // empty text or "do".
    const struct {
        const char* text;
        FileType type;
    } cases[] = {
        {"doc", FileType::doc}, {"DOCUMENT", FileType::doc}, {"Windows", FileType::win},
        {"win", FileType::win}, {"help", FileType::hlp}, {"", FileType::hlp}, {"do", FileType::hlp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MapStringToFileType(c.text), c.type);
    }
    EXPECT_EQ(MapFileTypeToString(FileType::doc), "doc");
    EXPECT_EQ(MapFileTypeToString(FileType::win), "win");
    EXPECT_EQ(MapFileTypeToString(FileType::hlp), "hlp");
    EXPECT_EQ(MapFileTypeToString(static_cast<FileType>(7)), "hlp");
}

TEST(ProtectionNumber, OnlyOneAndTwoSurvive)
{
    EXPECT_EQ(MapNumberToProtection(1), 1);
    EXPECT_EQ(MapNumberToProtection(2), 2);
    // 257 would turn into 1 if it were cut to eight bits before the comparison.
    for (long other : {0L, 3L, 7L, -1L, 257L})
        EXPECT_EQ(MapNumberToProtection(other), 0) << other;
}

// Only the keyword's own length is compared, so "litex" is lite and "Service mode" is service,
// while "adm" is too short for admin. Leading blanks are not skipped.
TEST(ModeText, KeywordsMatchOverTheirOwnLengthInOrder)
{
    const struct {
        const char* text;
        Mode mode;
    } cases[] = {
        {"Maintenance", Mode::maint},
        {"adm", Mode::user},
        {"administrator", Mode::admin},
        {"LITE", Mode::lite},
        {"litex", Mode::lite},
        {"Distributor", Mode::distributor},
        {"internal", Mode::internal},
        {"Service mode", Mode::service},
        {"unattended", Mode::unattended},
        {"package", Mode::package},
        {"user", Mode::user},
        {"", Mode::user},
        {" admin", Mode::user},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MapStringToMode(c.text), c.mode);
    }
    EXPECT_EQ(MapStringToMode(static_cast<const char*>(nullptr)), Mode::user);
}

TEST(ModeText, OnlyUnattendedAndPackageRunWithoutWindow)
{
    for (unsigned value = 0; value <= 8; ++value) {
        const Mode mode = static_cast<Mode>(value);
        EXPECT_EQ(IsInteractiveMode(mode), mode != Mode::unattended && mode != Mode::package) << value;
        // A round trip to user would prove nothing, since unmatched text also maps to user.
        if (mode != Mode::user) {
            EXPECT_EQ(MapStringToMode(MapModeToKeyword(mode)), mode) << value;
        }
    }
}

} // namespace
} // namespace libraxis
