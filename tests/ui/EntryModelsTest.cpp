/*
 * Checks the tree and list models that show bookshelf entries by building a small library in
 * memory and comparing the models' answers with the records behind them. A fixture creates records
 * through two helpers, fills the tree model under an access filter, and reads titles and indexes
 * back through the model interface. The bookshelf owns the records while the models and the tests
 * hold plain pointers, so a fill of the list also takes a token that tells whether those entries
 * still exist. The list model is tested with members taken from the tree and also alone, with
 * entries on the stack.
 */
#include "ui/EntryModels.h"

#include "library/BookshelfManager.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace libraxis {
namespace {

// Supplies the three callbacks the models ask for an entry's icon, label and column text. Any
// column other than Description answers with the file name, so a test can tell the two detail
// columns apart.
EntryLook plainLook()
{
    return EntryLook{[](const DBRecord&) { return QIcon(); },
                     [](const DBRecord& entry) { return QString::fromStdString(entry.title); },
                     [](Column column, const DBRecord& entry) {
                         return QString::fromStdString(column == Column::Description ? entry.description
                                                                                      : entry.fileName);
                     }};
}

// A bookshelf of groups and books of two categories and several levels, with
// a group whose only members are deleted and one whose members are all of
// another category, in a library whose category 1 is active.
class EntryTree : public ::testing::Test {
protected:
    EntryTree()
    {
        // Category 1 is at level ga and category 2 at service. The raw pointer serves only to set
        // the fields before ownership passes to the library.
        for (const auto& [id, level] : {std::pair{1u, SecurityLevel::ga}, std::pair{2u, SecurityLevel::service}}) {
            auto* category = new CategoryRecord;
            category->id = id;
            category->securityLevel = level;
            library.addCategory(std::unique_ptr<CategoryRecord>(category));
        }
        // The fixture keeps this pointer after the library takes ownership, so it stays usable
        // only as long as the library keeps the bookshelf.
        shelf = new BookshelfRecord;
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
        library.setActiveBookshelf(shelf);
        library.setActiveCategoryID(1);

        GroupRecord* guides = group("guides", nullptr);
        book("zeta", guides);
        book("Alpha", guides);
        book("service notes", guides, SecurityLevel::service);
        GroupRecord* inner = group("inner", guides);
        book("inner book", inner);
        GroupRecord* emptied = group("emptied", nullptr);
        // The deleted book sits two groups down, so hiding "emptied" takes more than a look at its
        // direct members: "gone inside" must drop out first.
        book("gone", group("gone inside", emptied))->status = DBRecord::deleted;
        GroupRecord* elsewhere = group("elsewhere", nullptr);
        book("other category", elsewhere)->category = 2;
        book("loose", nullptr);
        book("deleted", nullptr)->status = DBRecord::deleted;
    }

    // Adds a group of category 1 and returns a pointer the bookshelf owns. A null parent puts it
    // at the top level. The fields are set before the record is handed over; tests may still
    // change it afterwards through the pointer.
    GroupRecord* group(const std::string& title, GroupRecord* parent)
    {
        auto* entry = new GroupRecord(shelf);
        entry->title = title;
        entry->category = 1;
        entry->parentGroup = parent;
        shelf->addRecord(std::unique_ptr<DBRecord>(entry));
        return entry;
    }
    BookRecord* book(const std::string& title, GroupRecord* parent, SecurityLevel level = SecurityLevel::ga)
    {
        auto* entry = new BookRecord(shelf);
        entry->title = title;
        entry->category = 1;
        entry->securityLevel = level;
        entry->parentGroup = parent;
        shelf->addRecord(std::unique_ptr<DBRecord>(entry));
        return entry;
    }

    // Fills the tree with a predicate that judges each entry without regard to its members, which
    // leaves it to the model to drop groups that end up with nothing to show. A null order keeps
    // the order in which the records were added.
    void fill(AccessType filter, const EntryComparator* order = nullptr)
    {
        model.fill(
            *shelf,
            [this, filter](const DBRecord& entry) { return isValidApartFromMembers(&entry, library, filter); }, order);
    }

    // The titles of one level, in view order.
    std::vector<std::string> titles(const QModelIndex& parent = {}) const
    {
        std::vector<std::string> result;
        for (int row = 0; row < model.rowCount(parent); ++row)
            result.push_back(model.index(row, 0, parent).data().toString().toStdString());
        return result;
    }
    // Gives an invalid index in two cases: no record has the title, or the model does not show the
    // record that has it. The first match wins, so titles a test looks up must be unique.
    QModelIndex find(const std::string& title) const
    {
        for (const DBRecord& entry : shelf->allRecords())
            if (entry.title == title)
                return model.indexOf(&entry);
        return {};
    }

    BookshelfManager library;
    BookshelfRecord* shelf = nullptr;
    // Declared before the model because members are built in this order and the model's
    // constructor takes the look; the model is also destroyed first.
    EntryLook look = plainLook();
    EntryTreeModel model{look, nullptr};
};

// Works out the expected set from the container rule alone and compares it with the entries the
// model has an index for, so the model's own way of dropping groups is checked against a second
// calculation.
TEST_F(EntryTree, ShowsExactlyTheEntriesTheContainerRulesAllowUnderEveryFilter)
{
    for (const AccessType filter : {customerDocuments, serviceDocuments, internalDocuments, allDocuments,
                                    choiceFromNumber<AccessType>(0)}) {
        fill(filter);
        // Shown: valid, and every group above it valid too.
        std::set<const DBRecord*> expected;
        for (const DBRecord& entry : shelf->allRecords()) {
            bool shown = isValidForContainer(&entry, library, filter);
            // Climbs from the entry to the top and stops at the first group that fails. For "inner
            // book" it asks about "inner" and then "guides".
            for (const DBRecord* above = entry.parentGroup; above && shown; above = above->parentGroup)
                shown = isValidForContainer(above, library, filter);
            if (shown)
                expected.insert(&entry);
        }
        std::set<const DBRecord*> shown;
        // Besides the set itself, each shown entry must lead back to its own record, and its
        // parent index to its group. For a top-level entry such as "loose" the parent index is
        // invalid and must answer null, like its parentGroup.
        for (const DBRecord& entry : shelf->allRecords())
            if (const QModelIndex index = model.indexOf(&entry); index.isValid()) {
                shown.insert(&entry);
                EXPECT_EQ(entryAt(index), &entry);
                EXPECT_EQ(entryAt(index.parent()), entry.parentGroup) << entry.title;
            }
        EXPECT_EQ(shown, expected) << "filter " << numberOf(filter);
    }
}

TEST_F(EntryTree, KeepsGroupsOnlyWithAShownMemberAndFileOrderWithoutASort)
{
    fill(customerDocuments);
    EXPECT_EQ(titles(), (std::vector<std::string>{"guides", "loose"}));
    EXPECT_EQ(titles(find("guides")), (std::vector<std::string>{"zeta", "Alpha", "inner"}));
    EXPECT_EQ(titles(find("inner")), std::vector<std::string>{"inner book"});

    // The wider filter adds "service notes" in the place where it was added, between "Alpha" and
    // "inner", which shows that no sorting takes place.
    fill(allDocuments);
    EXPECT_EQ(titles(find("guides")), (std::vector<std::string>{"zeta", "Alpha", "service notes", "inner"}));
}

TEST_F(EntryTree, SortsEveryLevelAndStaysAConsistentModel)
{
    // Attached before the first fill so that it also watches the model being filled and cleared;
    // in Fatal mode an inconsistency aborts the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const EntryComparator byTitle(compareTitles, shelf, library, nullptr);
    fill(allDocuments, &byTitle);
    // Byte-wise: capitals before small letters.
    EXPECT_EQ(titles(find("guides")), (std::vector<std::string>{"Alpha", "inner", "service notes", "zeta"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"guides", "loose"}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(find("Alpha").isValid());
}

// The models keep pointers to entries the bookshelf owns: once the bookshelf
// lets go of them (a reload, a removal) the models answer no entry until they
// are filled again, instead of reading what was freed.
TEST_F(EntryTree, EntriesTheBookshelfLetGoOfAreNoLongerAnswered)
{
    EntryListModel contents(look, nullptr);
    // The cases run in turn on the same bookshelf, so their order matters. The first two remove
    // groups the customer filter does not show, which leaves "guides" intact for the next round;
    // unloading has to come last because nothing is left to fill from.
    const struct {
        const char* name;
        std::function<void()> letGo;
    } cases[] = {
        {"one deleted", [this] { shelf->deleteRecord(shelf->findGroup("elsewhere")); }},
        {"one taken out", [this] { (void)shelf->removeRecord(shelf->findGroup("emptied")); }},
        {"unloaded", [this] { shelf->unload(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(customerDocuments);
        const QModelIndex guides = find("guides");
        ASSERT_NE(entryAt(guides), nullptr);
        // Three members are expected, "zeta", "Alpha" and "inner", since the customer filter
        // leaves out "service notes".
        contents.fill(model.shownMembers(entryAt(guides)), model.entriesAlive());
        ASSERT_EQ(contents.entries().size(), 3u);

        c.letGo();
        EXPECT_EQ(entryAt(guides), nullptr);
        EXPECT_FALSE(guides.data(Qt::DisplayRole).isValid());
        EXPECT_TRUE(model.shownMembers(nullptr).empty());
        EXPECT_TRUE(contents.entries().empty());
        EXPECT_FALSE(contents.index(0, 0).data(Qt::DisplayRole).isValid());
        // This book belongs to the test and is still alive, so the empty list can only come from
        // the token, not from the entry.
        BookRecord stray(nullptr);
        contents.fill({&stray}, model.entriesAlive());
        EXPECT_EQ(contents.rowCount(), 0) << "an expired token fills nothing";
    }
}

// A method that called itself once per level would need 20000 nested calls here and could exhaust
// the stack. The test therefore covers filling, finding an index and dropping an empty chain at
// that depth.
TEST_F(EntryTree, DeepNestingIsShownWithoutRecursion)
{
    constexpr int depth = 20000;
    GroupRecord* parent = nullptr;
    for (int level = 0; level < depth; ++level)
        parent = group("level " + std::to_string(level), parent);
    BookRecord* bottom = book("bottom", parent);

    fill(customerDocuments);
    QModelIndex index = model.indexOf(bottom);
    ASSERT_TRUE(index.isValid());
    int levels = 0;
    // Climbs from "bottom" through "level 19999" up to "level 0", whose parent index is invalid
    // and ends the loop after 20000 steps.
    for (index = index.parent(); index.isValid(); index = index.parent())
        ++levels;
    EXPECT_EQ(levels, depth);

    // Without the book at the bottom no group of the chain has a shown member.
    bottom->status = DBRecord::deleted;
    fill(customerDocuments);
    EXPECT_FALSE(find("level 0").isValid());
    EXPECT_EQ(titles(), (std::vector<std::string>{"guides", "loose"}));
}

TEST(EntryList, AnswersEachColumnFromTheEntryAndCarriesItInEveryColumn)
{
    BookRecord first(nullptr);
    first.title = "First";
    first.description = "about first";
    first.fileName = "first.pdf";
    BookRecord second(nullptr);
    second.title = "Second";
    const EntryLook look = plainLook();
    EntryListModel model(look, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Without detail columns the title shows in one column.
    const auto alive = std::make_shared<const int>(0);
    // The test holds the token for its whole length, because the list answers its entries only
    // while the token lives.
    model.fill({&first, &second}, alive);
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.index(1, 0).data().toString(), "Second");

    model.setColumns({Column::icon, Column::Description, Column::FileName}, {"", "Description", "File"});
    EXPECT_EQ(model.rowCount(), 0) << "new columns empty the rows";
    model.fill({&first, &second}, alive);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "File");
    EXPECT_EQ(model.index(0, 0).data().toString(), "First") << "the icon column carries the label";
    EXPECT_EQ(model.index(0, 1).data().toString(), "about first");
    EXPECT_EQ(model.index(0, 2).data().toString(), "first.pdf");
    // Column 2 of the second row must still lead to the entry, so a view can use whichever cell
    // was clicked.
    EXPECT_EQ(entryAt(model.index(1, 2)), &second);
    EXPECT_EQ(model.rowOf(&second), 1);
    EXPECT_EQ(model.rowOf(nullptr), -1);
    // With two rows and three columns the last valid index is (1, 2); one step beyond in either
    // direction must give an invalid index.
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 3).isValid());
}

} // namespace
} // namespace libraxis
