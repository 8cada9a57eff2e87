/*
 * Checks a text field that keeps up to 15 characters inside itself and longer ones outside, and
 * that reads and compares like a std::string. The first tests work on single fields: both sides of
 * the length border, assignment from a view of the field's own characters, and conversion. The
 * last test loads 2000 entries through a bookshelf and then destroys shelf, entries and copy at
 * different times, to show that shared memory lasts as long as something still uses it.
 */
#include "library/BookshelfRecord.h"
#include "library/EntryText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace libraxis;

namespace {

TEST(EntryText, KeepsTextsOfEveryLengthWithTheirNullCharacter)
{
    // In place up to 15 characters, outside from 16 on.
    for (const std::size_t length : {0u, 1u, 14u, 15u, 16u, 259u, 5000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        EntryText field;
        field = text;
        EXPECT_EQ(field, text);
        EXPECT_EQ(field.size(), length);
        EXPECT_EQ(field.c_str()[length], '\0');
        EXPECT_EQ(field.isOutside(), length > EntryText::inPlaceCapacity);
        // The copy is made before the field is overwritten, so a copy that merely pointed at the
        // field's characters would fail the next check.
        EntryText copy(field);
        field = "short";
        EXPECT_EQ(copy, text);
        EXPECT_EQ(field, "short");
    }
}

TEST(EntryText, AssignedFromAViewOfItself)
{
    EntryText shortText("abcdefgh");
    // The view points into the very characters being replaced, so the assignment has to cope with
    // overlap, here in place (8 characters become 6) and below outside (20 remain, still above
    // 15).
    shortText = shortText.view().substr(2);
    EXPECT_EQ(shortText, "cdefgh");
    EntryText longText(std::string_view("a text longer than fifteen characters"));
    longText = longText.view().substr(2, 20);
    EXPECT_EQ(longText, "text longer than fif");
}

TEST(EntryText, ReadsLikeAString)
{
    EntryText name(std::string_view("manual.pdf"));
    const std::string joined = "dir/" + name;
    EXPECT_EQ(joined, "dir/manual.pdf");
    const std::string fromField = name;
    EXPECT_EQ(fromField, "manual.pdf");
    EXPECT_EQ(name.find_last_of("."), 6u);
    EXPECT_EQ(name.substr(7), "pdf");
    const std::string chosen = name.empty() ? std::string("none") : name;
    EXPECT_EQ(chosen, "manual.pdf");
    // The 10 characters grow to 17, so this append takes the text across the in-place limit.
    name += " (copy)";
    EXPECT_EQ(name, "manual.pdf (copy)");
    EXPECT_LT(EntryText("a"), EntryText("b"));
}

// The entries of a load and their long texts share blocks; entries taken out
// of the bookshelf keep their texts after the bookshelf is gone, whatever
// order the others are deleted in, and copies outlive both.
TEST(EntryText, EntriesAndTextsOfALoadOutliveTheBookshelf)
{
    std::string file = "lxbooksdatafile 9\n";
    for (int i = 1; i <= 2000; ++i) {
        const std::string n = std::to_string(i);
        file += "B\t" + n + "\t1\t0\tbook" + n + ".pdf|A title long enough to leave the field " + n +
                "|A description that is longer than fifteen characters|CHG|DOC|A|CD|16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    }
    std::vector<std::unique_ptr<DBRecord>> kept;
    EntryText copied;
    {
        BookshelfRecord shelf;
        ASSERT_EQ(shelf.loadFromText(file), NoError);
        ASSERT_EQ(shelf.entryCount(), 2000u);
        EXPECT_TRUE(shelf.allRecords()[0].title.isInBlock());
        copied = shelf.allRecords()[1999].description;
        kept = shelf.takeAllRecords();
    }
    for (std::size_t i = 0; i < kept.size(); i += 2)
        kept[i].reset();
    for (std::size_t i = 1; i < kept.size(); i += 2)
        EXPECT_EQ(kept[i]->title, "A title long enough to leave the field " + std::to_string(i + 1));
    kept.clear();
    EXPECT_EQ(copied, "A description that is longer than fifteen characters");
}

} // namespace
