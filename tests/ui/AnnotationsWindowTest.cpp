/*
 * Checks favorites, comments, notes and document colours through the main window, from the command
 * down to the files on disk. A test queues the user's answers in ui, sends a command, and then
 * compares the requests that ui recorded, the programs that recorder saw started and the exact
 * text of the files. Where no answer is queued, the window counts as cancelled. A favorites file
 * has to be written before the start that reads it, and resetting frame and beginning again plays
 * a restart.
 */
#include "ui/MainWindowFixture.h"

#include "common/Branding.h"
#include "common/ResourceTexts.h"
#include "viewing/Annotations.h"

#include <QAction>
#include <QMenu>

#include <filesystem>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// The window over the fixture's installation, with the favorites file and
// the notes directory of that installation at hand.
class AnnotationsWindow : public test::MainWindow {
protected:
    // Started, with the messages of the start (passwords of a new installation) put aside.
    void begin()
    {
        start();
        ui.messages.clear();
    }
    // Started in mode lite, which reads the favorites only when something needs them.
    void beginLite()
    {
        writeFile(dir / "install/bin/libraxis.ini", settings);
        ui.listAnswers.push_back(chooserAnswer);
        frame = std::make_unique<MainFrame>(&ui);
        ASSERT_EQ(runStartup(frame->application(), *frame, dir / "install/bin/libraxis", {"L"}),
                  StartupOutcome::Interactive);
        // Makes sure the argument took effect, since in another mode the test would say nothing
        // about lite.
        ASSERT_EQ(frame->application().access().mode(), Mode::lite);
        frame->setInitialBookshelf();
        ui.messages.clear();
    }
    std::string favoritesFile() const { return dir / ("install/data/" + std::string(PROGRAMNAME()) + ".fav"); }
    // Needs a running frame, so it can be used only after the start. The path ends with its
    // separator, and tests append file names directly.
    std::string notesPath() { return frame->application().viewingContext().notesPath(); }
    // Builds the whole file as the program writes it, for comparison byte by byte: a header with
    // version 1, the section name, the given lines and an empty line at the end.
    static std::string favoritesText(const std::vector<std::string>& lines)
    {
        std::string text = "favoritesfile\t1\n[Favorites]\n";
        for (const std::string& line : lines)
            text += line + "\n";
        return text + "\n";
    }
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageRequest& message : ui.messages)
            texts.push_back(message.text);
        return texts;
    }
    // The items the Favorites menu lists after its commands, as it opens.
    std::vector<QAction*> listedFavorites() const
    {
        QMenu* menu = frame->menu(MenuPlace::favorites);
        EXPECT_TRUE(menu);
        if (!menu)
            return {};
        // Sends the signal a menu gives before it opens, so the window fills in the favorites
        // without showing the menu. The items are made anew each time, so pointers from an earlier
        // call must not be kept.
        Q_EMIT menu->aboutToShow();
        std::vector<QAction*> items;
        for (QAction* action : menu->actions())
            if (action->objectName().startsWith("favorite"))
                items.push_back(action);
        return items;
    }
    QString marksShown(const std::string& title) const
    {
        // The marks are read as text, through the description meant for assistive tools. The entry
        // has to be in the contents list at that moment, so tests select in the tree first.
        const int row = frame->contentsModel()->rowOf(entry(title));
        return frame->contentsModel()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    }
};

TEST_F(AnnotationsWindow, FavoritesAreReadAtStartAndAnAddedOneJoinsThem)
{
    writeFile(favoritesFile(), favoritesText({"2|1|0|Tool|Tool shelf|Tool book|"}));
    begin();
    EXPECT_EQ(frame->application().favorites().count(), 1u);
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_EQ(marksShown("Zebra guide"), "");
    // Only one name is queued. The second use of the command below finds none left, which is how
    // it gets cancelled.
    ui.lineAnswers = {std::string("My zebra")};
    // Brings the enabled states up to date with the selection. This matters because trigger() does
    // nothing on a disabled action.
    frame->updateMenuItems();
    ASSERT_TRUE(frame->menuAction(CommandId::addFavorite)->isEnabled());
    frame->menuAction(CommandId::addFavorite)->trigger();
    ASSERT_EQ(ui.lines.size(), 1u);
    // The name proposed for a new favorite is the title of its entry.
    EXPECT_EQ(ui.lines[0].entry, "Zebra guide");
    const std::string both =
        favoritesText({"2|1|0|Tool|Tool shelf|Tool book|", "1|2|0|My zebra|Manuals|Zebra guide|"});
    EXPECT_EQ(readFile(favoritesFile()), both);
    // The book shows that it is a favorite.
    EXPECT_EQ(marksShown("Zebra guide").toStdString(), libraxis::text(TextId::FavoritesIsFavorite));

    // Cancelling the name adds nothing.
    frame->menuAction(CommandId::addFavorite)->trigger();
    EXPECT_EQ(readFile(favoritesFile()), both);

    // After a restart both are there again.
    frame.reset();
    begin();
    EXPECT_EQ(frame->application().favorites().count(), 2u);
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_EQ(marksShown("Zebra guide").toStdString(), libraxis::text(TextId::FavoritesIsFavorite));
}

TEST_F(AnnotationsWindow, InModeLiteTheFavoritesOfTheFileAreListedMarkedAndKept)
{
    writeFile(favoritesFile(), favoritesText({"1|3|0|Alpha|Manuals|alpha notes|"}));
    beginLite();
    // Opening the menu is the first step here that needs the favorites, so it makes lite mode read
    // the file.
    ASSERT_EQ(listedFavorites().size(), 1u);
    EXPECT_EQ(listedFavorites()[0]->text().toStdString(), "&1 Alpha");
    ASSERT_TRUE(frame->selectInTree(entry("Start")));
    EXPECT_EQ(marksShown("alpha notes").toStdString(), libraxis::text(TextId::FavoritesIsFavorite));
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    ui.lineAnswers = {std::string("Zebra")};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::addFavorite)));
    // The favorite from the file must still stand before the new one. Writing without having read
    // the file would lose it.
    EXPECT_EQ(readFile(favoritesFile()),
              favoritesText({"1|3|0|Alpha|Manuals|alpha notes|", "1|2|0|Zebra|Manuals|Zebra guide|"}));
}

TEST_F(AnnotationsWindow, AFavoritesFileThatCannotBeReadIsNotWrittenOver)
{
    // The header says version 7, where the files this program writes say 1. The text is otherwise
    // well formed, so the version alone must cause the refusal.
    const std::string newer = "favoritesfile\t7\n[Favorites]\n1|2|0|From a newer program|Manuals|Zebra guide|\n";
    writeFile(favoritesFile(), newer);
    // Uses start() and not begin(), which would clear the message checked next.
    start();
    const std::vector<TextId> shownAtStart = ui.messageIds();
    EXPECT_NE(std::find(shownAtStart.begin(), shownAtStart.end(), ErrorTextId(FavVersionError)), shownAtStart.end());
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    // A name is ready although none may be asked for. If the program did ask, the favorite could
    // be added, and the checks below would notice.
    ui.lineAnswers = {std::string("Mine")};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::addFavorite)));
    EXPECT_TRUE(ui.lines.empty()) << "no name is asked for a favorite that cannot be kept";
    EXPECT_EQ(ui.messageIds().back(), TextId::FavoritesFileNotReadNotAdded);
    EXPECT_EQ(readFile(favoritesFile()), newer);
    frame.reset(); // closing does not write it either
    EXPECT_EQ(readFile(favoritesFile()), newer);
}

TEST_F(AnnotationsWindow, TheFavoritesMenuListsTheFirstTwentyAndOpensOneWithAClick)
{
    std::vector<std::string> lines = {"1|2|0|Zebra & co|Manuals|Zebra guide|", "1|99|0|Gone|Manuals|Gone book|"};
    for (int n = 3; n <= 25; ++n)
        lines.push_back("1|3|0|Favorite " + std::to_string(n) + "|Manuals|alpha notes|");
    writeFile(favoritesFile(), favoritesText(lines));
    begin();
    const std::vector<QAction*> items = listedFavorites();
    ASSERT_EQ(items.size(), MainFrame::favoritesInMenu);
    // The single ampersand makes 1 the access key. The one in the name is doubled so that Qt shows
    // it instead of making another key of it.
    EXPECT_EQ(items[0]->text().toStdString(), "&1 Zebra && co");
    EXPECT_EQ(items[0]->toolTip().toStdString(), "Manuals: Zebra guide");
    EXPECT_EQ(items[19]->text().toStdString(), "Favorite 20");
    // Made again each time the menu opens, not added to.
    EXPECT_EQ(listedFavorites().size(), MainFrame::favoritesInMenu);

    listedFavorites()[0]->trigger();
    // The book is opened by starting a program, so the test waits until its arguments have been
    // recorded.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments.back(), dir / "install/books/zebra.zzt");

    // A favorite whose book has gone says so.
    listedFavorites()[1]->trigger();
    // The favorite points to entry 99, which the bookshelf does not have. It is listed all the
    // same, and only opening it brings up the message.
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::FavoriteBookGone});
    EXPECT_NE(ui.messages[0].text.find("\"Gone\""), std::string::npos);
}

TEST_F(AnnotationsWindow, WithoutFavoritesTheMenuSaysSo)
{
    begin();
    EXPECT_TRUE(listedFavorites().empty());
    QMenu* menu = frame->menu(MenuPlace::favorites);
    ASSERT_TRUE(menu);
    // The text is a menu item of its own at the end, disabled because there is nothing to open.
    // listedFavorites does not count it, as its object name does not begin with "favorite".
    const QAction* last = menu->actions().back();
    EXPECT_EQ(last->text().toStdString(), libraxis::text(TextId::FavoritesNone));
    EXPECT_FALSE(last->isEnabled());
}

TEST_F(AnnotationsWindow, TheFavoritesWindowsOpenRenameAndDeleteWhatTheFileHolds)
{
    writeFile(favoritesFile(),
              favoritesText({"1|2|0|Zebra|Manuals|Zebra guide|", "1|3|4|Alpha|Manuals|alpha notes|"}));
    begin();
    // The third field of a line is the page counted from zero: 4 is shown as page 5, and 0 as no
    // page at all.
    const std::vector<FavoriteRow> rows{{"Zebra", "Manuals", "Zebra guide", ""},
                                        {"Alpha", "Manuals", "alpha notes", "5"}};

    // Open: Enter without a selection does nothing; the second favorite opens.
    ui.favoritesScripts = {{std::nullopt, 1}};
    // A script lists the steps taken in one window: a number acts on that row, and nullopt presses
    // Enter with nothing selected. The window records its rows once when it opens and again after
    // each step.
    EXPECT_TRUE(frame->command(commandNumber(CommandId::openFavorite)));
    ASSERT_EQ(ui.favoritesWindows.size(), 1u);
    EXPECT_EQ(ui.favoritesWindows[0].action, FavoritesAction::open);
    EXPECT_EQ(ui.favoritesWindows[0].shown.at(0), rows);
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments.back(), dir / "install/books/alpha.zzt");

    // Edit: a cancelled name changes nothing; a new one is written and shown.
    ui.favoritesScripts = {{0, 0}};
    // One answer for each of the two steps on row 0: the first name is cancelled, the second is
    // given.
    ui.lineAnswers = {std::nullopt, std::string("Zebra book")};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::editFavorites)));
    EXPECT_EQ(ui.lines.at(0).title, "Edit Favorite");
    // Entry 0 of shown is the state at opening, so 1 follows the cancelled name and 2 the new one.
    EXPECT_EQ(ui.favoritesWindows.back().shown.at(1), rows);
    EXPECT_EQ(ui.favoritesWindows.back().shown.at(2).at(0).name, "Zebra book");
    // Only the name changes. The numbers, the page and the order of the lines stay as they were.
    EXPECT_EQ(readFile(favoritesFile()),
              favoritesText({"1|2|0|Zebra book|Manuals|Zebra guide|", "1|3|4|Alpha|Manuals|alpha notes|"}));

    // Delete: No keeps the favorite, Yes deletes it.
    ui.favoritesScripts = {{1, 1}};
    // Row 1 is tried twice, and these answer the two questions in turn. The rows shown therefore
    // still number two after the first step and one after the second.
    ui.messageAnswers = {MessageResult::No, MessageResult::Yes};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::deleteFavorite)));
    EXPECT_EQ(ui.messages.at(0).text, "Delete this entry");
    EXPECT_EQ(ui.favoritesWindows.back().shown.at(1).size(), 2u);
    EXPECT_EQ(ui.favoritesWindows.back().shown.at(2).size(), 1u);
    EXPECT_EQ(readFile(favoritesFile()), favoritesText({"1|2|0|Zebra book|Manuals|Zebra guide|"}));

    // Closed at once: nothing changes.
    EXPECT_TRUE(frame->command(commandNumber(CommandId::deleteFavorite)));
    EXPECT_EQ(readFile(favoritesFile()), favoritesText({"1|2|0|Zebra book|Manuals|Zebra guide|"}));

    frame.reset();
    begin();
    ASSERT_EQ(listedFavorites().size(), 1u);
    EXPECT_EQ(listedFavorites()[0]->text().toStdString(), "&1 Zebra book");
}

TEST_F(AnnotationsWindow, CommandsAreOfferedForTheEntriesTheyServe)
{
    // A second bookshelf, saved before the start so that the library finds it as number 2. It
    // holds one entry of each kind that the commands treat differently.
    BookshelfRecord tools;
    book(tools, 1, "alpha.zzt", "Tool book", 1, SecurityLevel::ga, nullptr);
    auto* program = new ProgramRecord(&tools);
    program->entryNumber = 2;
    program->fileName = "run.sh";
    program->title = "Runner";
    program->category = 1;
    // The bookshelf takes ownership here. The raw pointer only serves to fill in the record
    // beforehand.
    tools.addRecord(std::unique_ptr<DBRecord>(program));
    auto* extract = new ExtractSingleRecord(&tools);
    extract->entryNumber = 3;
    extract->fileName = "data.txt";
    extract->title = "Data file";
    extract->category = 1;
    tools.addRecord(std::unique_ptr<DBRecord>(extract));
    group(tools, 4, "Kit", "Tool kit", 1, nullptr);
    // The group has to be added first, because this book is tied to the record found under number
    // 4.
    book(tools, 5, "kit.zzt", "Kit book", 1, SecurityLevel::ga, static_cast<GroupRecord*>(tools.findRecord(4)));
    save(tools, "tools.lbs");
    begin();
    ASSERT_EQ(frame->changeBookshelfTo(frame->application().library().findBookshelf(2)), NoError);
    // A comment file carries the name of the book's file with another ending, so alpha.crf belongs
    // to alpha.zzt. It is written after the start because notesPath() needs the running
    // application.
    writeFile(notesPath() + "alpha.crf", "1\nTool book\n\n\nalpha.zzt\nyes\t\nyes\t\nyes\t\nyes\t\nyes\t\nyes\t\n\n[End]\n");

    struct Case {
        const char* title;
        bool addFavorite, editComment, viewNotes, exportComments;
    };
    // A program can be commented on but not made a favorite, and a group offers only its notes.
    // Export depends on a comment being there, which is why it is on for "Tool book" and off for
    // "Runner".
    const Case cases[] = {
        {"Tool book", true, true, true, true}, // with a comment file
        {"Runner", false, true, true, false},  // a program without one
        {"Data file", false, false, false, false},
        {"Kit", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(frame->selectInTree(entry(c.title)));
        // The states follow the selection only after this call, so it has to come between
        // selecting and checking.
        frame->updateMenuItems();
        EXPECT_EQ(frame->menuAction(CommandId::addFavorite)->isEnabled(), c.addFavorite);
        EXPECT_EQ(frame->menuAction(CommandId::editComment)->isEnabled(), c.editComment);
        EXPECT_EQ(frame->menuAction(CommandId::viewNotes)->isEnabled(), c.viewNotes);
        EXPECT_EQ(frame->menuAction(CommandId::exportComments)->isEnabled(), c.exportComments);
        // Open, Edit and Delete favorites and the colours need no selection.
        EXPECT_TRUE(frame->menuAction(CommandId::openFavorite)->isEnabled());
        EXPECT_TRUE(frame->menuAction(CommandId::editFavorites)->isEnabled());
        EXPECT_TRUE(frame->menuAction(CommandId::deleteFavorite)->isEnabled());
        EXPECT_TRUE(frame->menuAction(CommandId::documentColours)->isEnabled());
    }
}

TEST_F(AnnotationsWindow, ACommentIsKeptShownAgainMarkedAndExported)
{
    begin();
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    const std::string commentFile = notesPath() + "zebra.crf";

    // Cancel writes nothing.
    EXPECT_TRUE(frame->command(commandNumber(CommandId::editComment)));
    // No answer was queued, so the window was cancelled, but its request is recorded and shows
    // what it was filled with. Without a comment file, all six answers start as Yes.
    ASSERT_EQ(ui.comments.size(), 1u);
    EXPECT_EQ(ui.comments[0].title, "Zebra guide");
    EXPECT_EQ(ui.comments[0].documentNumber, "Z-1");
    EXPECT_EQ(ui.comments[0].fileName, "zebra.zzt");
    EXPECT_EQ(ui.comments[0].answers, (std::array<bool, 6>{true, true, true, true, true, true}));
    EXPECT_FALSE(std::filesystem::exists(commentFile));
    frame->updateMenuItems();
    EXPECT_FALSE(frame->menuAction(CommandId::exportComments)->isEnabled());

    // Starts from the fields the window was given, so the file must also hold the parts the user
    // left alone.
    CommentFields edited = ui.comments[0];
    edited.answers[2] = false;
    edited.remarks[2] = "no index";
    edited.comment = "Good for a start";
    ui.commentAnswers = {edited};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::popUpEditComment)));
    // The lines are a version, the title, the document number, the revision, which is empty here,
    // and the file name. Then come six answers, each with a tab and its remark, the comment and
    // the end mark. Only the third answer was changed, so only that line reads "no" and has a
    // remark.
    EXPECT_EQ(readFile(commentFile), "1\nZebra guide\nZ-1\n\nzebra.zzt\nyes\t\nyes\t\nno\tno index\nyes\t\nyes\t\n"
                                     "yes\t\nGood for a start\n[End]\n");
    EXPECT_EQ(marksShown("Zebra guide").toStdString(), libraxis::text(TextId::FavoritesHasComment));

    // Shown again when the window opens again, and after a restart.
    frame.reset();
    begin();
    ASSERT_TRUE(frame->selectInTree(entry("Zebra guide")));
    EXPECT_EQ(marksShown("Zebra guide").toStdString(), libraxis::text(TextId::FavoritesHasComment));
    EXPECT_TRUE(frame->command(commandNumber(CommandId::editComment)));
    // The fields read back from the file must equal the ones entered, which covers reading as well
    // as writing.
    EXPECT_EQ(ui.comments.back(), edited);

    // Export proposes COMMENTS.TXT in the notes directory; Cancel writes nothing.
    frame->updateMenuItems();
    ASSERT_TRUE(frame->menuAction(CommandId::exportComments)->isEnabled());
    // Cleared so that the check for no messages below concerns the cancelled export alone.
    ui.messages.clear();
    EXPECT_TRUE(frame->command(commandNumber(CommandId::exportComments)));
    ASSERT_EQ(ui.saveFileRequests.size(), 1u);
    EXPECT_EQ(ui.saveFileRequests[0].proposedPath, notesPath() + "COMMENTS.TXT");
    EXPECT_FALSE(std::filesystem::exists(notesPath() + "COMMENTS.TXT"));
    EXPECT_TRUE(ui.messages.empty());

    ui.saveFileAnswers = {notesPath() + "COMMENTS.TXT"};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::exportComments)));
    // With a single comment in the notes directory, the export is the same text as that comment's
    // file.
    EXPECT_EQ(readFile(notesPath() + "COMMENTS.TXT"), readFile(commentFile));
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::CommentsExported});
    EXPECT_NE(ui.messages[0].text.find(notesPath() + "COMMENTS.TXT"), std::string::npos);
}

TEST_F(AnnotationsWindow, NotesOpenInTheNotesViewer)
{
    begin();
    // Text files now open in the recording program, so the test can see which file the notes
    // command hands over. The viewers belong to the application, so this has to follow the start.
    frame->application().viewers().add(std::make_unique<Viewer>("txt", recorder.program("editor")));
    ASSERT_TRUE(frame->selectInTree(entry("Nested")));
    EXPECT_TRUE(frame->command(commandNumber(CommandId::popUpViewNotes)));
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments.back(), notesPath() + "Nested.txt");
}

TEST_F(AnnotationsWindow, DocumentColoursAreWrittenToIpfIniOnOkOnly)
{
    begin();
    const std::string ipf = dir / "install/bin/ipf.ini";
    const std::string original = "; the viewer's own\n[window]\nsize=3\n[ipfcolors]\nHyperText=255 0 0\n";
    // Written after the start, so the colours must be read from the file when the command runs.
    writeFile(ipf, original);
    EXPECT_TRUE(frame->command(commandNumber(CommandId::documentColours))); // cancelled
    ASSERT_EQ(ui.colorWindows.size(), 1u);
    // The first colour comes from the HyperText line of the file.
    EXPECT_EQ(ui.colorWindows[0][0], (RgbColor{255, 0, 0}));
    EXPECT_EQ(readFile(ipf), original);

    // The four colours are hypertext, match foreground, window background and window text. The
    // first repeats what the file already has.
    ui.colorAnswers = {std::array<RgbColor, 4>{RgbColor{255, 0, 0}, RgbColor{1, 2, 3}, RgbColor{4, 5, 6},
                                               RgbColor{7, 8, 9}}};
    EXPECT_TRUE(frame->command(commandNumber(CommandId::documentColours)));
    // The existing text is kept as it is, with its comment and the section of other settings. The
    // three colours that had no line are added to the end of the colour section, which is also the
    // end of the file.
    EXPECT_EQ(readFile(ipf), original + "MatchForeground=1 2 3\nWindowBackground=4 5 6\nWindowText=7 8 9\n");
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
} // namespace libraxis
