/*
 * Checks favorites at two levels: the manager that reads, holds and writes the favorites file, and
 * the commands that add, rename, delete and open favorites for the user. The command tests share a
 * fixture with a real directory tree, a bookshelf and a user interface whose answers are scripted
 * in advance. A command's effect is mostly judged by the favorites file and the page mark file on
 * disk, because both must change together. Several tests depend on whether the favorites file was
 * read, or at least named, before the command ran.
 */
#include "common/TextId.h"
#include "viewing/Favorites.h"
#include "viewing/FavoritesCommands.h"

#include "common/FileUtil.h"
#include "library/BookshelfRecord.h"
#include "viewing/ViewingTestSupport.h"

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// A plain copy of the fields of a favorite. The defaulted comparison lets a whole list be checked
// in one EXPECT_EQ.
struct Favorite {
    std::uint32_t shelf, entry, page;
    std::string name, shelfName, title;
    bool operator==(const Favorite&) const = default;
};

std::vector<Favorite> favoritesOf(const FavoritesFileManager& manager)
{
    std::vector<Favorite> result;
    for (const FavoriteBookRecord& f : manager.all())
        result.push_back({f.bookshelfNumber, f.entryNumber, f.page, f.name, f.bookshelfName, f.bookTitle});
    return result;
}

TEST(FavoritesFile, ReadsTheFavoritesOfAFile)
{
    struct Case {
        const char* name;
        std::string text;
        ErrorCodes result;
        std::vector<Favorite> favorites;
    };
    const Favorite guide{3, 17, 0, "Install guide", "Manuals", "Installation Guide"};
    // Versions 0 and 1 are read, 2 and -1 are refused. A last line without its line break counts
    // if its six fields are complete and is dropped if it is cut. Numbers take their leading
    // digits, so " 12abc" gives 12 and "x" gives 0, while -1 wraps to 4294967295. A field of 300
    // characters is an error, but the favorites before it stay in the list.
    const Case cases[] = {
        {"written form", "favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|\n\n",
         NoError, {guide}},
        {"signature in capitals, CRLF, blank lines",
         "FavoritesFile\t1\r\n[favorites]\r\n\r\n3|17|0|Install guide|Manuals|Installation Guide|\r\n\r\n"
         "1|2|4|P|S|B|\r\n",
         NoError, {guide, {1, 2, 4, "P", "S", "B"}}},
        {"version 0", "favoritesfile 0\n[Favorites]\n", NoError, {}},
        {"version 2", "favoritesfile\t2\n[Favorites]\n3|17|0|a|b|c|\n", FavVersionError, {}},
        {"negative version", "favoritesfile\t-1\n[Favorites]\n", FavVersionError, {}},
        {"other signature", "favorites\t1\n[Favorites]\n", FavSignatureError, {}},
        {"empty file", "", FavSignatureError, {}},
        {"other section", "favoritesfile\t1\n[Bookmarks]\n3|17|0|a|b|c|\n", FavReadError, {}},
        {"only the first line", "favoritesfile\t1\n", NoError, {}},
        {"last line cut in a field", "favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|\n5|6|0|cut|Man",
         NoError, {guide}},
        {"last line without its line break", "favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|",
         NoError, {guide}},
        {"numbers as atoi reads them", "favoritesfile\t1\n[Favorites]\n 12abc|x|-1|n|s|t|\n", NoError,
         {{12, 0, 4294967295u, "n", "s", "t"}}},
        {"a field too long", "favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|\n1|2|3|"
                             + std::string(300, 'x') + "|s|t|\n",
         FavReadError, {guide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavoritesFileManager manager;
        // A favorite is already present in each case, which shows that reading replaces the list
        // even when it ends in an error.
        manager.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{9, 9, 9, "old", "", ""}));
        EXPECT_EQ(manager.readText(c.text), c.result);
        EXPECT_EQ(favoritesOf(manager), c.favorites);
    }
}

TEST(FavoritesFile, WritesWhatItReadsBack)
{
    test::TempDir dir;
    FavoritesFileManager manager;
    manager.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{3, 17, 0, "Install guide", "Manuals", "Installation Guide"}));
    // Bars and line breaks separate fields and records in the file, so inside a name they must be
    // written as blanks: "a|b" becomes "a b". The shelf number is the largest 32-bit value and has
    // to survive without a sign.
    manager.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{4294967295u, 1, 4, "a|b", "x\ny", "t"}));
    ASSERT_EQ(manager.Write(dir / "lxs.fav"), NoError);
    EXPECT_EQ(readFile(dir / "lxs.fav"), "favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|\n"
                                         "4294967295|1|4|a b|x y|t|\n\n");
    // Writing clears the change mark and makes the path the manager's file name.
    EXPECT_FALSE(manager.isChanged());
    EXPECT_EQ(manager.fileName(), dir / "lxs.fav");

    FavoritesFileManager again;
    EXPECT_EQ(again.Read(dir / "lxs.fav"), NoError);
    EXPECT_EQ(again.toText(), manager.toText());

    // A missing file leaves the list alone; a failed write leaves the old file whole.
    EXPECT_EQ(again.Read(dir / "none.fav"), FileNotFound);
    EXPECT_EQ(again.count(), 2u);
    test::FaultyFileSystem faulty;
    faulty.writeError = 28;
    // The list is emptied first, so that a write which got through even partly would show: the
    // file must still hold both favorites.
    again.deleteAll();
    EXPECT_EQ(again.Write(dir / "lxs.fav"), FavWriteError);
    EXPECT_EQ(readFile(dir / "lxs.fav"), manager.toText());
}

TEST(FavoriteNames, AreCleanedForTheFileAndThePageMark)
{
    EXPECT_EQ(favoriteName("Install guide"), "Install guide");
    EXPECT_EQ(favoriteName("a|b\r\nc"), "a b  c");
    // Names are cut to 63 characters. Each separator character becomes one blank, which is why the
    // CR LF above leaves two.
    EXPECT_EQ(favoriteName(std::string(70, 'n')), std::string(63, 'n'));
    FavoriteBookRecord withPage{1, 2, 4, "n", "s", "t"};
    FavoriteBookRecord withoutPage{1, 2, 0, "n", "s", "t"};
    // Pages are stored counting from 0 and shown counting from 1, so 4 is shown as "5". A stored 0
    // means no page and is shown as nothing.
    EXPECT_EQ(FavoriteBookObj(&withPage).Page, "5");
    EXPECT_EQ(FavoriteBookObj(&withoutPage).Page, "");
    EXPECT_EQ(FavoriteBookObj(&withPage).Shelf, "s");
}

// A library with bookshelf 3 whose data file holds book 17 "guide.pdf", the
// favorites file in the data directory and page marks in the notes directory.
class FavoritesCommandsTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration. Everything handed to context, and
    // context before commands, must therefore stay declared in that order.
    FavoritesCommandsTest() : context(ui, paths, library, vid, viewers, temporaryFiles, favorites)
    {
        paths.setAppBasePath(dir / "app");
        paths.setLocalBasePath(dir / "local");
        library.setMacroPaths(&paths.macroPaths());
        writeFile(dir / "app/data/shelf.lbs", "lxbooksdatafile 9\n");
        // The library owns the shelf; the plain pointer is kept for the tests and is valid as long
        // as the library holds the shelf.
        shelf = new BookshelfRecord;
        shelf->bookshelfNumber = 3;
        shelf->systemName = "Manuals";
        shelf->dataFileName = dir / "app/data/shelf.lbs";
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
        // Only the context knows this path so far. The manager has no file name until a command
        // loads the file or a test calls SetFileName.
        context.favoritesFileName = dir / "app/data/lxs.fav";
    }

    // Loads the data file, which has just its first line, and then adds the book by hand. A failed
    // ASSERT_EQ leaves this helper only, not the test that called it.
    void loadShelfWithBook()
    {
        ASSERT_EQ(shelf->load(), NoError);
        auto* book = new BookRecord(shelf);
        book->entryNumber = 17;
        book->fileName = "guide.pdf";
        book->title = "Guide";
        shelf->addRecord(std::unique_ptr<DBRecord>(book));
    }

    test::TempDir dir;
    ScriptedUserInterface ui;
    InstallationPaths paths;
    BookshelfManager library;
    VidFile vid;
    ViewerManager viewers;
    TemporaryFiles temporaryFiles;
    FavoritesFileManager favorites;
    ViewingContext context;
    FavoritesCommands commands{context};
    BookshelfRecord* shelf = nullptr;
};

TEST_F(FavoritesCommandsTest, AddsTheSelectedBook)
{
    loadShelfWithBook();
    DBRecord* book = shelf->findRecord(17);
    // A group cannot be a favorite: the result is 0 and no name is asked for, since ui.lines[0]
    // below is already the prompt for the book.
    GroupRecord group(shelf);
    EXPECT_EQ(commands.addFavoriteCmd(&group), 0);
    // The first call takes the name and the second is cancelled. The bar in the name becomes a
    // blank between two others, hence the three blanks in the file. Both calls return 1, so only
    // the count tells them apart.
    ui.lineAnswers = {std::string("My | guide"), std::nullopt};
    EXPECT_EQ(commands.addFavoriteCmd(book), 1);
    EXPECT_EQ(ui.lines[0].title, "Add Favorite");
    EXPECT_EQ(ui.lines[0].titleId, TextId::None); // the window shows the title above, not a numbered text
    EXPECT_EQ(ui.lines[0].prompt, "Name");
    EXPECT_EQ(ui.lines[0].entry, "Guide");
    EXPECT_EQ(readFile(dir / "app/data/lxs.fav"), "favoritesfile\t1\n[Favorites]\n3|17|0|My   guide|Manuals|Guide|\n\n");
    EXPECT_EQ(commands.addFavoriteCmd(book), 1); // cancelled
    EXPECT_EQ(favorites.count(), 1u);
}

TEST_F(FavoritesCommandsTest, LoadingShowsAnErrorAndKeepsWhatWasRead)
{
    commands.LoadFavoritesFile(); // no file: only the name
    EXPECT_EQ(favorites.fileName(), context.favoritesFileName);
    EXPECT_TRUE(ui.messages.empty());
    // Version 7 is above the highest one that is read, so exactly one warning appears; the earlier
    // load without a file said nothing.
    writeFile(context.favoritesFileName, "favoritesfile\t7\n");
    commands.LoadFavoritesFile();
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{ErrorTextId(FavVersionError)});
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Warning);
}

TEST_F(FavoritesCommandsTest, RenamingAndDeletingKeepThePageMarkInStep)
{
    loadShelfWithBook();
    // Both marks are on page 4, so the page alone does not pick one; the name must match too,
    // ignoring case, as CHAPTER finds Chapter. The flag after the name is kept when the mark is
    // renamed.
    writeFile(dir / "local/notes/guide.pmk", "4|Chapter|Y|\n4|other|N|\n");
    favorites.SetFileName(context.favoritesFileName);
    auto* paged = favorites.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{3, 17, 4, "CHAPTER", "Manuals", "Guide"}));
    // This favorite has the name of the second mark but no page, so renaming it would change that
    // mark if the page were ignored.
    auto* plain = favorites.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{3, 17, 0, "other", "Manuals", "Guide"}));

    commands.ModifyFavorite(paged, "Renamed|x");
    EXPECT_EQ(paged->name, "Renamed x");
    EXPECT_EQ(readFile(dir / "local/notes/guide.pmk"), "4|Renamed x|Y|\n4|other|N|\n");
    commands.ModifyFavorite(plain, "Plain"); // page 0: the page marks stay
    EXPECT_EQ(readFile(dir / "local/notes/guide.pmk"), "4|Renamed x|Y|\n4|other|N|\n");
    EXPECT_EQ(readFile(context.favoritesFileName),
              "favoritesfile\t1\n[Favorites]\n3|17|4|Renamed x|Manuals|Guide|\n3|17|0|Plain|Manuals|Guide|\n\n");

    // The first deletion is declined and must leave paged usable for the second. The manager owns
    // the favorite, so paged is not used after the deletion that succeeds.
    ui.messageAnswers = {MessageResult::No, MessageResult::Yes};
    EXPECT_FALSE(commands.deleteFavorite(paged));
    EXPECT_EQ(ui.messages.back().title, "Confirm deletion");
    EXPECT_EQ(ui.messages.back().text, "Delete this entry");
    EXPECT_TRUE(commands.deleteFavorite(paged));
    EXPECT_EQ(readFile(dir / "local/notes/guide.pmk"), "4|other|N|\n");
    EXPECT_EQ(readFile(context.favoritesFileName), "favoritesfile\t1\n[Favorites]\n3|17|0|Plain|Manuals|Guide|\n\n");
}

TEST_F(FavoritesCommandsTest, AFavoriteWhoseBookIsGoneIsStillDeleted)
{
    loadShelfWithBook();
    favorites.SetFileName(context.favoritesFileName);
    // Entry 99 is not on shelf 3, and shelf 8 is not in the library. Both favorites have a page,
    // yet having no book to find a page mark for must not block the deletion.
    auto* gone = favorites.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{3, 99, 2, "gone", "Manuals", "Old"}));
    auto* noShelf = favorites.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{8, 1, 2, "elsewhere", "Old", "Old"}));
    commands.DeleteFavorite(gone);
    commands.DeleteFavorite(noShelf);
    EXPECT_EQ(favorites.count(), 0u);
    commands.DeleteFavorite(nullptr);
    commands.ModifyFavorite(nullptr, "x");
}

TEST_F(FavoritesCommandsTest, ABookshelfThatCannotBeLoadedChangesNothing)
{
    // Unlike a missing book, a shelf that fails to load leaves open whether the book exists.
    // Neither the rename nor the deletion is then carried out.
    shelf->dataFileName = dir / "app/data/missing.lbs";
    favorites.SetFileName(context.favoritesFileName);
    auto* paged = favorites.add(std::make_unique<FavoriteBookRecord>(FavoriteBookRecord{3, 17, 4, "Chapter", "Manuals", "Guide"}));
    commands.ModifyFavorite(paged, "New");
    commands.DeleteFavorite(paged);
    EXPECT_EQ(paged->name, "Chapter");
    EXPECT_EQ(favorites.count(), 1u);
}

TEST_F(FavoritesCommandsTest, TheWindowsWorkOnTheFileReadFirst)
{
    loadShelfWithBook();
    writeFile(context.favoritesFileName, "favoritesfile\t1\n[Favorites]\n3|17|0|Guide|Manuals|Guide|\n\n");
    ui.lineAnswers = {std::string("Better name")};
    // The test never loads the file itself: the command reads it before calling the window
    // function, which is why one row is there. The result is 0 although a favorite was renamed.
    EXPECT_EQ(commands.editFavoriteCmd([](FavoritesCommands& c) {
        const auto rows = c.favoriteRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(c.editFavorite(rows[0].favorite));
    }),
              0);
    EXPECT_EQ(ui.lines.back().title, "Edit Favorite");
    EXPECT_EQ(ui.lines.back().titleId, TextId::None);
    EXPECT_EQ(ui.lines.back().entry, "Guide");
    EXPECT_EQ(readFile(context.favoritesFileName),
              "favoritesfile\t1\n[Favorites]\n3|17|0|Better name|Manuals|Guide|\n\n");

    ItemOpener opener(context);
    FavoriteBookRecord* chosen = nullptr;
    // The window function returns the favorite to open, and null means none was chosen, which
    // still gives 1. The pointer it saw stays usable afterwards because the manager keeps the
    // favorite.
    EXPECT_EQ(commands.openFavoriteCmd(
                  [&](FavoritesCommands& c) {
                      chosen = c.favoriteRows().at(0).favorite;
                      return nullptr; // the window was closed without a choice
                  },
                  opener),
              1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->name, "Better name");
}

TEST_F(FavoritesCommandsTest, AddingBeforeTheFileWasReadKeepsItsFavoritesOrRefusesWhenItCannotBeRead)
{
    loadShelfWithBook();
    DBRecord* book = shelf->findRecord(17);
    struct Case {
        const char* name;
        std::string file;
        std::string expected; // the file afterwards
        std::vector<TextId> messages;
    };
    const std::string kept = "favoritesfile\t1\n[Favorites]\n3|1|0|Kept|Manuals|Kept|\n\n";
    const std::string newer = "favoritesfile\t2\n[Favorites]\n3|1|0|Newer|Manuals|Newer|\n";
    // The readable file is read before the new favorite is added; otherwise the write would lose
    // "Kept". The newer file cannot be read, so it stays byte for byte as it was and two messages
    // follow: the reason, then that nothing was added.
    const Case cases[] = {
        {"readable", kept, "favoritesfile\t1\n[Favorites]\n3|1|0|Kept|Manuals|Kept|\n3|17|0|Mine|Manuals|Guide|\n\n",
         {}},
        {"newer version", newer, newer, {ErrorTextId(FavVersionError), TextId::FavoritesFileNotReadNotAdded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FavoritesFileManager fresh; // as in a run that has not read the favorites (mode lite)
        ViewingContext freshContext(ui, paths, library, vid, viewers, temporaryFiles, fresh);
        freshContext.favoritesFileName = context.favoritesFileName;
        writeFile(context.favoritesFileName, c.file);
        ui.messages.clear();
        ui.lineAnswers = {std::string("Mine")};
        EXPECT_EQ(FavoritesCommands(freshContext).addFavoriteCmd(book), 1);
        EXPECT_EQ(readFile(context.favoritesFileName), c.expected);
        EXPECT_EQ(ui.messageIds(), c.messages);
    }
}

TEST_F(FavoritesCommandsTest, AFavoriteWhoseBookIsGoneSaysSoWhenOpened)
{
    loadShelfWithBook();
    ItemOpener opener(context);
    // These records are not in the manager; opening needs just their numbers and name. A missing
    // book and a missing shelf give the same message.
    FavoriteBookRecord gone{3, 99, 0, "Old guide", "Manuals", "Old"};
    FavoriteBookRecord noShelf{8, 1, 0, "Elsewhere", "Old", "Old"};
    EXPECT_EQ(commands.openFavorite(&gone, opener), 0);
    EXPECT_EQ(commands.openFavorite(&noShelf, opener), 0);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::FavoriteBookGone, TextId::FavoriteBookGone}));
    EXPECT_NE(ui.messages[0].text.find("\"Old guide\""), std::string::npos);
}

} // namespace
} // namespace libraxis
