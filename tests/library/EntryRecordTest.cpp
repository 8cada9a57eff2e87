/*
 * Checks single entry and category lines: a line is read under a given file version, its fields
 * are examined, and the entry is written back in the current format. Two small templates do the
 * reading and writing for every kind of entry, so the tests need no bookshelf around them. Round
 * trips show that the formats agree, while separate checks by field name catch fields that are
 * swapped in both directions. The last test covers wildcard matching on an entry's texts.
 */
#include <gtest/gtest.h>

#include "library/BookshelfRecord.h"
#include "library/CategoryRecord.h"
#include "library/DBRecord.h"

#include <memory>
#include <string>

namespace libraxis {
namespace {

// Reads one entry line (after its tag and tab) the way the bookshelf reader does.
template <typename Entry>
std::unique_ptr<Entry> readLine(const std::string& line, unsigned version, bool* ok = nullptr)
{
    // The entry is returned even when reading fails and may then be only partly filled. A test
    // that cares passes ok and checks it before using the fields.
    auto entry = std::make_unique<Entry>();
    TextScanner in(line);
    const bool read = entry->read(in, version);
    if (ok)
        *ok = read;
    return entry;
}

template <typename Entry>
std::string written(const Entry& entry)
{
    std::string out;
    entry.write(out);
    return out;
}

TEST(BookLine, ReadsEachVersionWithItsFieldsAndWritesTheCurrentLine)
{
    // After the tag come entry number, category and container index, then the texts, then the
    // numbers. An older line is read with its own set of fields, and the missing ones show as
    // empty or 0 in the expected line. Out-of-range values are brought back to valid ones instead
    // of failing the line: status 5 becomes -1, protection 7 becomes 0 and flag 2 becomes 0.
    const struct {
        unsigned version;
        const char* line;
        const char* expected;
    } cases[] = {
        // Version 9: every field, written back unchanged.
        {9, "1\t4\t2\tguide.inf|User Guide|Desc|CHG7|DOC-1|B|CD1|64\t2\t1\t2\t-1\t0\t1\t1\tmore text|\n",
         "B\t1\t4\t2\tguide.inf|User Guide|Desc|CHG7|DOC-1|B|CD1|64\t2\t1\t2\t-1\t0\t1\t1\tmore text|\n"},
        // Version 7: no protection and compressed flag.
        {7, "1\t4\t2\tguide.inf|User Guide|Desc|CHG7|DOC-1|B|CD1|64\t0\t-1\t0\t1\t0\t\n",
         "B\t1\t4\t2\tguide.inf|User Guide|Desc|CHG7|DOC-1|B|CD1|64\t0\t0\t0\t-1\t0\t1\t0\t\n"},
        // Version 5: no last change; the level is the old code (2 is distributor).
        {5, "1\t4\t2\tguide.inf|User Guide|Desc|DOC-1|B|CD1|2\t1\t-1\t0\t1\t0\t\n",
         "B\t1\t4\t2\tguide.inf|User Guide|Desc||DOC-1|B|CD1|32\t0\t0\t1\t-1\t0\t1\t0\t\n"},
        // Version 3: no category and no CD label.
        {3, "7\t2\tguide.inf|User Guide|Desc|DOC-1|B|3\t2\t-1\t0\t0\t0\t\n",
         "B\t7\t0\t2\tguide.inf|User Guide|Desc||DOC-1|B||64\t0\t0\t2\t-1\t0\t0\t0\t\n"},
        // A status of 5 is present, written as -1; the line end may be CRLF.
        {9, "1\t0\t0\tf|t|d|||||16\t0\t0\t0\t5\t0\t1\t0\t\r\n",
         "B\t1\t0\t0\tf|t|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n"},
        // A protection class of 7 reads as 0; a flag of 2 reads as clear.
        {9, "1\t0\t0\tf|t|d|||||16\t7\t2\t0\t-1\t0\t2\t0\t\n",
         "B\t1\t0\t0\tf|t|d|||||16\t0\t0\t0\t-1\t0\t0\t0\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = false;
        auto book = readLine<BookRecord>(c.line, c.version, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(written(*book), c.expected);
    }
}

TEST(BookLine, SecurityCodeDependsOnTheFileVersion)
{
    // The same line means different things by version: up to 6 the 2 is a code and is translated,
    // from 7 on it is the level's own value and is kept as the plain number 2.
    const std::string line = "1\t0\t0\tf|t|d|||||2\t0\t0\t0\t-1\t0\t1\t0\t\n";
    EXPECT_EQ(readLine<BookRecord>(line, 6)->securityLevel, SecurityLevel::distributor);
    EXPECT_EQ(static_cast<int>(readLine<BookRecord>(line, 7)->securityLevel), 2);
    EXPECT_EQ(readLine<BookRecord>("1\t0\t0\tf|t|d|||||3\t0\t0\t0\t-1\t0\t1\t0\t\n", 6)->securityLevel,
              SecurityLevel::internal);
}

TEST(BookLine, IconFollowsTheFileType)
{
    // The icon is not stored in the line but derived from the file type while reading. The unknown
    // type 9 gets icon 5, the same as type 1.
    const struct {
        int fileType;
        std::uint32_t icon;
    } cases[] = {{0, 9}, {1, 5}, {2, 12}, {9, 5}};
    for (const auto& c : cases) {
        const std::string line = "1\t0\t0\tf|t|d|||||16\t0\t0\t" + std::to_string(c.fileType) + "\t-1\t0\t1\t0\t\n";
        EXPECT_EQ(readLine<BookRecord>(line, 9)->icon, c.icon) << c.fileType;
    }
}

TEST(BookLine, ExtraTextIsWrittenOnlyWithItsFlag)
{
    // A new book already has defaults that show in its line: level 16, status -1 and the last flag
    // but one set to 1. Changing a default therefore changes what is written here.
    BookRecord book;
    book.fileName = "a.inf";
    EXPECT_EQ(written(book), "B\t0\t0\t0\ta.inf|||||||16\t0\t0\t0\t-1\t0\t1\t0\t\n");
    book.hasExtraText = 1;
    book.extraText = "x";
    EXPECT_EQ(written(book), "B\t0\t0\t0\ta.inf|||||||16\t0\t0\t0\t-1\t0\t1\t1\tx|\n");
    // The link flag adds a second line with the target number. It comes after the whole book line,
    // extra text included, because the reader looks for it there.
    book.isLink = 1;
    book.linkNumber = 12;
    EXPECT_EQ(written(book), "B\t0\t0\t0\ta.inf|||||||16\t0\t0\t0\t-1\t1\t1\t1\tx|\nL\t12\n");
}

TEST(BookLine, MalformedLinesFail)
{
    const char* lines[] = {
        "x\t0\t0\tf|t|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n",                  // non-numeric entry number
        "1\t0\t0\tf|t|d|||||16\t0\t0\t0\t-1\t0\t1\t",                           // ends before the last flag
        "1\t0\t0\tf|t|d|||",                                                    // truncated in the texts
        "99999999999\t0\t0\tf|t|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n",            // number out of range
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Starting from true makes sure that the false comes from the failed read and not from the
        // initial value.
        bool ok = true;
        readLine<BookRecord>(line, 9, &ok);
        EXPECT_FALSE(ok);
    }
    // A text field of 259 characters fits; one of 260 makes the line unreadable.
    bool ok = false;
    readLine<BookRecord>("1\t0\t0\t" + std::string(259, 'a') + "|t|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n", 9, &ok);
    EXPECT_TRUE(ok);
    readLine<BookRecord>("1\t0\t0\t" + std::string(260, 'a') + "|t|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n", 9, &ok);
    EXPECT_FALSE(ok);
}

TEST(OtherEntryLines, ReadAndWriteTheirFormats)
{
    bool ok = false;
    // A version-7 program has no parameters, protection or compressed flag.
    auto program = readLine<ProgramRecord>("3\t1\t5\tsetup|Setup|Installs|C1|P-1|2|CD|32\t-1\t1\t\n", 7, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(program->parameters, "");
    EXPECT_EQ(program->icon, 10u);
    EXPECT_EQ(written(*program), "P\t3\t1\t5\tsetup||Setup|Installs|C1|P-1|2|CD|32\t0\t0\t-1\t1\t\n");
    // The status field is the last but one and is 0 here, which is what isDeleted() reports; in
    // the line above it is -1 for a present entry.
    program = readLine<ProgramRecord>("3\t1\t5\tsetup|-q|Setup|Installs|C1|P-1|2|CD|32\t1\t1\t0\t0\t\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(program->parameters, "-q");
    EXPECT_TRUE(program->isDeleted());
    // This line is laid out without a category and is given version 2, so it must be refused
    // rather than read with shifted fields.
    readLine<ProgramRecord>("3\t1\tsetup|Setup|d|||64\t-1\t1\t\n", 2, &ok);
    EXPECT_FALSE(ok) << "programs came with entry numbers";

    auto group = readLine<GroupRecord>("4\t2\ttools|Tools|Group|C2|64\t1\t-1\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(group->icon, 3u);
    // A group on its own writes both its G line and the closing E, so it is complete even without
    // members.
    EXPECT_EQ(written(*group), "G\t4\t2\ttools|Tools|Group|C2|64\t1\t-1\nE\n");

    // The line has the full current layout although version 3 is given, and it reads and writes
    // back unchanged. Unlike books, these entries do not vary by version, so 64 must not be taken
    // for an old level code.
    auto single = readLine<ExtractSingleRecord>("5\t1\t3\tdata.bin|out.bin|Data|d|C3|P|R|CD|64\t2\t1\t0\t-1\t1\t\n", 3, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(single->securityLevel, SecurityLevel::internal) << "extract lines always store the value";
    EXPECT_EQ(written(*single), "X\t5\t1\t3\tdata.bin|out.bin|Data|d|C3|P|R|CD|64\t2\t1\t0\t-1\t1\t\n");

    // This format has one text less than the one before: there is no second file name between the
    // file name and the title.
    auto extractGroup = readLine<ExtractGroupRecord>("6\t1\t3\tlist.txt|Files|d|C4|P|R|CD|128\t0\t0\t1\t-1\t0\t\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(written(*extractGroup), "Y\t6\t1\t3\tlist.txt|Files|d|C4|P|R|CD|128\t0\t0\t1\t-1\t0\t\n");
}

// Reading and writing back cannot tell two fields that trade places in both
// directions: each field of a fixed line is asserted by name.
TEST(EntryLineFields, EachFieldOfAFixedLineLandsInItsOwnPlace)
{
    bool ok = false;
    auto book = readLine<BookRecord>("1\t4\t2\tguide.inf|User Guide|Desc|CHG7|DOC-1|B|CD1|64\t2\t1\t2\t-1\t0\t1\t1\tmore text|\n", 9,
                                     &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(book->entryNumber, 1);
    // Category 4 and container index 2 differ from each other and from the entry number, so a
    // mix-up of the three leading numbers cannot go unnoticed.
    EXPECT_EQ(book->category, 4u);
    EXPECT_EQ(book->containerIndex, 2);
    EXPECT_EQ(book->fileName, "guide.inf");
    EXPECT_EQ(book->title, "User Guide");
    EXPECT_EQ(book->description, "Desc");
    EXPECT_EQ(book->lastChangeID, "CHG7");
    EXPECT_EQ(book->pubNumber, "DOC-1");
    EXPECT_EQ(book->revision, "B");
    EXPECT_EQ(book->cdromLabel, "CD1");
    EXPECT_EQ(book->securityLevel, SecurityLevel::internal);

    auto program = readLine<ProgramRecord>("3\t1\t5\tsetup|-q|Setup|Installs|C1|P-1|2|CD|32\t1\t1\t0\t0\t\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(program->fileName, "setup");
    EXPECT_EQ(program->parameters, "-q");
    EXPECT_EQ(program->title, "Setup");
    EXPECT_EQ(program->description, "Installs");
    EXPECT_EQ(program->lastChangeID, "C1");
    EXPECT_EQ(program->pubNumber, "P-1");
    EXPECT_EQ(program->revision, "2");
    EXPECT_EQ(program->cdromLabel, "CD");

    auto single = readLine<ExtractSingleRecord>("5\t1\t3\tdata.bin|out.bin|Data|d|C3|P|R|CD|64\t2\t1\t0\t-1\t1\t\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(single->fileName, "data.bin");
    EXPECT_EQ(single->title, "Data");
    EXPECT_EQ(single->lastChangeID, "C3");
    EXPECT_EQ(single->pubNumber, "P");
    EXPECT_EQ(single->revision, "R");
    EXPECT_EQ(single->cdromLabel, "CD");

    // The publication number and revision differ from those of the line above, so values carried
    // over from another entry would not pass.
    auto extractGroup = readLine<ExtractGroupRecord>("6\t1\t3\tlist.txt|Files|d|C4|P4|R4|CD|128\t0\t0\t1\t-1\t0\t\n", 9, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(extractGroup->pubNumber, "P4");
    EXPECT_EQ(extractGroup->revision, "R4");
}

TEST(CategoryLine, DescriptionAndColourFromVersionSix)
{
    CategoryRecord old;
    // A category line has no tag and begins with its id. In version 5 it ends after the name, and
    // the level 1 is an old code that is translated to service.
    TextScanner v5("3\t1\tManuals|\n");
    ASSERT_TRUE(old.read(v5, 5));
    EXPECT_EQ(old.id, 3u);
    EXPECT_EQ(old.securityLevel, SecurityLevel::service);
    EXPECT_EQ(old.name, "Manuals");
    EXPECT_EQ(old.description, "");
    EXPECT_EQ(old.red + old.green + old.blue, 0u);

    CategoryRecord current;
    // The three colour parts share one text field, separated by spaces. The CRLF at the end is
    // accepted, and the line is written back with a plain line feed.
    TextScanner v9("4\t64\tTools|Service tools|255 128 0|\r\n");
    ASSERT_TRUE(current.read(v9, 9));
    EXPECT_EQ(current.securityLevel, SecurityLevel::internal);
    EXPECT_EQ(current.description, "Service tools");
    EXPECT_EQ(current.green, 128u);
    std::string out;
    current.write(out);
    EXPECT_EQ(out, "4\t64\tTools|Service tools|255 128 0|\n");

    CategoryRecord broken;
    TextScanner bad("x\t64\tTools|\n");
    EXPECT_FALSE(broken.read(bad, 9));
}

TEST(EntryMatching, WildcardsWithOrWithoutCase)
{
    // The second argument turns on case sensitivity when it is 1. A pattern must cover the whole
    // text, so "Service" alone fails, while in "Service?Manual*7" the ? takes the space and the *
    // takes " for Model ". Revision and description are empty here: * matches an empty text, but
    // ?* needs at least one character.
    BookRecord book;
    book.title = "Service Manual for Model 7";
    book.pubNumber = "SM-0007";
    EXPECT_TRUE(book.matchesTitle("*manual*", 0));
    EXPECT_FALSE(book.matchesTitle("*manual*", 1));
    EXPECT_TRUE(book.matchesTitle("*Manual*", 1));
    EXPECT_TRUE(book.matchesTitle("Service?Manual*7", 0));
    EXPECT_FALSE(book.matchesTitle("Service", 0));
    EXPECT_TRUE(book.matchesPubNumber("sm-00??", 0));
    EXPECT_TRUE(book.matchesRevision("*", 0));
    EXPECT_FALSE(book.matchesDescription("?*", 0));
}

} // namespace
} // namespace libraxis
