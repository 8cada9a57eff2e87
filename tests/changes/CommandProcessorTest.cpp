/*
 * Sends change commands through the processor of a LibraryFixture and checks the result (1 or 0),
 * the message, and what the bookshelf data files, the settings file or the directories hold
 * afterwards. The two large tables feed parameterized suites, the smaller ones are looped over
 * inside a test, and every case builds its own fixture, so no case sees the changes of another.
 * Where one test runs several commands on one fixture, the later ones depend on the earlier ones.
 * The expected numbers rest on the fixture's library, above all on the bookshelf Manuals with its
 * entries 1 to 6, so a change there moves many of them.
 */
#include <gtest/gtest.h>

#include "changes/LibraryFixture.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "release/VidFile.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <set>

namespace libraxis {
namespace {

using test::LibraryFixture;
using test::readFile;
using test::writeFile;

// Sets the fields that the commands share, so that a test spells out only what matters to it. A
// test that names no bookshelf works on Manuals.
template <typename Command>
std::unique_ptr<Command> make(const std::string& shelf = "Manuals")
{
    auto cmd = std::make_unique<Command>();
    cmd->bookshelf = shelf;
    cmd->changeID = "C1";
    cmd->reason = "why";
    return cmd;
}

// Builds on make, so the command goes to Manuals unless the caller sets another bookshelf
// afterwards. An empty parent puts the book at the top level, and an empty before adds it without
// a position.
std::unique_ptr<AddBookCmd> addBook(const std::string& file, const std::string& parent = "",
                                    const std::string& before = "")
{
    auto cmd = make<AddBookCmd>();
    cmd->fileName = file;
    cmd->title = "Title of " + file;
    cmd->parentGroup = parent;
    // The directory the fixture's guide.inf lies in too, which is why a book added with it gets
    // the existing container index 1 and no new container.
    cmd->directory = "$+HOME.\\books\\";
    cmd->addBeforeEntryNumber = before;
    // Stands for "no number given": the bookshelf then hands out the one after its highest. In
    // Manuals, whose highest entry is 6, the new book becomes 7.
    cmd->entryNumber = "-1";
    // Differs on purpose from the change ID C1 that make sets, so that a check can tell which of
    // the two was stored in the record.
    cmd->lastChangeID = "L1";
    return cmd;
}

// Builds the expected text of a message with up to three inserted strings; those left out are
// passed on as empty. Messages without insertions are fetched with the qualified libraxis::text,
// which takes the id alone.
std::string text(TextId id, const std::string& s1, const std::string& s2 = {}, const std::string& s3 = {})
{
    return formatMessage(id, s1, s2, s3);
}

// One command on the fixture: the result, the message, and what the files
// on disk say afterwards.
struct Case {
    // Becomes part of the test's name through the generator given to INSTANTIATE_TEST_SUITE_P, so
    // it must be unique in the table and consist of letters, digits and underscores; a space would
    // make the test framework reject it.
    const char* name;
    // A factory and not a finished command: the test makes its own object when it runs and may
    // have it changed by the processor. The lambdas return pointers to the concrete command, which
    // std::function converts to the base pointer.
    std::function<std::unique_ptr<LIFCommands>()> command;
    int result;
    std::function<std::string(const LIFCommands&)> message; // the expected message
    // May be nullptr when the result and the message say enough; the test then skips it.
    std::function<void(LibraryFixture&)> check;
};

// The expected message of a command that succeeds is the command's own description. It is a
// function of its own so that table rows can name it where they would otherwise need a lambda.
std::string displayed(const LIFCommands& cmd) { return cmd.display(); }

// Adds nothing to the base class; it only gives the table tests their suite name and parameter
// type. The library is made in the test body.
class EntryCommands : public ::testing::TestWithParam<Case> {};

TEST_P(EntryCommands, ChangeTheBookshelfFileAndReport)
{
    LibraryFixture lib;
    const Case& c = GetParam();
    auto cmd = c.command();
    // Starts with a text no command produces, so that a processor that leaves the message alone is
    // noticed. DeleteBookInAnArchiveFailsSilently depends on this: it expects an empty message,
    // and "stale" would still be there if nothing had cleared it.
    std::string message = "stale";
    EXPECT_EQ(lib.processor.processCommand(cmd.get(), message), c.result);
    // The expected message is worked out after the command has run, so display() describes the
    // command in the state the processor left it in.
    EXPECT_EQ(message, c.message(*cmd));
    if (c.check)
        c.check(lib);
}

const Case entryCases[] = {
    {"AddBookUnderAGroup",
     [] { return addBook("new.inf", "guides"); }, 1, displayed,
     [](LibraryFixture& lib) {
         auto shelf = lib.onDisk("manuals.lbs");
         auto* book = static_cast<BookRecord*>(shelf->findBook("new.inf"));
         // ASSERT_NE returns from this lambda only, which is enough to keep the lines below from
         // using a null pointer. It also requires the lambda to return nothing.
         ASSERT_NE(book, nullptr);
         EXPECT_EQ(book->entryNumber, 7);
         // The command names the group "guides" and the record hangs under "Guides", so the group
         // is looked up without regard to case.
         EXPECT_EQ(book->parentGroup, shelf->findGroup("Guides"));
         EXPECT_EQ(book->containerIndex, 1);
         EXPECT_EQ(book->lastChangeID, "L1") << "the last change ID wins over the change ID";
     }},
    {"AddBookDuplicateInTheSameGroup",
     [] { return addBook("GUIDE.INF", "Guides"); }, 0,
     [](const LIFCommands&) { return text(TextId::EntryAlreadyExists, "Book", "GUIDE.INF", "Manuals"); },
     [](LibraryFixture& lib) { EXPECT_EQ(lib.onDisk("manuals.lbs")->entryCount(), 6u); }},
    {"AddBookSameFileInAnotherGroup",
     [] { return addBook("guide.inf", "Extras"); }, 1, displayed,
     [](LibraryFixture& lib) { EXPECT_EQ(lib.onDisk("manuals.lbs")->entryCount(), 7u); }},
    {"AddBookBeforeAMissingEntryAppends",
     [] { return addBook("last.inf", "", "50"); }, 1, displayed,
     [](LibraryFixture& lib) {
         auto shelf = lib.onDisk("manuals.lbs");
         // There is no entry 50 to insert before. The command still succeeds and the book goes to
         // the end, in contrast to a missing parent group, which makes a Replace Book fail.
         EXPECT_EQ(shelf->records().back()->fileName, "last.inf");
     }},
    {"AddBookBeforeAnEntry",
     [] { return addBook("first.inf", "", "3"); }, 1, displayed,
     [](LibraryFixture& lib) { EXPECT_EQ(lib.onDisk("manuals.lbs")->records()[1]->fileName, "first.inf"); }},
    {"AddBookInANewDirectoryMakesAContainer",
     [] {
         auto cmd = addBook("far.inf");
         cmd->directory = "$+HOME.\\far\\";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // The directory's index is looked up in the loaded library, while the book is read back
         // from the data file. The two have to agree, or the saved book would point at a container
         // other than the one just made.
         auto* shelf = lib.shelf("Manuals");
         const int index = lib.app.library().findDirectoryId(shelf, "$+HOME.\\far\\");
         EXPECT_GT(index, 100) << "a user index outside internal processing";
         EXPECT_EQ(containedFile(lib.onDisk("manuals.lbs")->findBook("far.inf"))->containerIndex, index);
     }},
    {"AddBookToAMissingShelf",
     [] { return make<AddBookCmd>("Nowhere"); }, 0,
     [](const LIFCommands&) { return text(TextId::BookshelfNotFound, "Nowhere"); }, nullptr},
    {"AddProgram",
     [] {
         auto cmd = make<AddProgramCmd>();
         cmd->fileName = "setup";
         cmd->parameters = "-q";
         cmd->directory = "$+HOME.\\books\\";
         cmd->entryNumber = "20";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         auto shelf = lib.onDisk("manuals.lbs");
         // The cast relies on findProgram returning program records only. Here the entry number is
         // given as 20, so it is stored as it stands and not replaced by the next number, 7.
         auto* program = static_cast<ProgramRecord*>(shelf->findProgram("setup"));
         ASSERT_NE(program, nullptr);
         EXPECT_EQ(program->entryNumber, 20);
         EXPECT_EQ(program->parameters, "-q");
     }},
    {"AddGroupThatExistsIsOverwrittenAndMoved",
     [] {
         auto cmd = make<AddGroupCmd>();
         cmd->title = "Extras";
         cmd->description = "More";
         cmd->parentGroup = "Guides";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // The title is already taken by entry 5, so the command rewrites that group and moves it
         // under Guides. The count staying at 6 shows that no second group of that name was added.
         auto shelf = lib.onDisk("manuals.lbs");
         auto* extras = shelf->findGroup("Extras");
         EXPECT_EQ(extras->description, "More");
         EXPECT_EQ(extras->parentGroup, shelf->findGroup("Guides"));
         EXPECT_EQ(shelf->entryCount(), 6u);
     }},
    {"AddGroupUnderItselfStaysWhereItIs",
     [] {
         auto cmd = make<AddGroupCmd>();
         cmd->title = "Guides";
         // Taken literally this would make the group its own parent, a loop in the tree. The
         // command counts as done all the same, and Guides stays at the top level with no parent.
         cmd->parentGroup = "Guides";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) { EXPECT_EQ(lib.onDisk("manuals.lbs")->findGroup("Guides")->parentGroup, nullptr); }},
    {"AddLinkToABook",
     [] {
         auto cmd = make<AddLinkCmd>();
         cmd->entryNumber = "2";
         cmd->linkEntryNumber = "3";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         const auto shelf = lib.onDisk("manuals.lbs");
         // The cast to a book record is valid because entry 2 is guide.inf, a book. The link is
         // stored in that entry itself: it is marked as a link and holds the number of the entry
         // it leads to, 3.
         auto* book = static_cast<BookRecord*>(shelf->findRecord(2));
         EXPECT_EQ(book->isLink, 1);
         EXPECT_EQ(book->linkNumber, 3);
     }},
    {"AddLinkToAProgram",
     [] {
         auto cmd = make<AddLinkCmd>();
         // Entry 4 is the program "tool". It exists, but only a book can carry a link, hence the
         // message that covers both a missing entry and one of the wrong kind.
         cmd->entryNumber = "4";
         cmd->linkEntryNumber = "3";
         return cmd;
     },
     0, [](const LIFCommands&) { return text(TextId::EntryNotFoundOrWrongKind, "4", "Manuals"); }, nullptr},
    {"DeleteBookInADirectoryDeletesItsFile",
     [] {
         auto cmd = make<DeleteBookCmd>();
         cmd->fileName = "guide.inf";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // Delete Book leaves the record in the bookshelf and marks it as deleted, while the file
         // itself goes from the disk. Delete Entry, further down, takes the record out altogether.
         EXPECT_TRUE(lib.onDisk("manuals.lbs")->findBook("guide.inf")->isDeleted());
         EXPECT_FALSE(exists(lib.path("books/guide.inf")));
     }},
    {"DeleteBookInAnArchiveFailsSilently",
     [] {
         auto cmd = make<DeleteBookCmd>();
         cmd->fileName = "ref.pdf";
         return cmd;
     },
     0, [](const LIFCommands&) { return std::string(); },
     [](LibraryFixture& lib) {
         // The book shares the archive with whatever else is packed in it, so neither the record
         // nor the archive may be touched when the command fails.
         EXPECT_FALSE(lib.onDisk("manuals.lbs")->findBook("ref.pdf")->isDeleted());
         EXPECT_TRUE(exists(lib.path("books/pkg.lcp")));
     }},
    {"DeleteBookThatIsAProgram",
     [] {
         auto cmd = make<DeleteBookCmd>();
         // The name exists in the bookshelf, but as a program. The look-up goes by kind as well as
         // by name, so the command reports a missing book.
         cmd->fileName = "tool";
         return cmd;
     },
     0, [](const LIFCommands&) { return text(TextId::BookNotFound, "tool", "Manuals"); }, nullptr},
    {"DeleteGroup",
     [] {
         auto cmd = make<DeleteGroupCmd>();
         cmd->title = "extras";
         return cmd;
     },
     1, displayed, [](LibraryFixture& lib) { EXPECT_TRUE(lib.onDisk("manuals.lbs")->findGroup("Extras")->isDeleted()); }},
    {"DeleteEntryRemovesAGroupWithItsMembers",
     [] {
         auto cmd = make<DeleteEntryCmd>();
         cmd->entryNumber = "1";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // Entry 1 is the group Guides and entry 2, guide.inf, is its member. Both records go,
         // which takes the count from 6 to 4; a member left behind would have a parent that no
         // longer exists.
         auto shelf = lib.onDisk("manuals.lbs");
         EXPECT_EQ(shelf->findRecord(1), nullptr);
         EXPECT_EQ(shelf->findRecord(2), nullptr);
         EXPECT_EQ(shelf->entryCount(), 4u);
     }},
    {"DeleteEntryOfABookDeletesItsLocalFile",
     [] {
         auto cmd = make<DeleteEntryCmd>();
         cmd->entryNumber = "6";
         return cmd;
     },
     1, displayed, [](LibraryFixture& lib) { EXPECT_FALSE(exists(lib.path("data/local.inf"))); }},
    {"DeleteEntryMissing",
     [] {
         auto cmd = make<DeleteEntryCmd>();
         cmd->entryNumber = "99";
         return cmd;
     },
     0, [](const LIFCommands&) { return text(TextId::EntryNotFound, "99", "Manuals"); }, nullptr},
    {"ReplaceProgramKeepsItsPlace",
     [] {
         auto cmd = make<ReplaceProgramCmd>();
         cmd->entryToReplace = "4";
         cmd->fileName = "tool2";
         cmd->title = "Tool 2";
         cmd->revision = "2.0";
         cmd->directory = "$+HOME.\\books\\";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // Replacing keeps both the number 4 and the position. The position is the distance from
         // the start of records(): Guides is 0, ref.pdf is 1 and the program is 2. The book
         // guide.inf is not counted, since it sits inside its group.
         auto shelf = lib.onDisk("manuals.lbs");
         auto* program = shelf->findRecord(4);
         EXPECT_EQ(program->fileName, "tool2");
         EXPECT_EQ(containedFile(program)->revision, "2.0");
         EXPECT_EQ(std::ranges::find(shelf->records(), program) - shelf->records().begin(), 2);
     }},
    {"ReplaceBookWithAMissingParentGroup",
     [] {
         auto cmd = make<ReplaceBookCmd>();
         cmd->entryToReplace = "2";
         // A parent group that cannot be found stops the command, and the message names the group
         // and the bookshelf.
         cmd->parentGroup = "Nothing";
         cmd->directory = "$+HOME.\\books\\";
         cmd->fileName = "guide.inf";
         return cmd;
     },
     0, [](const LIFCommands&) { return text(TextId::GroupNotFound, "Nothing", "Manuals"); }, nullptr},
    {"ReplaceBookOfABookInAnArchive",
     [] {
         auto cmd = make<ReplaceBookCmd>();
         // Entry 3 is ref.pdf, which lies in an archive. Replacing it is refused with the general
         // internal error text, in which the number 9 takes the place of %d.
         cmd->entryToReplace = "3";
         cmd->directory = "$+HOME.\\books\\";
         cmd->fileName = "ref2.pdf";
         return cmd;
     },
     0, [](const LIFCommands&) { return replace(replaceVendorMacro(libraxis::text(TextId::InternalError)), "%d", "9"); }, nullptr},
    {"ReplaceGroupMovesIt",
     [] {
         auto cmd = make<ReplaceGroupCmd>();
         cmd->entryToReplace = "5";
         cmd->title = "Extras 2";
         cmd->parentGroup = "Guides";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         auto shelf = lib.onDisk("manuals.lbs");
         // The group is looked up by its number, since its title has just changed. The number 5
         // survives the replacement, so links and commands that refer to the entry by number still
         // reach it.
         EXPECT_EQ(shelf->findRecord(5)->title, "Extras 2");
         EXPECT_EQ(shelf->findRecord(5)->parentGroup, shelf->findGroup("Guides"));
     }},
    {"EditCopyOfABookToAnotherShelf",
     [] {
         auto cmd = make<CopyLBSEntryCmd>();
         cmd->entryNumber = "2";
         cmd->targetBookshelf = "Tools";
         cmd->targetEntryNumber = "9";
         return cmd;
     },
     1, displayed,
     [](LibraryFixture& lib) {
         // The copy does not take its surroundings along. The group Guides belongs to Manuals, so
         // the book arrives at the top level of Tools, and its container index is one of the
         // target bookshelf, because indexes count per bookshelf.
         auto tools = lib.onDisk("tools.lbs");
         auto* copy = tools->findRecord(9);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(copy->fileName, "guide.inf");
         EXPECT_EQ(copy->parentGroup, nullptr);
         EXPECT_EQ(containedFile(copy)->containerIndex, 1) << "the target's own record of the directory";
     }},
    {"EditCopyOfAGroup",
     [] {
         auto cmd = make<CopyLBSEntryCmd>();
         cmd->entryNumber = "5";
         cmd->targetBookshelf = "Tools";
         cmd->targetEntryNumber = "3";
         return cmd;
     },
     1, displayed, [](LibraryFixture& lib) { EXPECT_NE(lib.onDisk("tools.lbs")->findGroup("Extras"), nullptr); }},
    {"EditCopyToAMissingShelf",
     [] {
         auto cmd = make<CopyLBSEntryCmd>();
         cmd->entryNumber = "2";
         cmd->targetBookshelf = "Gone";
         return cmd;
     },
     0, [](const LIFCommands&) { return text(TextId::BookshelfNotFound, "Gone"); }, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Processor, EntryCommands, ::testing::ValuesIn(entryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Edit Entry, one field at a time: entry, field, value, result, expected message id (0: display()).
struct EditCase {
    const char* name;
    const char* entry;
    const char* field;
    const char* value;
    int result;
    // Compared with the plain text of the id, so only messages without inserted strings fit into
    // this table. A case whose message names an entry or a group needs a test of its own, as
    // ParentGroupThatDoesNotExist has.
    TextId messageId;
    std::function<void(BookshelfRecord&)> check;
};

class EditEntry : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditEntry, ChangesOneField)
{
    LibraryFixture lib;
    const EditCase& c = GetParam();
    auto cmd = make<EditLBSEntryCmd>();
    cmd->entryNumber = c.entry;
    cmd->fieldName = c.field;
    cmd->newValue = c.value;
    std::string message;
    EXPECT_EQ(lib.processor.processCommand(cmd.get(), message), c.result);
    // With TextId::None the expected message is the command's own description, as for any command
    // that succeeds.
    EXPECT_EQ(message, c.messageId != TextId::None ? libraxis::text(c.messageId) : cmd->display());
    if (c.check)
        c.check(*lib.onDisk("manuals.lbs"));
}

// The rows pair up to show the rules: field names match in any case ("revision", "link number"), a
// field must suit the kind of entry (a group has no revision, a program no document number), and
// an empty value is refused for the title but accepted for the CD ROM label and the parent group.
// The directory index is given as a path: "$+HOME.\\data\\" ends up as container 3.
const EditCase editCases[] = {
    {"RevisionOfAProgramInLowerCase", "4", "revision", "3.1", 1, TextId::None,
     [](BookshelfRecord& s) { EXPECT_EQ(containedFile(s.findRecord(4))->revision, "3.1"); }},
    {"RevisionOfAGroup", "1", "Revision", "3.1", 0, TextId::FieldCannotBeChanged, nullptr},
    {"DocumentNumberOfAProgram", "4", "Document Number", "D-1", 0, TextId::FieldCannotBeChanged, nullptr},
    {"EmptyTitle", "2", "Title", "", 0, TextId::NewValueEmpty, nullptr},
    {"UnknownField", "2", "Colour", "red", 0, TextId::FieldCannotBeChanged, nullptr},
    {"EmptyCdRomLabelIsAccepted", "2", "CD ROM Label", "", 1, TextId::None, nullptr},
    {"ParentGroupNameEmptyMovesToTheTop", "2", "Parent Group Name", "", 1, TextId::None,
     [](BookshelfRecord& s) { EXPECT_EQ(s.findRecord(2)->parentGroup, nullptr); }},
    {"LinkNumber", "2", "link number", "6", 1, TextId::None,
     [](BookshelfRecord& s) { EXPECT_EQ(static_cast<BookRecord*>(s.findRecord(2))->linkNumber, 6); }},
    {"Protection", "2", "Protection", "2", 1, TextId::None, [](BookshelfRecord& s) { EXPECT_EQ(s.findRecord(2)->protection, 2); }},
    {"DirectoryIndex", "2", "Directory Index", "$+HOME.\\data\\", 1, TextId::None,
     [](BookshelfRecord& s) { EXPECT_EQ(containedFile(s.findRecord(2))->containerIndex, 3); }},
};

INSTANTIATE_TEST_SUITE_P(Processor, EditEntry, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Not parameterized, because its message carries the group and the bookshelf. It can share the
// name EditEntry with the suite above, as that one is registered with the prefix Processor/ and so
// counts as a different suite.
TEST(EditEntry, ParentGroupThatDoesNotExist)
{
    LibraryFixture lib;
    auto cmd = make<EditLBSEntryCmd>();
    cmd->entryNumber = "2";
    cmd->fieldName = "Parent Group Name";
    cmd->newValue = "Missing";
    std::string message;
    EXPECT_EQ(lib.processor.processCommand(cmd.get(), message), 0);
    EXPECT_EQ(message, text(TextId::GroupNotFound, "Missing", "Manuals"));
}

TEST(ShownBookshelf, ChangesReachTheWindowAndOnlyAWindowKeepsTheShownShelfFromDeletion)
{
    // Without a window (lxstool, the runs without one) the active bookshelf
    // is shown nowhere, and a command may delete it.
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "with a window" : "without a window");
        LibraryFixture lib;
        int shown = 0;
        std::string message;
        // Loads the bookshelf's entries and returns the record that the library itself holds,
        // which is what activeBookshelf has to point at.
        BookshelfRecord* manuals = lib.processor.findAndLoadBookshelf("Manuals", shown, message);
        ASSERT_NE(manuals, nullptr);
        lib.app.library().activeBookshelf = manuals;
        lib.app.setWindowShowsActiveBookshelf(window);

        // Both changes are made to the shown bookshelf before the attempt to delete it. They have
        // to be reported the same way in both rounds, with and without a window: the new book as
        // 7, the next free number, and the deleted entry as 6.
        auto add = addBook("seen.inf");
        EXPECT_EQ(lib.processor.processCommand(add.get(), message), 1);
        auto del = make<DeleteEntryCmd>();
        del->entryNumber = "6";
        EXPECT_EQ(lib.processor.processCommand(del.get(), message), 1);
        EXPECT_EQ(lib.observer.events, (std::vector<std::string>{"added Manuals 7", "removing Manuals 6"}));

        // Taken after the two changes above, so that the comparison below covers the refused
        // deletion alone.
        const std::string before = lib.settingsText();
        auto shelf = make<DeleteBookshelfCmd>("manuals");
        if (window) {
            EXPECT_EQ(lib.processor.processCommand(shelf.get(), message), 0);
            EXPECT_EQ(message, libraxis::text(TextId::ShownBookshelfCannotBeDeleted));
            // A deleted bookshelf stays in the library with active set to 0, so the flag, and not
            // a null pointer, tells whether the deletion took place.
            EXPECT_EQ(lib.shelf("Manuals")->active, 1);
            EXPECT_EQ(lib.settingsText(), before);
        } else {
            EXPECT_EQ(lib.processor.processCommand(shelf.get(), message), 1) << message;
            EXPECT_EQ(lib.shelf("Manuals")->active, 0);
        }
    }
}

// What each command tells the notifier, whichever bookshelf it changes; a
// command that fails tells nothing.
TEST(Notifier, EveryChangeIsToldOnceItIsMade)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<LIFCommands>()> command;
        // The whole list that is expected, in order. An empty list means that nobody may be told,
        // because the command fails.
        std::vector<std::string> events;
    } cases[] = {
        {"AddBookToAShelfNoWindowShows", [] {
             auto cmd = addBook("new.inf");
             cmd->bookshelf = "Tools";
             return cmd;
         },
         {"added Tools 1"}},
        {"EditTitle", [] {
             auto cmd = make<EditLBSEntryCmd>();
             cmd->entryNumber = "2";
             cmd->fieldName = "Title";
             cmd->newValue = "New title";
             return cmd;
         },
         {"changed Manuals 2"}},
        {"DeleteBookMarksItDeleted", [] {
             // Reported as a change and not as a removal, since Delete Book keeps the record and
             // only marks it. Delete Entry on the next row takes the record away and is reported
             // as "removing".
             auto cmd = make<DeleteBookCmd>();
             cmd->fileName = "guide.inf";
             return cmd;
         },
         {"changed Manuals 2"}},
        {"DeleteEntryRemovesIt", [] {
             auto cmd = make<DeleteEntryCmd>();
             cmd->entryNumber = "6";
             return cmd;
         },
         {"removing Manuals 6"}},
        {"DeleteEntryMissing", [] {
             auto cmd = make<DeleteEntryCmd>();
             cmd->entryNumber = "99";
             return cmd;
         },
         {}},
        {"AddBookshelf", [] {
             auto cmd = make<AddBookshelfCmd>("Samples");
             cmd->dataFileName = "$+HOME.\\data\\samples.lbs";
             return cmd;
         },
         {"bookshelves"}},
        {"DeleteBookshelf", [] { return make<DeleteBookshelfCmd>("Tools"); }, {"bookshelves"}},
        {"DeleteBookshelfForever", [] { return make<DeleteBookshelfForeverCmd>("Tools"); }, {"bookshelves"}},
        {"NewBitmap", [] {
             auto cmd = make<EditIniHeaderCmd>("Tools");
             cmd->fieldName = "Bitmap";
             cmd->newValue = "$+HOME.\\tools.bmp";
             return cmd;
         },
         {"bookshelves"}},
        {"NewTitle", [] {
             auto cmd = make<EditIniHeaderCmd>("Tools");
             cmd->fieldName = "Title";
             cmd->newValue = "Tools:All tools";
             return cmd;
         },
         {"bookshelves"}},
        {"AddCategory", [] {
             auto cmd = make<AddCategoryCmd>();
             cmd->categoryID = 4;
             cmd->categoryName = "Hardware";
             return cmd;
         },
         {"categories"}},
        {"ReplaceMissingCategory", [] {
             auto cmd = make<ReplaceCategoryCmd>();
             cmd->categoryID = 9;
             return cmd;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture lib;
        auto cmd = c.command();
        std::string message;
        lib.processor.processCommand(cmd.get(), message);
        // Comparing the complete list also catches a change that is reported twice or to the wrong
        // bookshelf. The message is printed on failure because the result of the command is not
        // looked at here.
        EXPECT_EQ(lib.observer.events, c.events) << message;
    }
}

TEST(ReplaceBook, OntoACdFromTheDataDirectoryDeletesTheLocalCopyWithoutAsking)
{
    LibraryFixture lib;
    test::TempDir cd;
    // The CD drive is stood in for by a temporary directory. The variable is declared after it and
    // after the library, so it is reset before either of them goes away.
    test::ScopedEnv cdrom("LIBRAXIS_CDROM", cd.path());
    lib.app.paths().setCDRomDrive(cd.path());
    writeFile(cd / "books/local.inf", "from the CD");

    auto cmd = make<ReplaceBookCmd>();
    // Entry 6 is local.inf in the data directory. The replacement has the same file name but lies
    // on the CD, so the local file is no longer needed: it is deleted, and the list of questions
    // stays empty.
    cmd->entryToReplace = "6";
    cmd->fileName = "local.inf";
    cmd->title = "Local";
    cmd->directory = "$+CD.\\books\\";
    std::string message;
    EXPECT_EQ(lib.processor.processCommand(cmd.get(), message), 1) << message;
    EXPECT_TRUE(lib.ui.questions.empty());
    EXPECT_FALSE(exists(lib.path("data/local.inf")));
    auto shelf = lib.onDisk("manuals.lbs");
    // The data file stores only the index of the container. The path behind it is kept with the
    // bookshelf in the library, so the check takes the index from the file and resolves it there.
    EXPECT_EQ(lib.app.library().getContainer(lib.shelf("Manuals"), containedFile(shelf->findRecord(6))->containerIndex)
                  ->containerPath(),
              "$+CD.\\books\\");
}

TEST(ReplaceBook, OntoACdFromAnotherLocalDirectoryAsksAndReplaceCopiesOverTheLocalCopy)
{
    // The answers are the two buttons of the question: 1 is Replace, which copies the new file
    // into the local directory, and 2 is CD, which leaves the file on the CD.
    for (const int answer : {1, 2}) {
        LibraryFixture lib;
        test::TempDir cd;
        test::ScopedEnv cdrom("LIBRAXIS_CDROM", cd.path());
        lib.app.paths().setCDRomDrive(cd.path());
        writeFile(cd / "books/guide2.inf", "new guide");
        // Has to be queued before the command runs, because the processor asks while it is
        // working.
        lib.ui.twoButtonAnswers.push_back(answer);

        auto cmd = make<ReplaceBookCmd>();
        cmd->entryToReplace = "2";
        cmd->parentGroup = "Guides";
        cmd->fileName = "guide2.inf";
        cmd->title = "Guide 2";
        cmd->directory = "$+CD.\\books\\";
        std::string message;
        EXPECT_EQ(lib.processor.processCommand(cmd.get(), message), 1) << message;
        ASSERT_EQ(lib.ui.questions.size(), 1u);
        EXPECT_EQ(lib.ui.questions[0].title, "Local copy of file detected");
        EXPECT_EQ(lib.ui.questions[0].message, text(TextId::LocalCopyFound, "Guide 2", "$+HOME.\\books\\"));
        // The old file goes with either answer, as the entry no longer refers to it.
        EXPECT_FALSE(exists(lib.path("books/guide.inf")));
        const int index = containedFile(lib.onDisk("manuals.lbs")->findRecord(2))->containerIndex;
        if (answer == 1) {
            EXPECT_EQ(readFile(lib.path("books/guide2.inf")), "new guide");
            EXPECT_EQ(index, 1) << "Replace keeps the local directory";
        } else {
            EXPECT_FALSE(exists(lib.path("books/guide2.inf")));
            EXPECT_NE(index, 1) << "CD moves the entry to the CD directory";
        }
    }
}

// Bookshelves, headers, containers, categories, search indexes: the settings file.
TEST(LibraryCommands, BookshelvesAreAddedAndDeletedInTheSettingsFile)
{
    LibraryFixture lib;
    std::string message;
    // Only the part before the colon becomes the name. The description comes from its own field,
    // so the section is written as [Samples:Sample books] and "ignored" appears nowhere.
    auto add = make<AddBookshelfCmd>("Samples:ignored");
    add->dataFileName = "$+HOME.\\data\\samples.lbs";
    add->description = "Sample books";
    add->bookshelfNumber = 7;
    add->addBeforeEntryNumber = "2";
    EXPECT_EQ(lib.processor.processCommand(add.get(), message), 1);
    EXPECT_EQ(message, add->display());
    // A new bookshelf gets a data file at once, holding the heading line and no entries.
    EXPECT_EQ(readFile(lib.path("data/samples.lbs")), "lxbooksdatafile 9\n");
    const std::string settings = lib.settingsText();
    EXPECT_NE(settings.find("[Samples:Sample books]"), std::string::npos);
    EXPECT_LT(settings.find("[Samples:"), settings.find("[Tools:")) << "inserted before bookshelf 2";

    // Delete Bookshelf keeps the section in the settings file and marks it as deleted. The variant
    // below, Delete Bookshelf Forever, takes the bookshelf out of the library, after which a
    // further deletion no longer finds it.
    auto del = make<DeleteBookshelfCmd>("Tools");
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 1);
    EXPECT_NE(lib.settingsText().find("2\tdeleted"), std::string::npos);

    auto removal = make<DeleteBookshelfForeverCmd>("Samples");
    EXPECT_EQ(lib.processor.processCommand(removal.get(), message), 1);
    EXPECT_EQ(lib.shelf("Samples"), nullptr);

    auto missing = make<DeleteBookshelfCmd>("Samples");
    EXPECT_EQ(lib.processor.processCommand(missing.get(), message), 0);
    EXPECT_EQ(message, text(TextId::BookshelfNotFound, "Samples"));
}

// A group the commands make carries its title as its name, so look-ups by
// name find it and the File Name column shows it.
TEST(LibraryCommands, GroupsMadeByCommandsAreNamedByTheirTitle)
{
    // Hides the Case of the table above inside this test. Here each row says which data file to
    // read, which entry to look up there, and the title it must have.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LIFCommands>()> command;
        const char* dataFile;
        int entryNumber;
        const char* title;
    };
    const Case cases[] = {
        {"AddGroup",
         [] {
             auto cmd = make<AddGroupCmd>();
             cmd->title = "Howtos";
             cmd->entryNumber = "30";
             return std::unique_ptr<LIFCommands>(std::move(cmd));
         },
         "manuals.lbs", 30, "Howtos"},
        {"ReplaceGroup",
         [] {
             auto cmd = make<ReplaceGroupCmd>();
             cmd->entryToReplace = "5";
             cmd->title = "Extras 2";
             return std::unique_ptr<LIFCommands>(std::move(cmd));
         },
         "manuals.lbs", 5, "Extras 2"},
        {"EditCopy",
         [] {
             auto cmd = make<CopyLBSEntryCmd>();
             // The source group was not made by a command but came with the fixture, so this row
             // shows that the copy is named by its title as well.
             cmd->entryNumber = "5";
             cmd->targetBookshelf = "Tools";
             cmd->targetEntryNumber = "3";
             return std::unique_ptr<LIFCommands>(std::move(cmd));
         },
         "tools.lbs", 3, "Extras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture lib;
        std::string message;
        const auto cmd = c.command();
        ASSERT_EQ(lib.processor.processCommand(cmd.get(), message), 1) << message;
        auto shelf = lib.onDisk(c.dataFile);
        const DBRecord* group = shelf->findRecord(c.entryNumber);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->fileName, c.title);
        EXPECT_EQ(group->title, c.title);
        // The string_view selects the look-up by name instead of the one by number. Both ways have
        // to lead to the same record, not merely to one with an equal title.
        EXPECT_EQ(shelf->findRecord(std::string_view(c.title)), group);
    }
}

// A bookshelf an Add Shelf command makes numbers its entries from 1, and its
// number is never handed out again.
TEST(LibraryCommands, AnAddedBookshelfNumbersItsEntriesFromOneAndKeepsItsNumber)
{
    LibraryFixture lib;
    std::string message;
    auto add = make<AddBookshelfCmd>("Samples");
    add->dataFileName = "$+HOME.\\data\\samples.lbs";
    // Far above the numbers already in use, so that the check at the end shows the counter moving
    // past it: the next bookshelf has to get at least 41.
    add->bookshelfNumber = 40;
    ASSERT_EQ(lib.processor.processCommand(add.get(), message), 1) << message;

    auto book = addBook("first.pdf");
    book->bookshelf = "Samples";
    ASSERT_EQ(lib.processor.processCommand(book.get(), message), 1) << message;
    auto group = make<AddGroupCmd>("Samples");
    group->title = "Second";
    // Asks for the next free number, as addBook does for the book. The first entry of the empty
    // bookshelf becomes 1 and this one 2, whatever kind they are.
    group->entryNumber = "-1";
    ASSERT_EQ(lib.processor.processCommand(group.get(), message), 1) << message;
    auto shelf = lib.onDisk("samples.lbs");
    ASSERT_NE(shelf->findRecord(1), nullptr);
    EXPECT_EQ(shelf->findRecord(1)->fileName, "first.pdf");
    ASSERT_NE(shelf->findRecord(2), nullptr);
    EXPECT_EQ(shelf->findRecord(2)->title, "Second");

    EXPECT_GT(lib.app.library().getNextBookshelfNumber(), 40u);
}

// A book added with its own number above the highest raises it: the next
// book without a number gets the one after, and no number is given twice.
TEST(LibraryCommands, AnExplicitEntryNumberRaisesTheHighestNumber)
{
    LibraryFixture lib;
    std::string message;
    auto numbered = addBook("seven.pdf");
    // Exactly the number the bookshelf would hand out next, as its highest is 6. If the explicit
    // number did not raise the highest, the second book would be given 7 as well.
    numbered->entryNumber = "7";
    ASSERT_EQ(lib.processor.processCommand(numbered.get(), message), 1) << message;
    auto unnumbered = addBook("next.pdf");
    ASSERT_EQ(lib.processor.processCommand(unnumbered.get(), message), 1) << message;

    auto shelf = lib.onDisk("manuals.lbs");
    ASSERT_NE(shelf->findRecord(7), nullptr);
    EXPECT_EQ(shelf->findRecord(7)->fileName, "seven.pdf");
    ASSERT_NE(shelf->findRecord(8), nullptr);
    EXPECT_EQ(shelf->findRecord(8)->fileName, "next.pdf");
    // Goes through all records, those inside groups included. insert reports false in second when
    // a number is already in the set, which makes the repeated number show up.
    std::set<int> numbers;
    for (const DBRecord& entry : shelf->allRecords())
        EXPECT_TRUE(numbers.insert(entry.entryNumber).second) << "number " << entry.entryNumber << " twice";
}

TEST(LibraryCommands, EditHeaderComparesOnlyTheKeywordsLength)
{
    LibraryFixture lib;
    std::string message;
    auto edit = make<EditIniHeaderCmd>();
    // The extra X is accepted, since the comparison stops at the end of the keyword Title. The new
    // value replaces both name and description, so the commands below have to address the
    // bookshelf as Handbooks.
    edit->fieldName = "TitleX";
    edit->newValue = "Handbooks:All handbooks";
    EXPECT_EQ(lib.processor.processCommand(edit.get(), message), 1);
    EXPECT_NE(lib.settingsText().find("[Handbooks:All handbooks]"), std::string::npos);

    // The new value is left unset. For a known field such as File that is an error with a message
    // of its own.
    auto empty = make<EditIniHeaderCmd>("Handbooks");
    empty->fieldName = "File";
    EXPECT_EQ(lib.processor.processCommand(empty.get(), message), 0);
    EXPECT_EQ(message, libraxis::text(TextId::NewValueEmpty));

    auto other = make<EditIniHeaderCmd>("Handbooks");
    other->fieldName = "Colour";
    other->newValue = "red";
    EXPECT_EQ(lib.processor.processCommand(other.get(), message), 0);
    // An unknown header field fails with an empty message, unlike an unknown field of an entry,
    // which reports that the field cannot be changed.
    EXPECT_EQ(message, "");
}

TEST(LibraryCommands, EditIniIndexChecksTheIndexAndItsKind)
{
    LibraryFixture lib;
    std::string message;
    auto edit = make<EditIniIndexCmd>();
    // Index 2 of Manuals is an archive. Asked for as a directory it is not found, and asked for as
    // an archive the same command succeeds.
    edit->entryNumber = "2";
    edit->newPath = "$+HOME.\\other.lcp";
    edit->archive = false;
    EXPECT_EQ(lib.processor.processCommand(edit.get(), message), 0);
    EXPECT_EQ(message, libraxis::text(TextId::ContainerNotFound));
    edit->archive = true;
    EXPECT_EQ(lib.processor.processCommand(edit.get(), message), 1);
    EXPECT_EQ(lib.shelf("Manuals")->getArchive(2), "$+HOME.\\other.lcp");
    // An index that is not in use at all is a different error from one of the wrong kind, and its
    // message names the bookshelf.
    edit->entryNumber = "44";
    EXPECT_EQ(lib.processor.processCommand(edit.get(), message), 0);
    EXPECT_EQ(message, text(TextId::DirectoryIndexNotInUse, "Manuals"));
}

TEST(LibraryCommands, CategoriesAndSearchIndexes)
{
    LibraryFixture lib;
    std::string message;
    auto add = make<AddCategoryCmd>();
    add->categoryID = 4;
    add->categoryName = "Hardware";
    EXPECT_EQ(lib.processor.processCommand(add.get(), message), 1);
    EXPECT_NE(lib.settingsText().find("Hardware"), std::string::npos);
    // Categories are told apart by their number: 4 is taken, so the command fails although the
    // name is new. The message still shows the name from the command.
    add->categoryName = "Again";
    EXPECT_EQ(lib.processor.processCommand(add.get(), message), 0);
    EXPECT_EQ(message, "Category \"Again\" already exists");

    auto change = make<ReplaceCategoryCmd>();
    change->categoryID = 4;
    change->categoryName = "Devices";
    EXPECT_EQ(lib.processor.processCommand(change.get(), message), 1);
    EXPECT_NE(lib.settingsText().find("Devices"), std::string::npos);
    // Number 5 does not exist. The command still carries the name Devices, so that is what the
    // message calls not found, even though category 4 bears that name.
    change->categoryID = 5;
    EXPECT_EQ(lib.processor.processCommand(change.get(), message), 0);
    EXPECT_EQ(message, "Category \"Devices\" not found");

    auto del = make<DeleteCategoryCmd>();
    del->categoryID = 4;
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 1);
    EXPECT_EQ(lib.settingsText().find("Devices"), std::string::npos);
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 0);
    EXPECT_EQ(message, "Category not found");

    auto index = make<AddSearchIndexCmd>();
    index->indexPath = "$+HOME.\\index\\all.pdx";
    index->indexName = "All";
    index->enabled = 1;
    EXPECT_EQ(lib.processor.processCommand(index.get(), message), 1);
    EXPECT_NE(lib.settingsText().find("SEARCH=$+HOME.\\index\\all.pdx|All|"), std::string::npos);
    EXPECT_EQ(lib.processor.processCommand(index.get(), message), 0);
    EXPECT_EQ(message, "SearchIndex \"$+HOME.\\index\\all.pdx\" already exists");
    auto drop = make<DeleteSearchIndexCmd>();
    // Written in a different case from the path that was added, and yet it finds the index. The
    // message of the second attempt repeats the path as this command spells it.
    drop->indexPath = "$+home.\\INDEX\\all.pdx";
    EXPECT_EQ(lib.processor.processCommand(drop.get(), message), 1);
    EXPECT_TRUE(lib.app.settings().searchIndexes.empty());
    EXPECT_EQ(lib.processor.processCommand(drop.get(), message), 0);
    EXPECT_EQ(message, "SearchIndex \"$+home.\\INDEX\\all.pdx\" not found");
}

TEST(FileCommands, CopyRenameAndDeleteWorkThroughThePathMapping)
{
    LibraryFixture lib;
    std::string message;
    auto copy = make<FileCopyCmd>();
    // The file on disk is books/guide.inf. The path mapping finds it in spite of the different
    // case, and the copy takes its name from the command, so it is called Guide.inf.
    copy->sourcePath = "$+HOME.\\BOOKS\\Guide.inf";
    copy->targetDirectory = "$+HOME.\\copies";
    EXPECT_EQ(lib.processor.processCommand(copy.get(), message), 1) << message;
    EXPECT_EQ(readFile(lib.path("copies/Guide.inf")), "guide");
    // Changes the source so that the two attempts that follow can be told apart: the copy must
    // hold "guide" until the flag is set and "guide 2" afterwards.
    writeFile(lib.path("books/guide.inf"), "guide 2");
    EXPECT_EQ(lib.processor.processCommand(copy.get(), message), 0) << "no overwriting without the flag";
    // The messages show the path with its macro replaced by the real directory, but with the
    // backslashes and the case of the command, not the name as found on disk.
    EXPECT_EQ(message, text(TextId::FileNotCopied, lib.dir.path() + "\\BOOKS\\Guide.inf", lib.dir.path() + "\\copies\\Guide.inf"));
    copy->overwrite = 1;
    EXPECT_EQ(lib.processor.processCommand(copy.get(), message), 1);
    EXPECT_EQ(readFile(lib.path("copies/Guide.inf")), "guide 2");

    auto rename = make<FileRenameCmd>();
    rename->oldPath = "$+HOME.\\copies\\guide.inf";
    rename->newPath = "$+HOME.\\copies\\renamed.inf";
    EXPECT_EQ(lib.processor.processCommand(rename.get(), message), 1);
    EXPECT_EQ(readFile(lib.path("copies/renamed.inf")), "guide 2");
    // The same command again: the old file is gone, so there is nothing left to rename.
    EXPECT_EQ(lib.processor.processCommand(rename.get(), message), 0);
    EXPECT_EQ(message, text(TextId::FileNotRenamed, lib.dir.path() + "\\copies\\guide.inf", lib.dir.path() + "\\copies\\renamed.inf"));

    auto del = make<DeleteFileCmd>();
    del->directory = "$+HOME.\\copies";
    del->fileName = "renamed.inf";
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 1);
    EXPECT_FALSE(exists(lib.path("copies/renamed.inf")));
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 0);
    EXPECT_EQ(message, text(TextId::FileNotDeleted, lib.dir.path() + "\\copies\\renamed.inf"));
}

// A rename the system refuses leaves the file where it was; one across file
// systems is made as a copy and a removal, and fails while the old file stays.
TEST(FileCommands, ARefusedRenameIsReportedAndOneAcrossFileSystemsCopies)
{
    const struct {
        const char* name;
        // Error numbers the simulated file system returns from its calls; 0 lets the call go
        // through. EXDEV is the system's answer to a rename from one file system to another, the
        // one error here that leads to copying.
        int renameError;
        int removeError;
        bool renamed;
    } cases[] = {
        {"refused", EACCES, 0, false},
        {"across file systems", EXDEV, 0, true},
        {"across file systems, the old file not removable", EXDEV, EPERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture lib;
        writeFile(lib.path("copies/old.inf"), "old");
        test::FaultyFileSystem fs;
        fs.renameError = c.renameError;
        fs.removeError = c.removeError;
        auto rename = make<FileRenameCmd>();
        rename->oldPath = "$+HOME.\\copies\\old.inf";
        rename->newPath = "$+HOME.\\copies\\new.inf";
        std::string message;
        EXPECT_EQ(lib.processor.processCommand(rename.get(), message), c.renamed ? 1 : 0) << message;
        // One attempt is enough in every case. After EXDEV the work goes on with a copy and a
        // removal, and after a refusal it stops.
        EXPECT_EQ(fs.renames.size(), 1u);
        if (c.renamed) {
            EXPECT_EQ(readFile(lib.path("copies/new.inf")), "old");
            EXPECT_FALSE(exists(lib.path("copies/old.inf")));
        } else {
            EXPECT_EQ(message, text(TextId::FileNotRenamed, lib.dir.path() + "\\copies\\old.inf", lib.dir.path() + "\\copies\\new.inf"));
            // In the last case the copy could be made but the old file could not be removed.
            // Reporting success would be wrong, as the file would then exist under its old name
            // too.
            EXPECT_EQ(readFile(lib.path("copies/old.inf")), "old");
        }
    }
}

// Delete File removes a file of a local disk only: not one of a network drive
// (shared with other machines) nor of a CD. A RAM disk is a disk of this
// machine, and whole installations lie on tmpfs.
TEST(FileCommands, DeleteFileRemovesFilesOfLocalDisksAndRamDisks)
{
    const struct {
        const char* fileSystem;
        bool deleted;
    } cases[] = {
        {"ext4", true}, {"tmpfs", true}, {"ramfs", true}, {"nfs", false}, {"iso9660", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        LibraryFixture lib;
        // The fixture's directory is a mount inside the root file system, and the more specific
        // entry has to win. If "/" decided, the nfs and iso9660 cases would count as ext4 and the
        // file would be deleted.
        lib.mounts.list = {{"/", "ext4", ""}, {lib.dir.path(), c.fileSystem, ""}};
        writeFile(lib.path("copies/old.inf"), "old");
        auto del = make<DeleteFileCmd>();
        del->directory = "$+HOME.\\copies";
        del->fileName = "old.inf";
        std::string message;
        EXPECT_EQ(lib.processor.processCommand(del.get(), message), c.deleted ? 1 : 0) << message;
        EXPECT_EQ(exists(lib.path("copies/old.inf")), !c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(message, text(TextId::FileNotDeleted, lib.dir.path() + "\\copies\\old.inf"));
        }
    }
}

TEST(IdentityCommands, DeleteChangeIdAndSiteId)
{
    LibraryFixture lib;
    const std::string vidPath = lib.app.getVidFileName();
    lib.app.vid().addDistribution("ABC0100", "", "01/02/26", "$+ABC.", "", "", "", "OK");
    lib.app.vid().addChangeID("X1", 1);
    // Sends the prepared data through the file once, so that the commands work on what was read
    // back and the file exists for them to update.
    ASSERT_EQ(lib.app.vid().write(vidPath), NoError);
    ASSERT_EQ(lib.app.vid().read(vidPath), NoError);
    std::string message;

    auto del = make<DeleteChangeIDCmd>();
    del->changeIDToRemove = "X1";
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 1);
    EXPECT_FALSE(lib.app.vid().isChangeIDInList("X1"));
    EXPECT_EQ(lib.processor.processCommand(del.get(), message), 0);
    EXPECT_EQ(message, "ChangeID not found");

    auto site = make<SetFileServerSiteIDCmd>();
    site->releaseID = "ABC0100";
    site->siteID = "SITE7";
    EXPECT_EQ(lib.processor.processCommand(site.get(), message), 1) << message;
    // Read into a separate object, so that the site ID is known to be in the file and not just in
    // the application's memory.
    VidFile saved;
    ASSERT_EQ(saved.read(vidPath), NoError);
    EXPECT_EQ(saved.findReleaseID("ABC0100")->siteID, "SITE7");
}

TEST(Dispatcher, NoCommandAndUnknownKinds)
{
    LibraryFixture lib;
    std::string message;
    // A null command is allowed and gives a message of its own, not the one for an unknown kind.
    EXPECT_EQ(lib.processor.processCommand(nullptr, message), 0);
    EXPECT_EQ(message, libraxis::text(TextId::NoChangeCommand));
    // Kinds no handler is registered under, 0 among them. They are set on a plain LIFCommands, as
    // no command class is needed to reach the dispatcher.
    for (const std::uint8_t kind : {0, 13, 14, 31, 44}) {
        LIFCommands cmd;
        cmd.kind = kind;
        EXPECT_EQ(lib.processor.processCommand(&cmd, message), 0);
        EXPECT_EQ(message, "Unknown command");
    }
    // A comment changes nothing but counts as carried out, with its text as the message.
    auto comment = std::make_unique<CommentCmd>();
    comment->comment = "hello";
    EXPECT_EQ(lib.processor.processCommand(comment.get(), message), 1);
    EXPECT_EQ(message, "Comment: hello");
}

TEST(Saving, ASaveErrorReportsTheBookshelfAndTakesTheNewEntryBack)
{
    LibraryFixture lib;
    test::FaultyFileSystem fs;
    // Set once the library has been made, so the fixture's own files are in place and the failure
    // hits the saving of the changed bookshelf.
    fs.writeError = 28;
    auto add = addBook("new.inf");
    std::string message;
    EXPECT_EQ(lib.processor.processCommand(add.get(), message), 0);
    EXPECT_EQ(message, libraxis::text(TextId::BookshelfDataFileNotSaved));
    // Looks at the bookshelf in memory, not at the file. The book was added there before the
    // saving failed; left in place, it would be written by the next command that saves, although
    // this one was reported as failed.
    EXPECT_EQ(lib.shelf("Manuals")->findBook("new.inf"), nullptr);
}

} // namespace
} // namespace libraxis
