/*
 * Checks the notes that users keep beside library entries: comment files, page marks, the file
 * names derived from an entry, and the commands that edit, view and export them. The first tests
 * feed text straight into the parsers and compare what is written back. The command tests run on a
 * fixture with a temporary notes directory, where a fake window plays the user and the resulting
 * files are read from disk. Those files are named after the entry, so a stored guide.crf belongs
 * to the book guide.pdf.
 */
#include "common/TextId.h"
#include "viewing/AnnotationCommands.h"
#include "viewing/Annotations.h"

#include "common/FileUtil.h"
#include "library/BookshelfRecord.h"
#include "viewing/ViewingTestSupport.h"

#include <filesystem>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// Reads a file with irregular answer lines and writes it back, which shows both what the reader
// tolerates and the one form the writer uses.
TEST(CommentInfo, ReadsTheCommentFile)
{
    // The first line is the version, then come title, document number, revision and file name, six
    // lines of answer, tab and remark, the comment and the end mark. "YES" and "Yes" count as yes,
    // "nope" as no, and the fifth answer has no tab and so an empty remark.
    const std::string file = "1\nTitle\nDOC-1\nB\nguide.pdf\nYES\tgood\nno\tbad\nYes\t\nnope\tx\nyes\nno\tlast\nAll fine\n[End]\n";
    CommentInfo comment;
    ASSERT_EQ(comment.readText(file), 1);
    EXPECT_EQ(comment.title, "Title");
    EXPECT_EQ(comment.documentNumber, "DOC-1");
    EXPECT_EQ(comment.revision, "B");
    EXPECT_EQ(comment.fileName, "guide.pdf");
    EXPECT_EQ(comment.answers, (std::array<bool, 6>{true, false, true, false, true, false}));
    EXPECT_EQ(comment.remarks, (std::array<std::string, 6>{"good", "bad", "", "x", "", "last"}));
    EXPECT_EQ(comment.comment, "All fine");
    // The first 26 characters are the five heading lines (2 + 6 + 6 + 2 + 10), which come back
    // unchanged. The answers are normalised: "YES" becomes "yes", "nope" becomes "no", and the
    // fifth line gains its tab.
    EXPECT_EQ(comment.toText(), file.substr(0, 26) + "yes\tgood\nno\tbad\nyes\t\nno\tx\nyes\t\nno\tlast\nAll fine\n[End]\n");

    // Newer or unreadable files leave the fields as they were.
    for (const char* text : {"2\nNew\n", "", "x\nTitle\n"}) {
        SCOPED_TRACE(text);
        CommentInfo kept;
        kept.title = "kept";
        EXPECT_EQ(kept.readText(text), 0);
        EXPECT_EQ(kept.title, "kept");
        // The answers of a new CommentInfo are all yes, so a refused text must not have touched
        // them.
        EXPECT_EQ(kept.answers, (std::array<bool, 6>{true, true, true, true, true, true}));
    }
    // Version 0 is accepted and the carriage returns are removed. An answer line that is not there
    // reads as no, although a new object starts with yes.
    CommentInfo truncated;
    EXPECT_EQ(truncated.readText("0\r\nOld title\r\n"), 1);
    EXPECT_EQ(truncated.title, "Old title");
    EXPECT_EQ(truncated.answers[0], false);
}

TEST(PageMarks, ReadWriteAndFind)
{
    // Besides the result, each case gives the marks that remain after reading, because a failed
    // read keeps those found before the damage.
    struct Case {
        const char* name;
        std::string text;
        ErrorCodes result;
        std::string written; // the marks read, written again
    };
    // Only a capital "Y" as first letter sets the flag: "Yes" gives Y, but "y" gives N. An
    // incomplete last line is dropped without an error, while a damaged line in the middle stops
    // the reading, so mark 2 after "broken" is lost. A name of 70 characters is cut to 63, but a
    // field of 300 is an error.
    const Case cases[] = {
        {"two marks", "4|Chapter|Y|\r\n10|Index|N|\n", NoError, "4|Chapter|Y|\n10|Index|N|\n"},
        {"flag from its first letter", "1|a|Yes|\n2|b|y|\n", NoError, "1|a|Y|\n2|b|N|\n"},
        {"long name cut to 63", "1|" + std::string(70, 'n') + "|N|\n", NoError, "1|" + std::string(63, 'n') + "|N|\n"},
        {"last line cut off", "1|a|Y|\n2|b", NoError, "1|a|Y|\n"},
        {"damaged line before the end", "1|a|Y|\nbroken\n2|b|N|\n", PageMarkReadError, "1|a|Y|\n"},
        {"a field too long", "1|" + std::string(300, 'x') + "|N|\n", PageMarkReadError, ""},
        {"empty", "", NoError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageMarkManager marks;
        EXPECT_EQ(marks.readText(c.text), c.result);
        EXPECT_EQ(marks.toText(), c.written);
    }
    // A mark is found by page and name together, the name without regard to case. "CHAPTER" on
    // page 4 therefore gives the first mark with its flag set, and not the one on page 5.
    PageMarkManager marks;
    marks.readText("4|Chapter|Y|\n4|Other|N|\n5|chapter|N|\n");
    ASSERT_NE(marks.FindPageMark(4, "CHAPTER"), nullptr);
    EXPECT_EQ(marks.FindPageMark(4, "CHAPTER")->flag, true);
    EXPECT_EQ(marks.FindPageMark(5, "Chapter")->page, 5u);
    EXPECT_EQ(marks.FindPageMark(6, "Chapter"), nullptr);
    // Serial numbers rise in the order the marks were read, also for two marks on the same page.
    EXPECT_LT(marks.marks()[0].serial, marks.marks()[1].serial);
    // An empty file name is reported as a read or write error.
    EXPECT_EQ(marks.Read(""), PageMarkReadError);
    EXPECT_EQ(marks.Write(""), PageMarkWriteError);
}

// The name comes from the file name, or from the title for a group, and only the last extension is
// replaced: "guide.v2.pdf" gives "guide.v2.crf". An empty result means that this kind of entry has
// no such file, which callers must check before they use the name.
TEST(AnnotationFileNames, FollowTheEntry)
{
    BookRecord book;
    book.fileName = "guide.v2.pdf";
    ProgramRecord program;
    program.fileName = "setup";
    GroupRecord group;
    group.title = "Tools";
    ExtractSingleRecord extract;
    extract.fileName = "x.txt";
    const std::string notes = "/n/";
    EXPECT_EQ(commentFileName(book, notes), "/n/guide.v2.crf");
    EXPECT_EQ(notesFileName(book, notes, "txt"), "/n/guide.v2.txt");
    EXPECT_EQ(pageMarkFileName(book, notes), "/n/guide.v2.pmk");
    EXPECT_EQ(commentFileName(program, notes), "/n/setup.crf");
    EXPECT_EQ(notesFileName(group, notes, "not"), "/n/Tools.not");
    EXPECT_EQ(commentFileName(group, notes), "");
    EXPECT_EQ(pageMarkFileName(program, notes), "");
    EXPECT_EQ(commentFileName(extract, notes), "");
    EXPECT_EQ(notesFileName(extract, notes, "txt"), "");

    // Names from a bookshelf keep the files in the notes directory.
    BookRecord climbing;
    climbing.fileName = "..\\..\\home\\evil.pdf";
    GroupRecord climbingGroup;
    climbingGroup.title = "../../tmp/x";
    BookRecord inFolder;
    // A backslash that does not belong to a climbing path stays as an ordinary character of the
    // name. The comment is then one file called "manuals\guide.crf" directly in the notes
    // directory, not a file in a subfolder.
    inFolder.fileName = "manuals\\guide.pdf";
    EXPECT_EQ(commentFileName(climbing, notes), "/n/evil.crf");
    EXPECT_EQ(pageMarkFileName(climbing, notes), "/n/evil.pmk");
    EXPECT_EQ(notesFileName(climbingGroup, notes, "txt"), "/n/x.txt");
    EXPECT_EQ(commentFileName(inFolder, notes), "/n/manuals\\guide.crf");
}

// A comment window that records what it was shown and answers as told.
class FakeCommentWindow final : public CommentWindow {
public:
    bool edit(CommentInfo& comment, const std::string& revision, const std::string& fileName) override
    {
        // The copy is taken before anything is changed, so tests see the comment as the command
        // handed it over, even when the window is cancelled.
        shown = comment;
        shownRevision = revision;
        shownFileName = fileName;
        ++calls;
        if (!ok)
            return false;
        // Only the second answer, its remark and the closing comment are changed. Whatever else
        // the written file holds must come from the command.
        comment.answers[1] = false;
        comment.remarks[1] = "unclear";
        comment.comment = "Needs an index";
        return true;
    }
    bool ok = true;
    int calls = 0;
    CommentInfo shown;
    std::string shownRevision, shownFileName;
};

class AnnotationCommandsTest : public ::testing::Test {
protected:
    // The context is declared after the objects passed to it, and the commands after the context,
    // so each is complete when the next one needs it.
    AnnotationCommandsTest() : context(ui, paths, library, vid, viewers, temporaryFiles, favorites)
    {
        // The base paths are set after the context was built. The tests find their files below
        // "local", so the context has to see later changes to paths.
        paths.setAppBasePath(dir / "app");
        paths.setLocalBasePath(dir / "local");
        book.fileName = "guide.pdf";
        book.title = "Guide";
        book.pubNumber = "DOC-1";
        book.revision = "C";
    }
    test::IsolatedDesktop desktop;
    test::TempDir dir;
    ScriptedUserInterface ui;
    InstallationPaths paths;
    BookshelfManager library;
    VidFile vid;
    ViewerManager viewers;
    TemporaryFiles temporaryFiles;
    FavoritesFileManager favorites;
    ViewingContext context;
    AnnotationCommands commands{context};
    BookRecord book;
    FakeCommentWindow window;
};

// With no file stored, title, document number, revision and file name come from the book and all
// answers start as yes. The file then differs from that in just the fake window's changes.
TEST_F(AnnotationCommandsTest, ANewCommentStartsFromTheEntry)
{
    EXPECT_EQ(commands.editComment(&book, window), 1);
    EXPECT_EQ(window.shown.title, "Guide");
    EXPECT_EQ(window.shown.documentNumber, "DOC-1");
    EXPECT_EQ(window.shown.answers, (std::array<bool, 6>{true, true, true, true, true, true}));
    EXPECT_EQ(readFile(dir / "local/notes/guide.crf"),
              "1\nGuide\nDOC-1\nC\nguide.pdf\nyes\t\nno\tunclear\nyes\t\nyes\t\nyes\t\nyes\t\nNeeds an index\n[End]\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AnnotationCommandsTest, AStoredCommentKeepsItsEntryValues)
{
    writeFile(dir / "local/notes/guide.crf", "1\nOld title\nDOC-0\nA\nguide.pdf\nno\tr\nno\t\nno\t\nno\t\nno\t\nno\t\nc\n[End]\n");
    EXPECT_EQ(commands.editComment(&book, window), 1);
    EXPECT_EQ(window.shown.title, "Old title");
    EXPECT_EQ(window.shownRevision, "C"); // the entry's current revision is shown
    // The revision stays "A" in the file although the window was given "C": the current revision
    // is passed along for display and does not replace the stored one.
    EXPECT_EQ(readFile(dir / "local/notes/guide.crf"),
              "1\nOld title\nDOC-0\nA\nguide.pdf\nno\tr\nno\tunclear\nno\t\nno\t\nno\t\nno\t\nNeeds an index\n[End]\n");
}

// A newer file leads to a message, and the window still opens with the values of the entry, as for
// a new comment. The file on disk is replaced only when the window is accepted.
TEST_F(AnnotationCommandsTest, ANewerCommentFileIsNotReadAndCancelWritesNothing)
{
    const std::string newer = "2\nFuture\n";
    writeFile(dir / "local/notes/guide.crf", newer);
    window.ok = false;
    // The result is 1 although the window was cancelled, so it does not tell whether anything was
    // saved.
    EXPECT_EQ(commands.editComment(&book, window), 1);
    EXPECT_EQ(ui.messages.at(0).text, "Unable to read file");
    EXPECT_EQ(window.shown.title, "Guide");
    EXPECT_EQ(window.shown.answers, (std::array<bool, 6>{true, true, true, true, true, true}));
    EXPECT_EQ(readFile(dir / "local/notes/guide.crf"), newer);

    window.ok = true;
    commands.editComment(&book, window);
    EXPECT_EQ(readFile(dir / "local/notes/guide.crf").substr(0, 8), "1\nGuide\n"); // a fresh version 1 file
}

// These entries give 0 before any window opens, which the call count shows. The extract has no
// notes either, since its notes file name is empty.
TEST_F(AnnotationCommandsTest, OnlyBooksAndProgramsHaveComments)
{
    GroupRecord group;
    ExtractSingleRecord extract;
    EXPECT_EQ(commands.editComment(&group, window), 0);
    EXPECT_EQ(commands.editComment(&extract, window), 0);
    EXPECT_EQ(commands.editComment(nullptr, window), 0);
    EXPECT_EQ(window.calls, 0);
    EXPECT_EQ(commands.viewNotes(&extract), 0);
}

TEST_F(AnnotationCommandsTest, NotesAreShownInTheirViewer)
{
    test::RecordingViewers recorder(dir / "viewers");
    GroupRecord group;
    group.title = "Tools";
    // The result is 1 even without a viewer: the command applied to this entry and has told the
    // user about the problem itself.
    EXPECT_EQ(commands.viewNotes(&group), 1); // no viewer for "txt"
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::NoViewer});
    EXPECT_EQ(ui.messages[0].text, "No viewer is available to show " + dir.path() + "/local/notes/Tools.txt.");
    EXPECT_EQ(ui.messages[0].style.icon, MessageIcon::Error);

    // The viewer is registered for "txt", the extension of the notes file, and the manager takes
    // ownership of it.
    viewers.add(std::make_unique<Viewer>("txt", recorder.program("editor")));
    EXPECT_EQ(commands.viewNotes(&book), 1); // a missing notes file is still handed over
    // Waits until the viewer has recorded its run before its arguments are compared.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "local/notes/guide.txt"});
}

TEST_F(AnnotationCommandsTest, ExportWritesTheCommentWhereTheUserChoosesAndRefusesWhatItCannotExport)
{
    const std::string stored = "1\nGuide\nDOC-1\nC\nguide.pdf\nyes\t\nno\tr\nyes\t\nyes\t\nyes\t\nyes\t\nc\n[End]\n";
    writeFile(dir / "local/notes/guide.crf", stored);
    const std::string target = dir / "local/notes/COMMENTS.TXT";

    // No answer is queued yet, so the window counts as cancelled: the result is 0, nothing is
    // written and no message appears.
    EXPECT_EQ(commands.fileExport(&book), 0); // the save-file window cancelled
    ASSERT_EQ(ui.saveFileRequests.size(), 1u);
    EXPECT_EQ(ui.saveFileRequests[0].proposedPath, target);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(ui.messages.empty());

    ui.saveFileAnswers = {target};
    EXPECT_EQ(commands.fileExport(&book), 1);
    EXPECT_EQ(readFile(target), stored);
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::CommentsExported});

    // A comment that cannot be read is not exported as if it were one; a group has none.
    writeFile(dir / "local/notes/guide.crf", "2\nFrom a newer program\n");
    GroupRecord group;
    ui.messages.clear();
    // An answer is queued, yet the number of requests stays at 2, from the cancelled and the
    // successful export. The refusal thus comes before the user is asked for a place, and the
    // earlier export remains untouched.
    ui.saveFileAnswers = {target};
    EXPECT_EQ(commands.fileExport(&book), 0);
    EXPECT_EQ(commands.fileExport(&group), 0);
    EXPECT_EQ(ui.messageIds(), (std::vector<TextId>{TextId::CommentsNotExported, TextId::CommentsNotExported}));
    EXPECT_EQ(ui.saveFileRequests.size(), 2u);
    EXPECT_EQ(readFile(target), stored);

    // A place that cannot be written says so.
    writeFile(dir / "local/notes/guide.crf", stored);
    ui.messages.clear();
    // The directory does not exist, so the comment is read and the place is chosen, but the
    // writing fails. This has its own message, different from that for a comment that cannot be
    // exported.
    ui.saveFileAnswers = {dir / "missing/dir/COMMENTS.TXT"};
    EXPECT_EQ(commands.fileExport(&book), 0);
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::CommentsNotWritten});
}

} // namespace
} // namespace libraxis
