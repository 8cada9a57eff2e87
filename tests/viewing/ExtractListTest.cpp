/*
 * Checks how an extract list is parsed into two parallel vectors, members and destinations, and
 * which destinations are accepted as lying below the chosen location.
 */
#include "viewing/ExtractList.h"

#include <gtest/gtest.h>

namespace libraxis {
namespace {

TEST(ExtractList, ReadsMembersAndDestinations)
{
    struct Case {
        const char* name;
        std::string text;
        ExtractListStatus status;
        std::vector<std::string> members;
        std::vector<std::string> destinations;
    };
    // The first line must match exactly, line break included, yet an empty text is a valid list
    // without entries. A line without a bar gets an empty destination, which keeps the vectors the
    // same length. The line of 260 characters ends the reading without an error, so b is not
    // listed.
    const Case cases[] = {
        {"lines with and without a final bar",
         "Libraxis_Extract_List 1\na.txt|sub\\a.txt|\r\nb.txt|b.txt\nc.txt\n\n",
         ExtractListStatus::Valid, {"a.txt", "b.txt", "c.txt"}, {"sub\\a.txt", "b.txt", ""}},
        {"empty file", "", ExtractListStatus::Valid, {}, {}},
        {"signature without line break", "Libraxis_Extract_List 1", ExtractListStatus::WrongFirstLine, {}, {}},
        {"other signature", "Libraxis_Extract_List 10\n", ExtractListStatus::WrongFirstLine, {}, {}},
        {"signature with blanks", "Libraxis_Extract_List 1 \n", ExtractListStatus::WrongFirstLine, {}, {}},
        {"a line too long ends the list", "Libraxis_Extract_List 1\na|a\n" + std::string(260, 'x') + "\nb|b\n",
         ExtractListStatus::Valid, {"a"}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractList list;
        EXPECT_EQ(readExtractList(c.text, list), c.status);
        EXPECT_EQ(list.members, c.members);
        EXPECT_EQ(list.destinations, c.destinations);
    }
}

TEST(ExtractList, RefusesMoreThanTwoThousandEntries)
{
    std::string text = "Libraxis_Extract_List 1\n";
    for (int i = 0; i < 2000; ++i)
        text += "m|d" + std::to_string(i) + "\n";
    ExtractList list;
    EXPECT_EQ(readExtractList(text, list), ExtractListStatus::Valid);
    EXPECT_EQ(list.members.size(), 2000u);
    // The list still holds the 2000 entries of the call before; entry 2001 fails the whole list
    // and clears it.
    EXPECT_EQ(readExtractList(text + "m|last\n", list), ExtractListStatus::TooManyEntries);
    EXPECT_TRUE(list.members.empty());
}

TEST(ExtractList, DestinationsStayBelowTheLocation)
{
    for (const char* inside : {"a.txt", "sub\\a.txt", "sub/deeper/a.txt", "", "a..b.txt", ".\\a.txt"})
        EXPECT_TRUE(isDestinationBelowLocation(inside)) << inside;
    // A name is refused for a part that is exactly two dots, a leading separator or a drive
    // letter; a..b.txt above has the dots inside a longer name and passes.
    for (const char* outside : {"..\\a.txt", "sub/../../a.txt", "\\root.txt", "/etc/passwd", "c:\\a.txt", "D:a.txt",
                                "sub\\.."})
        EXPECT_FALSE(isDestinationBelowLocation(outside)) << outside;
}

} // namespace
} // namespace libraxis
