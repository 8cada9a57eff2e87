/*
 * Checks which bookshelf entries a filter and mode let through and in what order entries are
 * listed. The first two tests put tables of levels, filters and modes through the plain rule
 * functions. The rest build a small library in memory: the fixture registers a category and a
 * bookshelf, the tests add entries to that shelf, and the results are read back as lists of titles
 * or as a yes or no on visibility. Entries are given their fields after they join the shelf, which
 * works because sorting and visibility are evaluated later, on the same objects.
 */
#include "ui/ContainerRules.h"

#include "library/BookshelfManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace libraxis {
namespace {

// A single-level filter compares the whole value and does not test bits. 16 | 128 is 144, which
// contains the customer bit 16, yet customerDocuments must refuse it while allDocuments takes it.
// Filter numbers 0 and 6 match nothing here, so an unknown number hides the entry instead of
// showing it.
TEST(SecurityFilter, MatchesOnlyItsOwnLevelExceptAllDocuments)
{
    struct Case {
        std::uint8_t level;
        AccessType filter;
        bool matches;
    };
    const Case cases[] = {
        {16, customerDocuments, true},    {128, customerDocuments, false}, {128, serviceDocuments, true},
        {32, distributorDocuments, true}, {64, internalDocuments, true},   {16 | 128, customerDocuments, false},
        {16 | 128, allDocuments, true},   {16, choiceFromNumber<AccessType>(0), false},                  {16, choiceFromNumber<AccessType>(6), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelMatchesFilter(SecurityLevel(c.level), c.filter), c.matches)
            << int(c.level) << " under filter " << numberOf(c.filter);
}

// Each mode sees its own level and those below it; "all documents" means all
// that the mode sees, and a single-level filter above the mode is not offered.
TEST(SecurityFilter, AModeSeesItsOwnLevelAndThoseBelow)
{
    const SecurityLevel ga = SecurityLevel::ga, dist = SecurityLevel::distributor,
                        internal = SecurityLevel::internal, service = SecurityLevel::service;
    struct Case {
        Mode mode;
        std::vector<SecurityLevel> seen; // under "all documents"
        std::vector<AccessType> offered; // single-level filters of the mode
    };
    const Case cases[] = {
        {Mode::user, {ga}, {customerDocuments}},
        {Mode::admin, {ga}, {customerDocuments}},
        {Mode::lite, {ga}, {customerDocuments}},
        {Mode::distributor, {ga, dist}, {customerDocuments, distributorDocuments}},
        {Mode::internal, {ga, dist, internal}, {customerDocuments, distributorDocuments, internalDocuments}},
        {Mode::service, {ga, dist, internal, service},
         {customerDocuments, distributorDocuments, internalDocuments, serviceDocuments}},
        {Mode::maint, {ga, dist, internal, service},
         {customerDocuments, distributorDocuments, internalDocuments, serviceDocuments}},
    };
    // Both lists of a case are complete, so what they leave out is asserted as well. For
    // Mode::distributor the inner loop expects true for ga and distributor, and false for internal
    // and service.
    for (const Case& c : cases) {
        for (SecurityLevel level : {ga, dist, internal, service}) {
            const bool seen = std::find(c.seen.begin(), c.seen.end(), level) != c.seen.end();
            EXPECT_EQ(LevelFilter(allDocuments, c.mode).matches(level), seen)
                << "level " << int(level) << " in mode " << int(c.mode);
        }
        for (AccessType filter : {customerDocuments, serviceDocuments, distributorDocuments, internalDocuments}) {
            const bool offered = std::find(c.offered.begin(), c.offered.end(), filter) != c.offered.end();
            EXPECT_EQ(isFilterOffered(filter, c.mode), offered) << "filter " << numberOf(filter) << " in mode " << int(c.mode);
        }
        // Kept out of the offered lists because the answer is the same in each mode of the table.
        EXPECT_TRUE(isFilterOffered(allDocuments, c.mode));
    }
    // A filter a mode does not offer shows nothing above the mode's levels either.
    EXPECT_FALSE(LevelFilter(serviceDocuments, Mode::distributor).matches(service));
}

// One bookshelf of every kind of entry, in file order, shown through the comparators.
class Ordering : public ::testing::Test {
protected:
    // The library takes ownership of the category and the shelf; the raw pointers are kept only to
    // go on using them. Category 1 is made the active one because add() files its entries there,
    // and an entry in another category would not count as visible.
    Ordering()
    {
        auto* category = new CategoryRecord;
        category->id = 1;
        library.addCategory(std::unique_ptr<CategoryRecord>(category));
        shelf = new BookshelfRecord;
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
        library.setActiveBookshelf(shelf);
        library.setActiveCategoryID(1);
    }
    // Returns a borrowed pointer to an entry the shelf now owns, so a test can set the fields
    // peculiar to the record type, such as fileType, after the entry was added.
    template <typename Record>
    Record* add(const std::string& title, SecurityLevel level = SecurityLevel::ga)
    {
        auto* entry = new Record(shelf);
        entry->title = title;
        entry->category = 1;
        entry->securityLevel = level;
        shelf->addRecord(std::unique_ptr<DBRecord>(entry));
        return entry;
    }
    // Sorts a list of pointers and leaves the shelf as it was, so one test can ask for several
    // orders in turn. The sort is stable: entries the comparator holds equal stay in the order
    // allRecords() gave them.
    std::vector<std::string> sortedBy(CompareType type)
    {
        std::vector<DBRecord*> entries;
        for (DBRecord& entry : shelf->allRecords())
            entries.push_back(&entry);
        std::stable_sort(entries.begin(), entries.end(), EntryComparator(type, shelf, library, nullptr));
        std::vector<std::string> titles;
        for (const DBRecord* entry : entries)
            titles.push_back(entry->title);
        return titles;
    }

    BookshelfManager library;
    BookshelfRecord* shelf = nullptr;
};

TEST_F(Ordering, TypesGoBooksGroupsProgramsThenExtractsAndBooksByFileType)
{
    add<ExtractGroupRecord>("extract group");
    add<ProgramRecord>("program");
    add<BookRecord>("winhelp book")->fileType = FileType::win;
    add<ExtractSingleRecord>("extract single");
    add<GroupRecord>("group");
    add<BookRecord>("help book")->fileType = FileType::hlp;
    add<BookRecord>("doc book");
    EXPECT_EQ(sortedBy(compareTypes), (std::vector<std::string>{"doc book", "help book", "winhelp book", "group",
                                                                "program", "extract single", "extract group"}));
}

// The bytes must compare as unsigned: 'A' is 0x41, 'Z' 0x5a, 'a' 0x61 and the accented title
// starts with 0xc3. As a signed char 0xc3 would be negative and sort before "Apple".
TEST_F(Ordering, TitlesCompareByteWiseAndNoneKeepsTheFileOrder)
{
    add<BookRecord>("apple");
    add<BookRecord>("Zebra");
    add<BookRecord>("\xc3\xa9t\xc3\xa9"); // a non-ASCII first byte sorts after every ASCII letter
    add<BookRecord>("Apple");
    EXPECT_EQ(sortedBy(compareTitles), (std::vector<std::string>{"Apple", "Zebra", "apple", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(sortedBy(compareNone), (std::vector<std::string>{"apple", "Zebra", "\xc3\xa9t\xc3\xa9", "Apple"}));
}

TEST_F(Ordering, NoneFollowsTheFileEvenWhereTheListsDoNot)
{
    BookRecord* first = add<BookRecord>("first");
    add<BookRecord>("second");
    auto* inserted = new BookRecord(shelf);
    inserted->title = "inserted";
    shelf->addRecord(std::unique_ptr<DBRecord>(inserted), first); // listed first, written last
    const EntryComparator order(compareNone, shelf, library, nullptr);
    std::vector<DBRecord*> listed(shelf->records().begin(), shelf->records().end());
    // Without this the test could pass on a list that was already in file order and prove nothing
    // about the comparator.
    ASSERT_EQ(listed.front(), inserted);
    std::stable_sort(listed.begin(), listed.end(), order);
    std::vector<std::string> titles;
    for (const DBRecord* entry : listed)
        titles.push_back(entry->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "second", "inserted"}));
}

// Despite its name compareCategories orders by security level here: the four entries share
// category 1. In the second order the group, which was given no document number, comes before
// "A-1", "A-2" and "B-1".
TEST_F(Ordering, LevelsAndDocumentNumbersOrderTheirOwnWay)
{
    add<BookRecord>("service", SecurityLevel::service)->pubNumber = "A-2";
    add<BookRecord>("customer", SecurityLevel::ga)->pubNumber = "B-1";
    add<GroupRecord>("group", SecurityLevel::internal);
    add<ProgramRecord>("program", SecurityLevel::distributor)->pubNumber = "A-1";
    EXPECT_EQ(sortedBy(compareCategories), (std::vector<std::string>{"customer", "program", "group", "service"}));
    EXPECT_EQ(sortedBy(comparePubNumbers), (std::vector<std::string>{"group", "program", "service", "customer"}));
}

// A group is visible only through what it holds. Both groups stay unchanged while the book two
// levels down varies, so each new answer for outer comes from the book. Level and status are put
// back before the next property is changed, which leaves one cause for each refusal.
TEST_F(Ordering, VisibilityFollowsCategoryDeletionAndNestedGroups)
{
    auto* outer = add<GroupRecord>("outer");
    auto* inner = new GroupRecord(shelf);
    inner->category = 1;
    inner->parentGroup = outer;
    shelf->addRecord(std::unique_ptr<DBRecord>(inner));
    auto* book = new BookRecord(shelf);
    book->category = 1;
    book->parentGroup = inner;
    shelf->addRecord(std::unique_ptr<DBRecord>(book));

    EXPECT_TRUE(isValidForContainer(outer, library, customerDocuments));
    book->securityLevel = SecurityLevel::service;
    EXPECT_FALSE(isValidForContainer(outer, library, customerDocuments));
    EXPECT_TRUE(isValidForContainer(outer, library, allDocuments));
    // The filter asks for all documents, but mode distributor ends below service, so the service
    // book no longer keeps its groups visible.
    EXPECT_FALSE(isValidForContainer(outer, library, LevelFilter(allDocuments, Mode::distributor)));
    book->securityLevel = SecurityLevel::ga;
    book->status = DBRecord::deleted;
    EXPECT_FALSE(isValidForContainer(outer, library, allDocuments));
    book->status = DBRecord::present;
    book->category = 2;
    EXPECT_FALSE(isValidForContainer(outer, library, allDocuments));
}

} // namespace
} // namespace libraxis
