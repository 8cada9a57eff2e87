/*
 * Runs EntryEditor's add, change, delete, recover, move and undo commands without a screen. A test
 * queues answers in ui for the windows a command will open, calls the command, and then looks at
 * its result, the requests ui recorded and the saved bookshelf. The answers must be queued before
 * the call, because the windows are answered while the command runs; an entry form with no script
 * left counts as cancelled. Commands return 1 when the edit was made and 0 when it was cancelled
 * or refused. Many checks compare the raw text of the data file before and after, so an unwanted
 * write shows up even where the records look right.
 */
#include "changes/EntryEditing.h"

#include "LibraryFixture.h"
#include "common/ResourceTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <functional>

namespace libraxis::test {
namespace {

// The tests rely on the numbers of the fixture's bookshelf. Entries: 1 is the group Guides, which
// holds 2, guide.inf; 3 is ref.pdf, 4 the program tool, 5 the group Extras, 6 local.inf.
// Containers: 1 is the books directory, 2 the archive pkg.lcp, 3 the data directory. Changing that
// bookshelf means changing the handles and sizes expected here.
class EntryEditing : public ::testing::Test, public LibraryFixture {
protected:
    EntryEditing()
    {
        manuals = shelf("Manuals");
        showInWindow(manuals);
        // EXPECT rather than ASSERT, because the ASSERT macros of GoogleTest return from the
        // function and cannot be used in a constructor. A failed load is therefore reported, but
        // the test body still runs.
        EXPECT_EQ(manuals->load(), NoError);
    }

    // A window script that fills the values and presses OK.
    using Fill = std::function<void(const EntryFormRequest&, EntryFormValues&)>;
    // Queues the answer for one entry form, so a command that opens two forms needs two calls, in
    // the order the forms open. Since fill returns void, a failed ASSERT inside it leaves just the
    // script: the form is still answered with OK and whatever values were set by then.
    void answerWith(Fill fill)
    {
        // The script runs after answerWith has returned, so it holds its own copy of fill. It
        // starts from the values the editor proposed, so fields that fill does not touch go back
        // as they came.
        ui.entryScripts.push_back([fill](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
            EntryFormValues values = request.values;
            fill(request, values);
            return values;
        });
    }
    // Fills a complete book or program form. The directory and group are handles as the form lists
    // them, and -1 means none: without a directory the add is refused, without a group the entry
    // goes to the top level.
    static void newBook(EntryFormValues& values, const std::string& fileName, int directory, int group)
    {
        values.fileName = fileName;
        values.title = "Title of " + fileName;
        values.description = "About " + fileName;
        // The form carries the category as text; the editor turns it into a number, so "2" is
        // expected as 2u in the record.
        values.category = "2";
        values.directory = directory;
        values.group = group;
    }
    std::string dataFile() const { return readFile(dir / "data/manuals.lbs"); }

    // Points to the loaded bookshelf, the one the editor changes. It stays usable after an undo,
    // but the tests look up entries in it again instead of keeping their pointers.
    BookshelfRecord* manuals;
    // Must stay declared before editor: members are initialised in the order of their declaration,
    // and editor is built with history.
    EditHistory history;
    EntryEditor editor{processor, history};
};

TEST_F(EntryEditing, AddsABookInTheChosenDirectoryAndGroupAndSavesIt)
{
    answerWith([](const EntryFormRequest&, EntryFormValues& values) { newBook(values, "new.pdf", 3, 5); });
    EXPECT_EQ(editor.addItemCmd(), 1);

    ASSERT_EQ(ui.entryForms.size(), 1u);
    const EntryFormRequest& form = ui.entryForms[0];
    EXPECT_EQ(form.title, libraxis::text(TextId::AddBookTitle));
    EXPECT_EQ(form.helpId, 2003u);
    // All three containers are offered here, the archive included, whereas the window for moving a
    // book lists just the two directories.
    EXPECT_EQ(form.directories.size(), 3u);
    // Nothing is chosen beforehand in an add, so pressing OK without picking a directory is
    // refused.
    EXPECT_EQ(form.values.directory, -1);
    EXPECT_EQ(form.values.securityLevel, int(SecurityLevel::ga));
    EXPECT_EQ(form.values.protection, 0);
    EXPECT_EQ(form.groups.size(), 2u);

    auto disk = onDisk("manuals.lbs");
    // The bookshelf's entries run up to 6, so the added one gets number 7.
    auto* added = dynamic_cast<BookRecord*>(disk->findRecord(7));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->fileName, "new.pdf");
    EXPECT_EQ(added->containerIndex, 3);
    EXPECT_EQ(added->category, 2u);
    ASSERT_NE(added->parentGroup, nullptr);
    EXPECT_EQ(added->parentGroup->title, "Extras");
    EXPECT_EQ(added->lastChangeID, "");
    EXPECT_TRUE(editor.canUndo());
}

TEST_F(EntryEditing, AddsAProgramAndAGroup)
{
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        EXPECT_EQ(request.kind, EntryKind::program);
        EXPECT_TRUE(request.links.empty());
        newBook(values, "run.sh", 1, -1);
        values.parameters = "--fast";
    });
    EXPECT_EQ(editor.addProgramCmd(), 1);
    // The second form needs its own script, queued after the first command has used up the one
    // before.
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        EXPECT_EQ(request.kind, EntryKind::group);
        EXPECT_EQ(request.title, libraxis::text(TextId::AddGroupTitle));
        values.title = "Inner";
        values.description = "Inner group";
        // Group 1 is Guides, so the new group must end up nested there and not at the top level.
        values.group = 1;
    });
    EXPECT_EQ(editor.addGroupCmd(), 1);

    auto disk = onDisk("manuals.lbs");
    auto* program = dynamic_cast<ProgramRecord*>(disk->findProgram("run.sh"));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->parameters, "--fast");
    GroupRecord* inner = disk->findGroup("Inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->parentGroup, nullptr);
    EXPECT_EQ(inner->parentGroup->title, "Guides");
    // The script sets no category for the group, so it is stored as 0.
    EXPECT_EQ(inner->category, 0u);
}

TEST_F(EntryEditing, CancelOrNoDirectoryOrADuplicateChangesNothing)
{
    const std::string before = dataFile();
    EXPECT_EQ(editor.addItemCmd(), 0); // no script: cancelled
    EXPECT_TRUE(ui.messages.empty());

    // A file name alone is not enough: directory -1 makes the editor report the missing choice and
    // add nothing.
    answerWith([](const EntryFormRequest&, EntryFormValues& values) { newBook(values, "new.pdf", -1, -1); });
    EXPECT_EQ(editor.addItemCmd(), 0);
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::EntryNoDirectoryChosen});

    // The bookshelf has guide.inf in lower case, so this also shows that duplicates are found
    // without regard to case.
    answerWith([](const EntryFormRequest&, EntryFormValues& values) { newBook(values, "GUIDE.INF", 1, 1); });
    EXPECT_EQ(editor.addItemCmd(), 0);
    // The messages pile up over the test: index 0 is the missing directory, index 1 the duplicate.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[1].text.find("GUIDE.INF"), std::string::npos);

    EXPECT_EQ(dataFile(), before);
    // None of the three attempts may leave something to undo, since nothing was edited.
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(EntryEditing, BrowseFindsOrMakesTheDirectoryOfTheChosenFile)
{
    const std::string chosen = dir / "newbooks/fresh.pdf";
    ui.openFileAnswers.push_back(chosen);
    ui.openFileAnswers.push_back(dir / "newbooks/second.pdf");
    // Both calls of browse happen while the form is open, as when a user presses the button twice
    // before OK. Capturing by reference works because the script runs inside addItemCmd, while the
    // locals of the test still exist.
    answerWith([&](const EntryFormRequest& request, EntryFormValues& values) {
        const auto first = request.browse(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->fileName, "fresh.pdf");
        // Passing the handle just returned makes the second file window start in newbooks instead
        // of books, which the start directories below confirm.
        const auto second = request.browse(first->directory.handle);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->directory, first->directory); // found, not made twice
        newBook(values, second->fileName, second->directory.handle, -1);
    });
    EXPECT_EQ(editor.addItemCmd(), 1);

    ASSERT_EQ(ui.openFileRequests.size(), 2u);
    EXPECT_EQ(ui.openFileRequests[0].title, libraxis::text(TextId::SelectFileTitle));
    EXPECT_EQ(ui.openFileRequests[0].startDirectory, std::string(dir / "books/"));
    EXPECT_EQ(ui.openFileRequests[1].startDirectory, std::string(dir / "newbooks/"));
    std::string stored = dir / "newbooks/";
    // Container paths are kept with backslashes, so the expected text has to be converted before
    // it is searched for.
    std::replace(stored.begin(), stored.end(), '/', '\\');
    const int index = app.library().findDirectoryId(manuals, stored);
    EXPECT_EQ(index, USER_INDEX_OFFSET + 1); // interactive runs make user indexes
    // The new directory must be in the settings as well, because the book on disk refers to it by
    // its user index.
    EXPECT_NE(settingsText().find(stored), std::string::npos);
    EXPECT_EQ(dynamic_cast<BookRecord*>(onDisk("manuals.lbs")->findBook("second.pdf"))->containerIndex, index);
}

TEST_F(EntryEditing, NewDirectoryMakesADirectoryWithItsSeparatorOrAnArchive)
{
    // The flag tells a directory (true) from an archive (false). The directory is given without
    // its closing separator on purpose, because the editor has to add it; an archive path must
    // stay as typed.
    ui.containerAnswers.push_back(ContainerPathAnswer{true, "$+HOME.\\more"});
    ui.containerAnswers.push_back(ContainerPathAnswer{false, "$+HOME.\\more\\pack.lcp"});
    // An empty answer is a cancelled window, for which newDirectory returns nothing and makes no
    // container.
    ui.containerAnswers.push_back(std::nullopt);
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        const auto directory = request.newDirectory();
        ASSERT_TRUE(directory);
        EXPECT_EQ(directory->text, "$+HOME.\\more\\");
        const auto archive = request.newDirectory();
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->text, "$+HOME.\\more\\pack.lcp");
        EXPECT_FALSE(request.newDirectory());
        newBook(values, "x.pdf", directory->handle, -1);
    });
    EXPECT_EQ(editor.addItemCmd(), 1);
    const int directory = app.library().findDirectoryId(manuals, "$+HOME.\\more\\");
    ASSERT_NE(directory, -1);
    EXPECT_EQ(app.library().getContainer(manuals, directory)->recordType, FileContainerRecord::directory);
    // The archive stays registered although the added book uses the directory.
    const int archive = app.library().findContainerId(manuals, "$+HOME.\\more\\pack.lcp");
    ASSERT_NE(archive, -1);
    EXPECT_EQ(app.library().getContainer(manuals, archive)->recordType, FileContainerRecord::archive);
    EXPECT_NE(settingsText().find("pack.lcp"), std::string::npos);
}

TEST_F(EntryEditing, NewGroupGoesBelowTheGroupChosenInTheBookWindow)
{
    // This script is taken first and opens the second form itself through newGroup, so the script
    // for the group form is queued after it although it finishes earlier.
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        const auto group = request.newGroup(1);
        ASSERT_TRUE(group);
        // The text of the new choice is the whole path of the group, which shows the parent next
        // to the name.
        EXPECT_EQ(group->text, "Guides / Fresh");
        newBook(values, "in-fresh.pdf", 1, group->handle);
    });
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        EXPECT_EQ(request.kind, EntryKind::group);
        // The group passed to newGroup arrives as the preselected parent. The script leaves it
        // alone, and so Fresh lands below Guides.
        EXPECT_EQ(request.values.group, 1);
        values.title = "Fresh";
        values.description = "A fresh group";
    });
    EXPECT_EQ(editor.addItemCmd(), 1);
    auto disk = onDisk("manuals.lbs");
    DBRecord* book = disk->findBook("in-fresh.pdf");
    ASSERT_NE(book, nullptr);
    ASSERT_NE(book->parentGroup, nullptr);
    EXPECT_EQ(book->parentGroup->title, "Fresh");
    EXPECT_EQ(book->parentGroup->parentGroup->title, "Guides");
}

TEST_F(EntryEditing, ChangeFillsTheWindowOverwritesTheFieldsAndMovesToTheNewGroup)
{
    DBRecord* guide = manuals->findBook("guide.inf");
    // Set in memory to give the form something to show as the document number. It must also
    // survive the change, as the script does not touch that field.
    static_cast<BookRecord*>(guide)->pubNumber = "G-1";
    answerWith([](const EntryFormRequest& request, EntryFormValues& values) {
        EXPECT_FALSE(request.adding);
        EXPECT_EQ(request.title, libraxis::text(TextId::ChangeBookTitle));
        EXPECT_EQ(request.helpId, 2004u);
        EXPECT_EQ(values.title, "Guide");
        EXPECT_EQ(values.documentNumber, "G-1");
        EXPECT_EQ(values.directory, 1);
        EXPECT_EQ(values.group, 1);
        values.title = "New guide";
        values.group = 5;
        values.protection = 2;
    });
    // Loading and showing the bookshelf may have left events; clearing them lets the test demand
    // exactly one notice for the change.
    observer.events.clear();
    EXPECT_EQ(editor.modifyItemCmd(guide), 1);
    EXPECT_EQ(observer.events, std::vector<std::string>{"changed Manuals 2"});

    auto disk = onDisk("manuals.lbs");
    DBRecord* changed = disk->findRecord(2);
    EXPECT_EQ(changed->title, "New guide");
    EXPECT_EQ(changed->protection, 2);
    EXPECT_EQ(static_cast<BookRecord*>(changed)->pubNumber, "G-1");
    ASSERT_NE(changed->parentGroup, nullptr);
    EXPECT_EQ(changed->parentGroup->title, "Extras");
    // Extras holds nothing but the moved book.
    EXPECT_EQ(changed->parentGroup->members().size(), 1u);
}

// A change whose window leaves the change id empty keeps the entry's last
// change id: an edit by hand is no change of a release.
TEST_F(EntryEditing, AChangeWithAnEmptyChangeIdKeepsTheLastChangeId)
{
    for (const int number : {2, 1}) { // a book, a group
        SCOPED_TRACE(number);
        DBRecord* entry = manuals->findRecord(number);
        ASSERT_NE(entry, nullptr);
        // A different id for each entry, REL7-2 and then REL7-1, so that a mix-up of the two would
        // be noticed. It is set in memory and reaches the disk with the save of the change.
        entry->lastChangeID = "REL7-" + std::to_string(number);
        answerWith([](const EntryFormRequest&, EntryFormValues& values) {
            values.lastChangeID.clear();
            values.title = "Retitled";
        });
        EXPECT_EQ(editor.modifyItemCmd(entry), 1);
        auto disk = onDisk("manuals.lbs");
        EXPECT_EQ(disk->findRecord(number)->title, "Retitled");
        EXPECT_EQ(disk->findRecord(number)->lastChangeID, "REL7-" + std::to_string(number));
    }
}

TEST_F(EntryEditing, AGroupIsNotOfferedBelowItselfAndCancelKeepsTheFile)
{
    GroupRecord* guides = manuals->findGroup("Guides");
    answerWith([](const EntryFormRequest& request, EntryFormValues&) {
        // Of the two groups, Guides is the one being changed, and offering it as its own parent
        // would allow a loop. That leaves Extras.
        ASSERT_EQ(request.groups.size(), 1u);
        EXPECT_EQ(request.groups[0].text, "Extras");
    });
    // Pressing OK without changing a value still counts as an edit and returns 1.
    EXPECT_EQ(editor.modifyItemCmd(guides), 1);

    const std::string before = dataFile();
    // The single script is used up, so this form is cancelled.
    EXPECT_EQ(editor.modifyItemCmd(manuals->findBook("guide.inf")), 0);
    EXPECT_EQ(dataFile(), before);
}

TEST_F(EntryEditing, DeleteForGoodAsksOnlyForAGroup)
{
    // Deleting for good takes the record out of the data file, unlike deleteBookCmd, which keeps
    // it and marks it deleted.
    EXPECT_EQ(editor.deleteItemCmd(manuals->findBook("ref.pdf")), 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(onDisk("manuals.lbs")->findRecord(3), nullptr);

    ui.messageAnswers.push_back(MessageResult::No);
    EXPECT_EQ(editor.deleteItemCmd(manuals->findGroup("Guides")), 0);
    EXPECT_NE(onDisk("manuals.lbs")->findRecord(2), nullptr);
    ui.messageAnswers.push_back(MessageResult::Yes);
    EXPECT_EQ(editor.deleteItemCmd(manuals->findGroup("Guides")), 1);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::DeleteGroupQuestion, TextId::DeleteGroupQuestion}));
    auto disk = onDisk("manuals.lbs");
    EXPECT_EQ(disk->findRecord(1), nullptr);
    // Deleting the group takes its member guide.inf along, which is why the user is asked first.
    EXPECT_EQ(disk->findRecord(2), nullptr);
}

TEST_F(EntryEditing, MarkingALocalBookDeletedAsksWhetherItsFileGoesToo)
{
    struct Case {
        MessageResult answer;
        bool fileStays;
    };
    // The order of the cases matters: the first leaves an edit that can be undone, and the second
    // must end with nothing to undo, so removing the file also drops the older undo step.
    for (const Case c : {Case{MessageResult::No, true}, Case{MessageResult::Yes, false}}) {
        writeFile(dir / "data/local.inf", "local copy");
        // The pass before marked the book deleted. Without the reset the window would list ref.pdf
        // alone and row 1 would not exist.
        manuals->findBook("local.inf")->status = DBRecord::present;
        ui.messages.clear();
        ui.messageAnswers.push_back(c.answer);
        ui.bookSelectScripts.push_back({});
        ui.bookSelectWindows.clear();
        // The window lists the active top-level books: ref.pdf and local.inf.
        // The second press on the same row is refused: it is deleted already.
        ui.bookSelectScripts.back() = {1, 1};
        EXPECT_EQ(editor.deleteBookCmd(), 1);
        ASSERT_EQ(ui.bookSelectWindows.size(), 1u);
        const BookSelectRequest& request = ui.bookSelectWindows[0].request;
        ASSERT_EQ(request.rows.size(), 2u);
        EXPECT_EQ(request.rows[1].fileName, "local.inf");
        EXPECT_EQ(request.helpId, 2018u);
        // One result for each press: the first marks the book, the second is refused. The single
        // message below shows that the refused press asks no question either.
        EXPECT_EQ(ui.bookSelectWindows[0].results, (std::vector<int>{1, 0}));
        ASSERT_EQ(ui.messages.size(), 1u);
        // The question names the book by its title: the search minds case, so the file name
        // local.inf would not match.
        EXPECT_NE(ui.messages[0].text.find("Local"), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(dir / "data/local.inf"), c.fileStays);
        EXPECT_TRUE(onDisk("manuals.lbs")->findRecord(6)->isDeleted());
        // Undo puts entries back, not files: a removed file ends what it can take back.
        EXPECT_EQ(editor.canUndo(), c.fileStays);
    }
}

TEST_F(EntryEditing, RecoveringABookWhoseFileIsThereLeavesTheMediumAlone)
{
    manuals->findBook("local.inf")->status = DBRecord::deleted;
    // The recover window lists deleted books, and local.inf is the one there is, so it is row 0.
    ui.bookSelectScripts.push_back({0});
    EXPECT_EQ(editor.recoverBookCmd(), 1);
    ASSERT_EQ(ui.bookSelectWindows.size(), 1u);
    EXPECT_EQ(ui.bookSelectWindows[0].request.helpId, 2020u);
    EXPECT_TRUE(ui.bookshelfFiles.empty());
    EXPECT_FALSE(onDisk("manuals.lbs")->findRecord(6)->isDeleted());
}

TEST_F(EntryEditing, RecoveringABookWithoutItsFileCopiesItFromTheMedium)
{
    // The medium: its data file knows the book in a directory of the medium.
    app.paths().setCDRomDrive(std::string(dir / "cd"));
    // The record read from the medium names container 4, and this gives the bookshelf an entry
    // with that index, so that the path of the source file can be worked out below the drive set
    // above.
    manuals->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(4, "$+CD.\\books\\")));
    writeFile(dir / "cd/books/local.inf", "from the medium");
    BookshelfRecord medium;
    auto* book = new BookRecord(&medium);
    book->entryNumber = 6;
    book->fileName = "local.inf";
    book->containerIndex = 4;
    // The bookshelf takes ownership of the record; the raw pointer merely served to fill it in.
    medium.addRecord(std::unique_ptr<DBRecord>(book));
    std::string text;
    // The header has to be written before the records, as both go into the same text that becomes
    // the data file.
    ASSERT_EQ(medium.writeHeader(text), NoError);
    ASSERT_EQ(medium.writeAllRecords(text), NoError);
    writeFile(dir / "cd/Install/Data/manuals.lbs", text);

    std::filesystem::remove(dir / "data/local.inf");
    manuals->findBook("local.inf")->status = DBRecord::deleted;
    EXPECT_EQ(editor.undeleteRecord(manuals->findBook("local.inf")), 1);
    EXPECT_EQ(readFile(dir / "data/local.inf"), "from the medium");
    EXPECT_FALSE(onDisk("manuals.lbs")->findRecord(6)->isDeleted());

    // Not on the medium: the user is asked where the data file is, and a
    // failure leaves the book deleted with message 10298.
    std::filesystem::remove(dir / "data/local.inf");
    std::filesystem::remove(dir / "cd/books/local.inf");
    manuals->findBook("local.inf")->status = DBRecord::deleted;
    EXPECT_EQ(editor.undeleteRecord(manuals->findBook("local.inf")), 0);
    EXPECT_TRUE(manuals->findBook("local.inf")->isDeleted());
    EXPECT_EQ(ui.messageIds().back(), TextId::None);
    EXPECT_NE(ui.messages.back().text.find("local.inf"), std::string::npos);

    // With the data file gone too, the user is asked for it, and the empty answer cancels. The
    // count of one below also proves that the two recoveries before did not ask.
    std::filesystem::remove(dir / "cd/Install/Data/manuals.lbs");
    ui.bookshelfFileAnswers.push_back(std::nullopt);
    EXPECT_EQ(editor.undeleteRecord(manuals->findBook("local.inf")), 0);
    ASSERT_EQ(ui.bookshelfFiles.size(), 1u);
    EXPECT_NE(ui.bookshelfFiles[0].message.find("manuals.lbs"), std::string::npos);
}

TEST_F(EntryEditing, UndoPutsBackTheBookshelfAsItWasBeforeTheLastEdit)
{
    const std::string original = dataFile();
    answerWith([](const EntryFormRequest&, EntryFormValues& values) { values.title = "Changed"; });
    ASSERT_EQ(editor.modifyItemCmd(manuals->findBook("guide.inf")), 1);
    // Taken between the two edits, because undoing the delete has to bring back exactly this state
    // and not the original one.
    const std::string afterChange = dataFile();
    EXPECT_EQ(editor.deleteItemCmd(manuals->findBook("ref.pdf")), 1);

    EXPECT_TRUE(editor.canUndo());
    EXPECT_EQ(editor.undo(), 1);
    EXPECT_EQ(dataFile(), afterChange); // one level: the delete only
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(observer.events.back(), "library");
    EXPECT_EQ(manuals->findBook("ref.pdf")->title, "Reference");
    // Guards the test itself: if the first edit had not altered the file, the comparison after the
    // undo could not tell one level from two.
    EXPECT_NE(original, afterChange);
}

TEST_F(EntryEditing, MovingABookCopiesItsFileToTheChosenDirectoryAndPointsTheBookThere)
{
    DBRecord* guide = manuals->findBook("guide.inf");
    ASSERT_NE(guide, nullptr);
    // The data directory is offered first; choosing it reuses its container.
    ui.bookSelectScripts.push_back({0});
    ui.copyBookAnswers.push_back((dir / "data") + "/");
    EXPECT_EQ(editor.copyBookCmd(guide), 1);

    ASSERT_EQ(ui.bookSelectWindows.size(), 1u);
    const BookSelectRequest& selection = ui.bookSelectWindows[0].request;
    EXPECT_EQ(selection.title, "Copy");
    ASSERT_EQ(selection.rows.size(), 1u); // the members of the book's group
    EXPECT_EQ(selection.rows[0].fileName, "guide.inf");
    ASSERT_EQ(ui.copyBookRequests.size(), 1u);
    const CopyBookRequest& window = ui.copyBookRequests[0];
    EXPECT_EQ(window.book, "Guide (guide.inf)");
    ASSERT_EQ(window.directories.size(), 2u); // data, books; never the archive
    EXPECT_EQ(std::filesystem::path(window.directories[0]), std::filesystem::path((dir / "data") + "/"));

    EXPECT_EQ(readFile(dir / "data/guide.inf"), "guide");
    // The command copies the file and then removes the source, so the book is moved and not
    // doubled.
    EXPECT_FALSE(std::filesystem::exists(dir / "books/guide.inf"));
    auto disk = onDisk("manuals.lbs");
    EXPECT_EQ(dynamic_cast<BookRecord*>(disk->findRecord(2))->containerIndex, 3);
    EXPECT_EQ(manuals->containers().size(), 3u);
    EXPECT_FALSE(editor.canUndo()); // a moved file cannot be put back by Undo
}

TEST_F(EntryEditing, MovingABookToANewDirectoryMakesItsContainer)
{
    // Without an entry to start from, the command lists the books of the top level, so row 1 is
    // local.inf.
    ui.bookSelectScripts.push_back({1}); // the top level: ref.pdf, local.inf
    ui.copyBookAnswers.push_back((dir / "moved"));
    EXPECT_EQ(editor.copyBookCmd(nullptr), 1);
    EXPECT_EQ(readFile(dir / "moved/local.inf"), "local copy");
    EXPECT_FALSE(std::filesystem::exists(dir / "data/local.inf"));
    const auto disk = onDisk("manuals.lbs");
    const auto* book = dynamic_cast<BookRecord*>(disk->findRecord(6));
    const FileContainerRecord* container = app.library().getContainer(manuals, book->containerIndex);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->recordType, FileContainerRecord::directory);
    // The directory was answered without a separator, yet the container must store it with one,
    // and with backslashes throughout.
    std::string expected = (dir / "moved") + "\\";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(container->containerPath(), expected);
}

TEST_F(EntryEditing, AMoveToADirectoryThatCannotBeMadeIsReportedAndChangesNothing)
{
    // Nothing is handed this object, so it takes effect by existing: it has to be created before
    // the command and live until the checks are done.
    FaultyFileSystem fs;
    fs.failDirectory = dir / "moved";
    fs.makeDirectoryError = EACCES;
    const std::string before = dataFile();
    ui.bookSelectScripts.push_back({1}); // the top level: ref.pdf, local.inf
    ui.copyBookAnswers.push_back(dir / "moved");
    editor.copyBookCmd(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Error);
    EXPECT_NE(ui.messages[0].text.find(dir / "moved/local.inf"), std::string::npos) << ui.messages[0].text;
    EXPECT_TRUE(fs.copies.empty()) << "no copy into a directory that is not there";
    EXPECT_FALSE(std::filesystem::exists(dir / "moved"));
    EXPECT_EQ(readFile(dir / "data/local.inf"), "local copy");
    EXPECT_EQ(dataFile(), before);
    // The container must not be registered before the directory exists, or a failed move would
    // leave a record of it behind.
    EXPECT_EQ(manuals->containers().size(), 3u);
}

TEST_F(EntryEditing, ABookThatCannotMoveKeepsItsPlace)
{
    struct Case {
        const char* name;
        const char* fileName;
        bool removeFile;
        std::optional<std::string> answer;
        const char* message; // what the one message says; none when null
    };
    const Case cases[] = {
        {"a program", "tool", false, "x", "tool is not a book"},
        {"a book in an archive", "ref.pdf", false, "x", nullptr},
        {"a book without its file", "local.inf", true, "x", "data/local.inf was not found"},
        {"cancelled", "local.inf", false, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.copyBookRequests.clear();
        // Replaced and not appended to, because a case refused before the window opens leaves its
        // answer unused, and the next case would get it.
        ui.copyBookAnswers = {c.answer};
        if (c.removeFile)
            std::filesystem::remove(dir / "data/local.inf");
        const std::string before = dataFile();
        // The program is fetched by its number, 4, and the books by file name. The comparison goes
        // through std::string because comparing two char pointers would compare addresses.
        DBRecord* entry = manuals->findRecord(c.fileName == std::string("tool") ? 4 : manuals->findBook(c.fileName)->entryNumber);
        EXPECT_EQ(editor.copyABook(entry), 0);
        ASSERT_EQ(ui.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(ui.messages[0].text.find(c.message), std::string::npos) << ui.messages[0].text;
        }
        EXPECT_EQ(dataFile(), before);
        // The cancelled case that follows needs the file, or it would be refused for the missing
        // file instead.
        if (c.removeFile)
            writeFile(dir / "data/local.inf", "local copy");
    }
}

// Each case makes a good change, then a refused edit, and then undoes. The undo must take back the
// good change, so a refused edit may neither replace the stored state nor clear it. The undo also
// returns the bookshelf to where the next case starts.
TEST_F(EntryEditing, ARefusedEditKeepsTheUndoOfTheEditBefore)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> refusedEdit;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"an add of a duplicate", nothing,
         [this] {
             // The existing ref.pdf lies in the archive and this one would go to directory 1, so
             // the file name alone makes a duplicate, whatever the container.
             answerWith([](const EntryFormRequest&, EntryFormValues& values) { newBook(values, "ref.pdf", 1, -1); });
             EXPECT_EQ(editor.addItemCmd(), 0);
         }},
        {"a change to a duplicate", nothing,
         [this] {
             answerWith([](const EntryFormRequest&, EntryFormValues& values) { values.fileName = "local.inf"; });
             EXPECT_EQ(editor.modifyItemCmd(manuals->findBook("ref.pdf")), 0);
         }},
        {"a group put below itself", nothing,
         [this] {
             // The form does not offer Guides as its own parent, but the script sets it anyway, so
             // the editor has to check the group again after OK.
             answerWith([](const EntryFormRequest&, EntryFormValues& values) { values.group = 1; });
             EXPECT_EQ(editor.modifyItemCmd(manuals->findGroup("Guides")), 0);
         }},
        {"a recovery of a book whose file is nowhere",
         [this] {
             std::filesystem::remove(dir / "data/local.inf");
             manuals->findBook("local.inf")->status = DBRecord::deleted;
             // Saved at once so that the text read as original already holds the deleted mark;
             // otherwise the mark would first reach the file with the change of guide.inf and blur
             // the comparison.
             ASSERT_EQ(manuals->save(), NoError);
         },
         [this] {
             ui.bookSelectScripts.push_back({0});
             EXPECT_EQ(editor.recoverBookCmd(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::string original = dataFile();
        answerWith([](const EntryFormRequest&, EntryFormValues& values) { values.title = "Changed"; });
        ASSERT_EQ(editor.modifyItemCmd(manuals->findBook("guide.inf")), 1);
        const std::string changed = dataFile();
        c.refusedEdit();
        EXPECT_EQ(dataFile(), changed);
        EXPECT_TRUE(editor.canUndo());
        EXPECT_EQ(editor.undo(), 1);
        EXPECT_EQ(dataFile(), original); // the change is taken back, not the refused edit
    }
}

TEST_F(EntryEditing, MovingABookToADirectoryTypedAnotherWayUsesItsRecord)
{
    struct Case {
        const char* name;
        const char* book;
        std::string typed;
    };
    // The typed paths differ as text but all name the data directory, container 3. The first two
    // are where local.inf already lies, so source and target are the same file.
    const Case cases[] = {
        {"its own directory without the separator", "local.inf", dir / "data"},
        {"its own directory through ..", "local.inf", dir / "books/../data/"},
        {"the data directory without the separator", "guide.inf", dir / "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.copyBookAnswers = {c.typed};
        EXPECT_EQ(editor.copyABook(manuals->findBook(c.book)), 1);
        EXPECT_EQ(manuals->containers().size(), 3u); // no second record of the data directory
        EXPECT_EQ(dynamic_cast<BookRecord*>(onDisk("manuals.lbs")->findBook(c.book))->containerIndex, 3);
        EXPECT_TRUE(std::filesystem::exists(dir / ("data/" + std::string(c.book))));
    }
    // Copying a file onto itself and then removing the source would lose the book, so its content
    // is checked after the moves.
    EXPECT_EQ(readFile(dir / "data/local.inf"), "local copy");
}

TEST_F(EntryEditing, NewDirectoryOfAPathTheBookshelfHasChoosesItsRecord)
{
    // Both paths belong to the bookshelf already: books lacks its separator and still has to match
    // container 1, and pkg.lcp is container 2.
    ui.containerAnswers.push_back(ContainerPathAnswer{true, "$+HOME.\\books"});
    ui.containerAnswers.push_back(ContainerPathAnswer{false, "$+HOME.\\books\\pkg.lcp"});
    answerWith([](const EntryFormRequest& request, EntryFormValues&) {
        const auto directory = request.newDirectory();
        ASSERT_TRUE(directory);
        EXPECT_EQ(directory->handle, 1);
        const auto archive = request.newDirectory();
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->handle, 2);
    });
    // The script asks for directories but puts none into the values, so the directory stays -1 and
    // the add is refused.
    EXPECT_EQ(editor.addItemCmd(), 0); // no directory chosen
    EXPECT_EQ(manuals->containers().size(), 3u);
}

} // namespace
} // namespace libraxis::test
