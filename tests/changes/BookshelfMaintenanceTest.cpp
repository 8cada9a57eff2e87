/*
 * Runs the bookshelf commands of BookshelfMaintenance, add, delete, recover and change of
 * containers, against a small installation on disk. Answers to the windows are queued in lib.ui
 * before a command runs, and each command works through a ChangeContext taken from lib.app.
 * Results are then read back from the settings and data files, for containers by a second
 * Application that shares no bookshelf records with the first, so a change that was made in memory
 * but never saved fails the test.
 */
#include <gtest/gtest.h>

#include "changes/BookshelfMaintenance.h"
#include "changes/LibraryFixture.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "release/LcpFile.h"

#include <filesystem>
#include <set>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// The command processor's small installation, with a real package archive
// that holds ref.pdf (a compressed book of the archive container 2).
class Maintenance : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT, which returns from its function, so a failure here is
    // reported and the test goes on.
    Maintenance()
    {
        writeFile(lib.dir / "packing/ref.pdf", "reference");
        std::filesystem::remove(lib.dir / "books/pkg.lcp");
        LXSCompressedFile archive;
        EXPECT_EQ(archive.Create((lib.dir / "books/pkg.lcp").c_str()), NoError);
        EXPECT_EQ(archive.AddFile((lib.dir / "packing/ref.pdf").c_str(), 0), NoError);
        archive.Close();
        BookshelfRecord* manuals = lib.shelf("Manuals");
        EXPECT_EQ(manuals->load(), NoError);
        // findBook gives the bookshelf's own record, so the flag is set in place. From then on
        // ref.pdf is looked for inside the archive and not as a file of its own.
        static_cast<BookRecord*>(manuals->findBook("ref.pdf"))->compressed = 1;
        manuals->markEntriesChanged();
        EXPECT_EQ(manuals->save(), NoError);
        // Drops the entries from memory, so that the tests start from the data file just written.
        manuals->unload();
        manuals->loaded = 0;
    }

    // The library as the settings file on disk holds it, with every
    // bookshelf's entries as its data file holds them.
    struct OnDisk {
        // Both base paths must be set before the load, so that the files are looked for in the
        // test's directory. app is built from ui, which is therefore declared first.
        explicit OnDisk(const Maintenance& test) : app(ui)
        {
            app.paths().setAppBasePath(test.lib.dir.path());
            app.paths().setLocalBasePath(test.lib.dir.path());
            Mode mode = Mode::user;
            EXPECT_EQ(app.loadIniFile(mode), NoError);
        }
        ScriptedUserInterface ui;
        Application app;
    };

    // Every book of the bookshelf on disk points at a container the settings
    // file holds, and its file is in that container: the bookshelf opens.
    void expectConsistent(const std::string& name)
    {
        OnDisk disk(*this);
        BookshelfRecord* shelf = disk.app.library().findBookshelf(name);
        // An ASSERT in here ends only this function; the calling test goes on with its next line.
        ASSERT_NE(shelf, nullptr);
        ASSERT_EQ(shelf->load(), NoError);
        for (const DBRecord& entry : shelf->allRecords()) {
            if (entry.recordType != DBRecord::book)
                continue;
            const auto& book = static_cast<const BookRecord&>(entry);
            const FileContainerRecord* container = shelf->getContainerRecord(book.containerIndex);
            ASSERT_NE(container, nullptr) << book.fileName << " points at container " << book.containerIndex;
            // For a compressed book the container path names the archive itself. Otherwise it is a
            // directory path to which the file name is added directly, so it must end with a
            // separator.
            if (book.compressed) {
                LXSCompressedFile archive;
                ASSERT_EQ(archive.Open(disk.app.paths().nativePath(container->containerPath()).c_str(), 1), NoError)
                    << book.fileName;
                int found = 0;
                EXPECT_EQ(archive.FindFile(book.fileName.c_str(), found), NoError);
                EXPECT_EQ(found, 1) << book.fileName << " in " << container->containerPath();
            } else {
                EXPECT_TRUE(exists(disk.app.paths().nativePath(container->containerPath() + book.fileName)))
                    << book.fileName << " in " << container->containerPath();
            }
        }
    }

    int containerOf(const std::string& shelfName, const std::string& file)
    {
        OnDisk disk(*this);
        BookshelfRecord* shelf = disk.app.library().findBookshelf(shelfName);
        EXPECT_EQ(shelf->load(), NoError);
        const DBRecord* book = shelf->findBook(file);
        // -100 marks a book that was not found and matches none of the indexes the tests expect.
        return book ? static_cast<const BookRecord*>(book)->containerIndex : -100;
    }

    // Calls the container change directly, without the list and location windows of
    // copyBookshelfCmd, so a test gives only the target directory. The progress window can still
    // cancel it.
    std::optional<BookshelfMaintenance::ContainerChange> change(const std::string& target)
    {
        ChangeContext context = lib.app.changeContext();
        std::unique_ptr<ProgressWindow> progress = lib.ui.openProgress("progress");
        return BookshelfMaintenance(context).changeContainers(*lib.shelf("Manuals"), target, *progress);
    }

    test::LibraryFixture lib;
};

TEST_F(Maintenance, DataFileNamesEndWithLbsAndLieInTheDataDirectoryWhenBare)
{
    ChangeContext context = lib.app.changeContext();
    const BookshelfMaintenance maintenance(context);
    const std::string base = lib.dir.path();
    // The ending is compared without regard to case, and another ending such as .dat is kept with
    // .lbs added. A path below the base directory is stored with $+HOME. and backslashes, so
    // /tmp/x/more/deep.lbs with base /tmp/x becomes $+HOME.\more\deep.lbs; a path elsewhere keeps
    // its slashes.
    const struct {
        std::string entered, stored;
    } cases[] = {
        {"shelf", "$+HOME.\\data\\shelf.lbs"},
        {"shelf.LBS", "$+HOME.\\data\\shelf.LBS"},
        {"shelf.dat", "$+HOME.\\data\\shelf.dat.lbs"},
        {base + "/data/new", "$+HOME.\\data\\new.lbs"},
        {base + "/more/deep.lbs", "$+HOME.\\more\\deep.lbs"},
        {"/elsewhere.d/other", "/elsewhere.d/other.lbs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maintenance.dataFileNameFor(c.entered), c.stored) << c.entered;
}

TEST_F(Maintenance, AnAddedBookshelfIsInTheSettingsFileWithAnEmptyDataFile)
{
    lib.ui.newBookshelfAnswers.push_back(NewBookshelf{"Extra", "extra"});
    ChangeContext context = lib.app.changeContext();
    BookshelfRecord* added = BookshelfMaintenance(context).addBookshelfCmd();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->active, 1);
    // The installation already has two bookshelves, so the new number must lie above theirs.
    EXPECT_GT(added->bookshelfNumber, 2u);
    EXPECT_NE(added->cmdId, 0u);
    EXPECT_EQ(readFile(lib.dir / "data/extra.lbs"), "lxbooksdatafile 9\n");
    EXPECT_NE(lib.settingsText().find("[Extra:]\n$+HOME.\\data\\extra.lbs\n"), std::string::npos) << lib.settingsText();
    EXPECT_EQ(lib.observer.events, std::vector<std::string>{"bookshelves"});

    // A data file that exists is the new bookshelf's as it is.
    lib.ui.newBookshelfAnswers.push_back(NewBookshelf{"Again", lib.dir / "data/manuals.lbs"});
    const std::string manuals = readFile(lib.dir / "data/manuals.lbs");
    ASSERT_NE(BookshelfMaintenance(context).addBookshelfCmd(), nullptr);
    EXPECT_EQ(readFile(lib.dir / "data/manuals.lbs"), manuals);
}

TEST_F(Maintenance, RefusedNamesComeBackInTheWindowAndAddNothing)
{
    const struct {
        NewBookshelf entered;
        TextId message;
    } cases[] = {
        {{"", "x"}, TextId::BookshelfNameEmpty},
        {{"Manuals", "x"}, TextId::BookshelfNameTaken},
        {{"A:B", "x"}, TextId::BookshelfNameInvalid},
        {{"[A]", "x"}, TextId::BookshelfNameInvalid},
        {{"Fine", ""}, TextId::BookshelfDataFileEmpty},
    };
    const std::string settings = lib.settingsText();
    for (const auto& c : cases) {
        lib.ui.messages.clear();
        lib.ui.newBookshelfPresets.clear();
        lib.ui.newBookshelfAnswers = {c.entered}; // then the window is cancelled
        ChangeContext context = lib.app.changeContext();
        EXPECT_EQ(BookshelfMaintenance(context).addBookshelfCmd(), nullptr) << c.entered.name;
        ASSERT_EQ(lib.ui.messages.size(), 1u) << c.entered.name;
        // Only the first 12 characters are compared, after the entered name has replaced %s in the
        // expected text.
        EXPECT_EQ(lib.ui.messages[0].text.substr(0, 12),
                  replace(text(c.message), "%s", c.entered.name).substr(0, 12));
        // The window opened twice: first for the entry, then again with the refused name filled
        // in, where the missing second answer cancels it.
        ASSERT_EQ(lib.ui.newBookshelfPresets.size(), 2u);
        EXPECT_EQ(lib.ui.newBookshelfPresets[1].name, c.entered.name);
        EXPECT_EQ(lib.app.library().getTotalBookshelfCount(), 2u);
        EXPECT_EQ(lib.settingsText(), settings);
    }
}

TEST_F(Maintenance, DeletingAndRecoveringChangeOnlyTheActiveFlag)
{
    lib.showInWindow(lib.shelf("Manuals"));
    ChangeContext context = lib.app.changeContext();
    // The shown bookshelf is refused.
    lib.ui.listAnswers.push_back(ListAnswer{{0}, false});
    EXPECT_EQ(BookshelfMaintenance(context).deleteBookshelfCmd(), nullptr);
    ASSERT_EQ(lib.ui.messages.size(), 1u);
    EXPECT_EQ(lib.ui.messages[0].text, text(TextId::ShownBookshelfCannotBeDeleted));
    EXPECT_EQ(lib.shelf("Manuals")->active, 1);

    lib.ui.listAnswers.push_back(ListAnswer{{1}, false});
    EXPECT_EQ(BookshelfMaintenance(context).deleteBookshelfCmd(), lib.shelf("Tools"));
    EXPECT_EQ(lib.ui.lists.back().prompt, text(TextId::ChooseBookshelfToDelete));
    EXPECT_NE(lib.settingsText().find("2\tdeleted"), std::string::npos) << lib.settingsText();
    // The data file stays on disk, which lets recovery bring the bookshelf back by its flag alone.
    EXPECT_TRUE(exists(lib.dir / "data/tools.lbs"));
    // With one active bookshelf left, nothing is offered.
    const std::size_t lists = lib.ui.lists.size();
    EXPECT_EQ(BookshelfMaintenance(context).deleteBookshelfCmd(), nullptr);
    // An unchanged count shows that no list was opened.
    EXPECT_EQ(lib.ui.lists.size(), lists);

    // Only the deleted bookshelf is offered for recovery.
    lib.ui.listAnswers.push_back(ListAnswer{{0}, false});
    EXPECT_EQ(BookshelfMaintenance(context).recoverBookshelfCmd(), lib.shelf("Tools"));
    EXPECT_EQ(lib.ui.lists.back().rows, std::vector<std::string>{"Tools shelf"});
    EXPECT_NE(lib.settingsText().find("2\tactive"), std::string::npos);
    lib.ui.messages.clear();
    EXPECT_EQ(BookshelfMaintenance(context).recoverBookshelfCmd(), nullptr);
    ASSERT_EQ(lib.ui.messages.size(), 1u);
    EXPECT_EQ(lib.ui.messages[0].text, text(TextId::BookshelfNoneDeleted));
}

TEST_F(Maintenance, ChangingContainersMovesEveryBookAndLeavesEachOpenable)
{
    const std::string target = lib.dir / "local/";
    const auto result = change(target);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->completed);
    EXPECT_EQ(result->moved, 3); // guide.inf, ref.pdf, local.inf; the program stays
    EXPECT_EQ(result->failed, 0);
    EXPECT_EQ(readFile(lib.dir / "local/books/guide.inf"), "guide");
    EXPECT_FALSE(exists(lib.dir / "books/guide.inf")); // moved from the local disk
    EXPECT_EQ(readFile(lib.dir / "local/data/local.inf"), "local copy");
    // The new containers are numbered 500 above the old ones: guide.inf goes from 1 to 501 and
    // ref.pdf from 2 to 502. The files go below the target with their old subdirectory, books or
    // data.
    EXPECT_EQ(containerOf("Manuals", "guide.inf"), 501);
    EXPECT_EQ(containerOf("Manuals", "ref.pdf"), 502);
    EXPECT_EQ(containerOf("Manuals", "local.inf"), 503);
    expectConsistent("Manuals");
    EXPECT_EQ(lib.ui.messages.back().text, text(TextId::BookshelfCopyFinished));

    // A second change of the same bookshelf is refused at once.
    lib.ui.listAnswers.push_back(ListAnswer{{0}, false});
    lib.ui.messages.clear();
    ChangeContext context = lib.app.changeContext();
    EXPECT_EQ(BookshelfMaintenance(context).copyBookshelfCmd(), nullptr);
    ASSERT_EQ(lib.ui.messages.size(), 1u);
    EXPECT_EQ(lib.ui.messages[0].text, text(TextId::BookshelfAlreadyCopied));
    // The refusal comes before the user is asked for a target.
    EXPECT_TRUE(lib.ui.locations.empty());
}

TEST_F(Maintenance, ACancelledChangeLeavesEveryBookWithAContainerThatHoldsItsFile)
{
    lib.ui.cancelProgressAfterSteps = 2; // after the group and the first book
    const auto result = change(lib.dir / "local");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->completed);
    EXPECT_EQ(result->moved, 1);
    EXPECT_EQ(lib.ui.messages.back().text, text(TextId::BookshelfCopyNotCompleted));
    EXPECT_EQ(containerOf("Manuals", "guide.inf"), 501);
    // The book after the cancel keeps its old container 2, and the book before it is already saved
    // with 501; the bookshelf on disk is a mix that still opens.
    EXPECT_EQ(containerOf("Manuals", "ref.pdf"), 2);
    expectConsistent("Manuals");
}

TEST_F(Maintenance, ABookWhoseFileCannotBeCopiedKeepsItsContainerAndTheOthersMove)
{
    // A file where the directory of the new books container would go.
    writeFile(lib.dir / "local/books", "a file where a directory should be");
    const auto result = change(lib.dir / "local/");
    ASSERT_TRUE(result);
    // A failed copy does not count as a cancelled run, so completed stays true and failed tells
    // the number.
    EXPECT_TRUE(result->completed);
    EXPECT_EQ(result->failed, 2); // guide.inf and the archive below local/books
    EXPECT_EQ(result->moved, 1);
    EXPECT_EQ(containerOf("Manuals", "guide.inf"), 1);
    // The original may be deleted only after a successful copy.
    EXPECT_TRUE(exists(lib.dir / "books/guide.inf"));
    EXPECT_EQ(containerOf("Manuals", "local.inf"), 503);
    expectConsistent("Manuals");
}

TEST_F(Maintenance, AFileTwoBooksShareStaysWhereTheBookNotYetMovedFindsIt)
{
    BookshelfRecord* manuals = lib.shelf("Manuals");
    ASSERT_EQ(manuals->load(), NoError);
    // A second record for the same file in the same container, so that moving the first one meets
    // a file that is still needed.
    auto* again = new BookRecord(manuals);
    again->entryNumber = 7;
    again->fileName = "guide.inf";
    again->title = "Guide again";
    again->containerIndex = 1;
    manuals->addRecord(std::unique_ptr<DBRecord>(again));
    manuals->markEntriesChanged();
    ASSERT_EQ(manuals->save(), NoError);
    manuals->unload();
    lib.ui.cancelProgressAfterSteps = 2; // the group, then the first book of guide.inf
    const auto result = change(lib.dir / "local/");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->completed);
    EXPECT_EQ(containerOf("Manuals", "guide.inf"), 501);
    // Deleting the original after the first move would leave the second record, still at container
    // 1, without its file. expectConsistent checks both records: one against 501, the other
    // against 1.
    EXPECT_TRUE(exists(lib.dir / "books/guide.inf"));
    expectConsistent("Manuals");
}

TEST_F(Maintenance, TargetsThatExistAlreadyAreOnlyPointedAt)
{
    // The text differs from the original guide.inf, so an overwritten target would show.
    writeFile(lib.dir / "local/books/guide.inf", "already here");
    const auto result = change(lib.dir / "local/");
    ASSERT_TRUE(result);
    EXPECT_EQ(readFile(lib.dir / "local/books/guide.inf"), "already here");
    EXPECT_TRUE(exists(lib.dir / "books/guide.inf")); // not copied, so not deleted
    EXPECT_EQ(containerOf("Manuals", "guide.inf"), 501);
}

} // namespace
} // namespace libraxis
