/*
 * Feeds the library section of a configuration file to BookshelfManager and checks what it holds,
 * what it writes back and where it stopped. The fixture's tests go from text through a TextScanner
 * into the manager, then compare lookups or the text written out again. The operations tests build
 * records by hand, hand them over as unique_ptr and keep the raw pointer to look at them later.
 * The last two save real files in a temporary folder and read the order of the writes from a
 * replaced file system.
 */
#include "common/TextId.h"

#include <gtest/gtest.h>

#include "library/BookshelfManager.h"
#include "support/TestSupport.h"

#include <string>

namespace libraxis {
namespace {

class LibrarySection : public ::testing::Test {
protected:
    // The highest bookshelf number is reset through a static call, so it belongs to no single
    // manager. Without the reset, a number left by an earlier test could change what
    // getNextBookshelfNumber() gives.
    void SetUp() override { BookshelfManager::resetHighestBookshelfNumber(); }

    ErrorCodes read(const std::string& text, int version)
    {
        TextScanner in(text);
        return library.readConfigFile(in, version, version);
    }
    // Uses EXPECT_EQ because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string. After a failure the caller still gets whatever text was
    // written.
    std::string written(int version = 9) const
    {
        std::string out;
        EXPECT_EQ(library.writeConfigFile(out, version), NoError);
        return out;
    }

    BookshelfManager library;
};

// Has to be exactly what the writer produces, since the round trip compares it as a whole. A shelf
// is its header, data file, a picture line that may be empty, number with status, its containers,
// and an empty line that ends it. [Old:] keeps its colon without a description.
const std::string section9 =
    "1\t16\tManuals|User manuals|0 0 255|\n"
    "2\t128\tService|Service notes|255 0 0|\n"
    "[Manuals:All user manuals]\n"
    "$+HOME.\\data\\manuals.lbs\n"
    "$+HOME.\\bin\\manuals.bmp\n"
    "3\tactive\n"
    "D\t0\t$+CD.\\books\\\n"
    "A\t101\tL\t$+HOME.\\download\\pack.lcp\n"
    "D\t501\t$+LOCAL.\\copies\\\n"
    "\n"
    "[Old:]\n"
    "$+HOME.\\data\\old.lbs\n"
    "\n"
    "7\tdeleted\n"
    "\n";

TEST_F(LibrarySection, CurrentVersionRoundTripsAndSetsTheCounters)
{
    ASSERT_EQ(read(section9, 9), NoError);
    EXPECT_EQ(written(), section9);
    ASSERT_EQ(library.getTotalBookshelfCount(), 2u);
    EXPECT_EQ(library.getActiveBookshelfCount(), 1u);
    // The section spells the name Manuals, so this also shows that the lookup by name ignores
    // case.
    BookshelfRecord* manuals = library.findBookshelf("MANUALS");
    ASSERT_NE(manuals, nullptr);
    EXPECT_EQ(manuals->description, "All user manuals");
    EXPECT_EQ(manuals->highestInternalIndex, 0);
    EXPECT_EQ(manuals->highestUserIndex, 501) << "copy indexes raise the user counter";
    EXPECT_EQ(manuals->highestCopyIndex, 500);
    EXPECT_EQ(manuals->getArchive(101), "$+HOME.\\download\\pack.lcp");
    // Index 101 belongs to an archive here, and asking for it as a directory gives an empty string
    // rather than the archive's path.
    EXPECT_EQ(manuals->getDirectory(101), "");
    // The u suffix picks the lookup by number; the other calls look up by name.
    EXPECT_EQ(library.findBookshelf(7u)->active, 0);
    EXPECT_FALSE(library.needToSave());
    // The shelves read have the numbers 3 and 7, so the next free one is 8.
    EXPECT_EQ(library.getNextBookshelfNumber(), 8u);
    EXPECT_EQ(library.getActiveCategoryName(), "Manuals");
}

TEST_F(LibrarySection, OldVersionsHaveUntaggedDirectoriesAndShortCategories)
{
    // Here a category line stops after the name, the header has no colon, and a container line is
    // just index and path. The line starting with D is passed over without ending the reading,
    // which leaves two containers.
    const std::string version5 =
        "1\t1\tService|\n"
        "[Shelf]\n"
        "shelf.lbs\n"
        "\n"
        "1\tactive\n"
        "0\tc:\\lib\\books\\\n"
        "102\tc:\\lib\\user\\\n"
        "D\t3\tnot read as a container in a version 7 file\n"
        "\n";
    ASSERT_EQ(read(version5, 5), NoError);
    ASSERT_EQ(library.categories().size(), 1u);
    EXPECT_EQ(library.findCategory(1)->securityLevel, SecurityLevel::service);
    BookshelfRecord* shelf = library.findBookshelf("shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->description, "");
    EXPECT_EQ(shelf->containers().size(), 2u);
    // The category was read with level 1 and is written as 128, the value for service in the newer
    // form, with an empty description and a black colour filled in.
    EXPECT_EQ(written(9),
              "1\t128\tService||0 0 0|\n[Shelf:]\nshelf.lbs\n\n1\tactive\nD\t0\tc:\\lib\\books\\\n"
              "D\t102\tc:\\lib\\user\\\n\n");
    // Version 7 differs from 9 only in the container lines, which lose their kind letter; the
    // category and the header already have the long form.
    EXPECT_EQ(written(7),
              "1\t128\tService||0 0 0|\n[Shelf:]\nshelf.lbs\n\n1\tactive\n0\tc:\\lib\\books\\\n"
              "102\tc:\\lib\\user\\\n\n");
    BookshelfManager old;
    TextScanner v4("[Shelf]\n");
    EXPECT_EQ(old.readConfigFile(v4, 4), OldVersionError);
}

TEST_F(LibrarySection, HeaderStatusAndStrayLines)
{
    // The empty third line of each shelf is its picture line, not its end. A stray line between
    // two shelves is skipped, a second colon ends the description, and the word archived counts as
    // active.
    ASSERT_EQ(read("[NoColon]\na.lbs\n\n1\tactive\n\n"
                   "this line is skipped\n"
                   "[Two:first:second]\nb.lbs\n\n2\tActive\n\n"
                   "[Three:x]\nc.lbs\n\n3\tarchived\n\n",
                   9),
              NoError);
    ASSERT_EQ(library.getTotalBookshelfCount(), 3u);
    EXPECT_EQ(library.findBookshelf("NoColon")->description, "");
    EXPECT_EQ(library.findBookshelf("Two")->description, "first");
    EXPECT_EQ(library.findBookshelf("Two")->active, 0) << "a capital A means deleted";
    EXPECT_EQ(library.findBookshelf("Three")->active, 1);
}

TEST_F(LibrarySection, ContainerLinesDroppedOrRejected)
{
    // Seven lines are reduced to four containers: the second 101 and the unknown kind Q are
    // dropped. Small kind letters are accepted, and the archive letter l is read as L while X
    // becomes U.
    ASSERT_EQ(read("[S:]\ns.lbs\n\n1\tactive\n"
                   "D\t101\tfirst\\\n"
                   "D\t101\tsecond\\\n"
                   "A\t7\tl\tpack1.lcp\n"
                   "a\t8\tX\tpack2.lcp\n"
                   "Q\t9\tunknown kind, skipped\n"
                   "d\t120\tlast\\\n"
                   "\n",
                   9),
              NoError);
    BookshelfRecord* shelf = library.findBookshelf("S");
    ASSERT_EQ(shelf->containers().size(), 4u);
    EXPECT_EQ(shelf->getDirectory(101), "first\\");
    EXPECT_TRUE(library.needToSave()) << "the duplicate is written away at the end of the run";
    // Indexes 7 and 8 count as internal, 101 and 120 as user indexes, so each counter ends at the
    // highest of its own range.
    EXPECT_EQ(shelf->highestInternalIndex, 8);
    EXPECT_EQ(shelf->highestUserIndex, 120);
    EXPECT_EQ(written(),
              "[S:]\ns.lbs\n\n1\tactive\nD\t101\tfirst\\\nA\t7\tL\tpack1.lcp\nA\t8\tU\tpack2.lcp\nD\t120\tlast\\\n\n");
}

TEST_F(LibrarySection, UnreadableLinesEndTheReading)
{
    // A bad category line stops everything after it.
    EXPECT_EQ(read("1\t16\tGood|d|1 2 3|\n2\tx\tBad|\n[S:]\ns.lbs\n\n1\tactive\n\n", 9), OldVersionError);
    EXPECT_EQ(library.categories().size(), 1u);
    EXPECT_EQ(library.getTotalBookshelfCount(), 0u);

    // A bad container line keeps the shelf with what was read, and no later shelves.
    BookshelfManager other;
    TextScanner in("[A:]\na.lbs\n\n1\tactive\nD\t5\tok\\\nD\tx\tbad\n\n[B:]\nb.lbs\n\n2\tactive\n\n");
    // Unlike a bad category line, a bad container line still returns NoError, so the result alone
    // does not tell that shelves are missing; sectionDamage() does.
    EXPECT_EQ(other.readConfigFile(in, 9), NoError);
    ASSERT_EQ(other.getTotalBookshelfCount(), 1u);
    EXPECT_EQ(other.findBookshelf("A")->containers().size(), 1u);
    EXPECT_TRUE(other.needToSave());
}

TEST_F(LibrarySection, WhereTheReadingStoppedIsTheDamage)
{
    // Put behind each damaged section: a reader that carried on past the damage would find this
    // shelf and raise the count.
    const std::string shelfB = "[B:]\nb.lbs\n\n2\tactive\n\n";
    const struct {
        std::string text;
        std::size_t line; // 0: read to the end
        TextId what;
        // Includes the shelf in which the reading stopped, even when its number line is the
        // damaged one.
        unsigned shelves;
    } cases[] = {
        {section9, 0, TextId::None, 2},
        {"1\t16\tGood|d|1 2 3|\n2\tx\tBad|\n" + shelfB, 2, TextId::DamagedCategoryLine, 0},
        {"[A:]\na.lbs\n\n1\tactive\nD\t5\tok\\\nD\tx\tbad\n\n" + shelfB, 6, TextId::DamagedContainerLine, 1},
        // Blanks where the tabs belong.
        {"[A:]\na.lbs\n\n1\tactive\nD 0 $+CD.\\books\\\n\n" + shelfB + shelfB, 5, TextId::DamagedContainerLine, 1},
        {"[A:]\na.lbs\n\nnumber\tactive\n\n" + shelfB, 4, TextId::DamagedBookshelfLines, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Hides the fixture's member so that each case starts with an empty manager; shelves of
        // the previous case would spoil the counts.
        BookshelfManager library;
        TextScanner in(c.text);
        // The result is not checked because it differs by case: a damaged category line returns an
        // error, a damaged container line does not.
        library.readConfigFile(in, 9);
        EXPECT_EQ(library.sectionDamage().line, c.line);
        EXPECT_EQ(library.sectionDamage().what, c.what);
        EXPECT_EQ(library.getTotalBookshelfCount(), c.shelves);
    }
}

TEST_F(LibrarySection, ShelvesWithoutANameWriteOnlyTheirEmptyLine)
{
    auto* shelf = new BookshelfRecord;
    shelf->systemName = "";
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
    EXPECT_EQ(written(), "\n");
}

TEST_F(LibrarySection, ThreeContainersGiveEightLines)
{
    ASSERT_EQ(read("[S:d]\ns.lbs\nbmp\n4\tactive\nD\t1\ta\\\nD\t2\tb\\\nA\t3\tL\tc.lcp\n\n", 9), NoError);
    const std::string out = written();
    // Four lines for header, data file, picture and number, three for the containers and one empty
    // line at the end: 4 + 3 + 1 = 8.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
}

TEST(BookshelfManagerOperations, ContainerIndexes)
{
    BookshelfManager library;
    EXPECT_EQ(library.getNextUserDirIndex(nullptr), 32000);
    EXPECT_EQ(library.getNextInternalDirIndex(), 32000) << "no active bookshelf";
    EXPECT_EQ(library.addContainerRecord(nullptr, nullptr, 0), -1);

    auto* shelf = new BookshelfRecord;
    shelf->systemName = "S";
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
    // The record comes with index -1 and gets its real one on being added. The last argument picks
    // the range: 0 gives user indexes from 101, 1 gives internal ones from 0.
    EXPECT_EQ(library.addContainerRecord(shelf, std::unique_ptr<FileContainerRecord>(new DirectoryRecord(-1, "user\\")), 0), 101);
    EXPECT_EQ(library.addContainerRecord(shelf, std::unique_ptr<FileContainerRecord>(new DirectoryRecord(-1, "internal\\")), 1), 0);
    // Archives and directories draw on the same user counter, so the archive after directory 101
    // gets 102.
    EXPECT_EQ(library.addContainerRecord(shelf, std::unique_ptr<FileContainerRecord>(new ArchiveRecord(-1, "Pack.LCP")), 0), 102);
    EXPECT_TRUE(library.needToSave());
    EXPECT_EQ(library.findDirectoryId(shelf, "USER\\"), 101);
    EXPECT_EQ(library.findArchiveId(shelf, "pack.lcp"), 102);
    // The path exists, but as a directory; findArchiveId() looks at archives only, while
    // findContainerId() below finds a directory too.
    EXPECT_EQ(library.findArchiveId(shelf, "user\\"), -1);
    EXPECT_EQ(library.findContainerId(shelf, "internal\\"), 0);
    EXPECT_EQ(library.getContainer(shelf, 102)->recordType, FileContainerRecord::archive);
    EXPECT_EQ(library.getNextCopyDirIndex(shelf), 501);
    shelf->systemName = "";
    EXPECT_EQ(library.findContainerId(shelf, "internal\\"), -1) << "a shelf without a name finds nothing";

    // Internal indexes end at 99; the next internal container takes a user index.
    shelf->highestInternalIndex = 98;
    EXPECT_EQ(library.getNextInternalDirIndex(shelf), 99);
    // The internal counter has reached 99, so the user counter goes on from 102. The copy index
    // 501 handed out above has not moved it.
    EXPECT_EQ(library.getNextInternalDirIndex(shelf), 103);
}

TEST(BookshelfManagerOperations, BookshelvesAndCategories)
{
    BookshelfManager library;
    EXPECT_EQ(library.addBookshelf(nullptr), 0);
    EXPECT_EQ(library.setActiveBookshelf(nullptr), 0);
    EXPECT_EQ(library.getActiveSystem(), 0u);
    EXPECT_EQ(library.getSystem(), "");
    EXPECT_EQ(library.getActiveCategory(), nullptr);
    EXPECT_EQ(library.getActiveCategoryID(), 0u);

    auto* first = new BookshelfRecord;
    first->bookshelfNumber = 4;
    auto* second = new BookshelfRecord;
    second->bookshelfNumber = 9;
    auto* inserted = new BookshelfRecord;
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(first));
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(second));
    // The second argument is the number of the shelf to insert before: shelf 9 was at position 1,
    // and the new shelf takes that place.
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(inserted), 9);
    EXPECT_EQ(&library.shelves()[1], inserted);
    // No shelf has the number 77, yet the new one is still added, which brings the count to four.
    library.addBookshelf(std::make_unique<BookshelfRecord>(), 77);
    EXPECT_EQ(library.getTotalBookshelfCount(), 4u);
    EXPECT_EQ(library.setActiveBookshelf(second), 1);
    EXPECT_EQ(library.getActiveSystem(), 9u);

    for (unsigned id : {5u, 3u}) {
        auto* category = new CategoryRecord;
        category->id = id;
        category->name = "C" + std::to_string(id);
        library.addCategory(std::unique_ptr<CategoryRecord>(category));
    }
    EXPECT_EQ(library.getActiveCategoryID(), 5u) << "the first category is active until one is chosen";
    EXPECT_EQ(library.setActiveCategoryID(3), 1);
    EXPECT_EQ(library.getActiveCategoryName(), "C3");
    // An unknown id is refused with 0 and leaves the earlier choice, category 3, in force.
    EXPECT_EQ(library.setActiveCategoryID(42), 0);
    EXPECT_EQ(library.getActiveCategoryID(), 3u);

    // Deleting: the active bookshelf stops being active; a stranger is left alone.
    BookshelfRecord stranger;
    // The stranger lives on the stack and was never added, so the manager must recognise its own
    // shelves before it frees anything.
    library.deleteBookshelf(&stranger);
    library.deleteBookshelf(nullptr);
    EXPECT_EQ(library.getTotalBookshelfCount(), 4u);
    // The manager owns the shelf, so second must not be used after this; the check below looks for
    // number 9 instead.
    library.deleteBookshelf(second);
    EXPECT_EQ(library.getTotalBookshelfCount(), 3u);
    EXPECT_EQ(library.getActiveBookshelf(), nullptr);
    EXPECT_EQ(library.findBookshelf(9u), nullptr);
    library.deleteCategory(library.findCategory(3));
    EXPECT_EQ(library.findCategory(3), nullptr);
    EXPECT_EQ(library.categories().size(), 1u);
}

TEST(BookshelfManagerOperations, SaveAllShelvesSavesLoadedChangedOnesAndStopsAtAnError)
{
    test::TempDir tmp;
    test::ScopedRegistry registry;
    BookshelfManager library;
    const char* names[] = {"a.lbs", "b.lbs", "c.lbs"};
    for (const char* name : names) {
        test::writeFile(tmp / name, "lxbooksdatafile 9\n");
        auto* shelf = new BookshelfRecord;
        shelf->dataFileName = tmp / name;
        ASSERT_EQ(shelf->load(), NoError);
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
    }
    library.shelves()[0].addRecord(std::make_unique<BookRecord>());
    library.shelves()[2].addRecord(std::make_unique<BookRecord>());
    // Created after the files are written and loaded, so that its list of writes holds just those
    // of saveAllShelves().
    test::FaultyFileSystem fs;
    EXPECT_EQ(library.saveAllShelves(), NoError);
    EXPECT_EQ(fs.writes, (std::vector<std::string>{tmp / "a.lbs", tmp / "c.lbs"}));
    fs.writes.clear();
    // The first save cleared the changed marks of a and c, so a second one has nothing to write.
    EXPECT_EQ(library.saveAllShelves(), NoError);
    EXPECT_TRUE(fs.writes.empty());

    library.shelves()[0].setChanged();
    library.shelves()[1].setChanged();
    // Shelves a and b are both due, but the write of a fails and ends the run, which leaves one
    // attempt in the list.
    fs.writeError = EIO;
    EXPECT_EQ(library.saveAllShelves(), LbsWriteError);
    EXPECT_EQ(fs.writes.size(), 1u);
}

TEST(BookshelfManagerOperations, SaveAllShelvesLeavesADamagedShelfAndSavesTheOthers)
{
    test::TempDir tmp;
    test::ScopedRegistry registry;
    BookshelfManager library;
    const std::string damaged = "lxbooksdatafile 9\nB\tdamaged\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"a.lbs", "lxbooksdatafile 9\n"}, {"b.lbs", damaged}, {"c.lbs", "lxbooksdatafile 9\n"}};
    for (const auto& file : files) {
        test::writeFile(tmp / file.name, file.text);
        auto* shelf = new BookshelfRecord;
        shelf->dataFileName = tmp / file.name;
        // Loading a file with a damaged line still succeeds; the damage shows only when the shelf
        // is to be saved.
        ASSERT_EQ(shelf->load(), NoError);
        // Marks the damaged shelf as changed too, otherwise it would be passed over for having
        // nothing to save and the test would prove nothing.
        shelf->setChanged();
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
    }
    test::FaultyFileSystem fs;
    std::string failure;
    // A damaged shelf does not end the run as a write error does: c, which comes after b, is still
    // written, and the error is returned at the end.
    EXPECT_EQ(library.saveAllShelves(&failure), LbsTagError);
    EXPECT_EQ(fs.writes, (std::vector<std::string>{tmp / "a.lbs", tmp / "c.lbs"}));
    EXPECT_EQ(test::readFile(tmp / "b.lbs"), damaged);
    EXPECT_NE(failure.find(tmp / "b.lbs"), std::string::npos) << failure;
    EXPECT_NE(failure.find("line 2"), std::string::npos) << failure;
}

} // namespace
} // namespace libraxis
