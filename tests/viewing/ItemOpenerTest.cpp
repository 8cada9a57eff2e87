/*
 * Checks what happens when an entry of the library is opened: its file is found in a directory, an
 * archive or on a CD, and is then shown by a viewer, started as a program or extracted to a place
 * the user chooses. The fixture replaces the desktop, the home directory, the viewers and the user
 * interface, so a test can see which program started with which arguments and which messages
 * appeared. Viewers run apart from the test, so records are waited for before they are compared.
 * The result of openItem alone says little, as some failures return 1, so messages, files and
 * records are checked with it.
 */
#include "common/TextId.h"
#include "viewing/ItemOpener.h"

#include "library/BookshelfRecord.h"
#include "common/FileUtil.h"
#include "release/LcpFile.h"
#include "viewing/ViewingTestSupport.h"

#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// A library of one bookshelf (number 3) whose containers and entries each test
// adds, viewers that record their starts, and a desktop of its own.
class Opening : public ::testing::Test {
protected:
    // The recorder works in a directory below dir, and the context refers to most of the other
    // members, so dir must be declared before the first and the context after the rest.
    Opening()
        : recorder(dir / "viewers"), context(ui, paths, library, vid, viewers, temporaryFiles, favorites)
    {
        paths.setAppBasePath(dir / "app");
        paths.setLocalBasePath(dir / "local");
        paths.setCDRomDrive(dir / "cd");
        library.setMacroPaths(&paths.macroPaths());
        shelf = new BookshelfRecord;
        shelf->bookshelfNumber = 3;
        shelf->systemName = "Manuals";
        // Marked as loaded by hand, since this shelf has no data file to read.
        shelf->loaded = 1;
        library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
        // This path belongs to the class and not to one viewer, so it is set afresh for each test.
        InfHlpViewer::setBaseHelpPath("");
        // Viewers are chosen by extension, and the recorder's program names are what the tests
        // later find in the viewer field. The name "iview" for inf and "winhelp" for hlp matter in
        // the test of file types.
        viewers.add(std::make_unique<Viewer>("pdf", recorder.program("reader")));
        viewers.add(std::make_unique<Viewer>("txt", recorder.program("editor")));
        viewers.add(std::make_unique<Launcher>("exe"));
        viewers.add(std::make_unique<InfHlpViewer>("inf", recorder.program("iview")));
        viewers.add(std::make_unique<Viewer>("hlp", recorder.program("winhelp")));
        context.vidFileName = dir / "app/data/lxs.vid";
        context.registryKey = "Software\\Tests\\Libraxis";
        test::makeDirectories(home());
    }

    // Viewer threads may still use the temporary copies and the recorder's directory. They must
    // end before the copies are deleted and before the members are destroyed, which happens after
    // this body.
    ~Opening() override
    {
        EXPECT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
        temporaryFiles.deleteAll();
    }

    // Returns the index it was given, so that a call can be written directly as the container
    // argument of entry().
    int directory(int index, const std::string& path)
    {
        shelf->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(index, path)));
        return index;
    }
    // Builds a real archive from pairs of name and content. The members are first written below
    // packing/, because AddFile takes a path; they are found later by their bare names. The
    // archive is closed before the shelf learns of it, so that it is complete when an entry is
    // opened.
    int archive(int index, const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
    {
        LXSCompressedFile lcp;
        EXPECT_EQ(lcp.Create(path.c_str()), NoError);
        for (const auto& [name, content] : members) {
            writeFile(dir / ("packing/" + name), content);
            EXPECT_EQ(lcp.AddFile((dir / ("packing/" + name)).c_str(), 0), NoError);
        }
        lcp.Close();
        shelf->addContainer(std::unique_ptr<FileContainerRecord>(new ArchiveRecord(index, path)));
        return index;
    }
    // The record type cannot be deduced and is named by the caller. The shelf takes ownership and
    // the returned pointer is for adjusting fields before opening. Entries in an archive pass 1
    // for compressed.
    template <typename Record>
    Record* entry(int number, const std::string& fileName, int container, int compressed = 0)
    {
        auto* record = new Record(shelf);
        record->entryNumber = number;
        record->fileName = fileName;
        record->title = "Title " + fileName;
        record->containerIndex = container;
        record->compressed = compressed;
        shelf->addRecord(std::unique_ptr<DBRecord>(record));
        return record;
    }
    std::vector<TextId> messageIds() const { return ui.script.messageIds(); }
    std::string temp() const { return desktop.temporaryDirectory() + "/"; }
    std::string home() const { return dir / "home"; }
    static std::string lastLocationKey() { return "Software\\Tests\\Libraxis\\Extraction"; }

    // Declared first, so the isolated desktop is in place before the other members are built and
    // is taken down after them. homeVariable needs dir and therefore follows it.
    test::IsolatedDesktop desktop;
    test::TempDir dir;
    test::ScopedEnv homeVariable{"HOME", dir / "home"};
    test::RecordingViewers recorder;
    test::HookedUserInterface ui;
    InstallationPaths paths;
    BookshelfManager library;
    VidFile vid;
    ViewerManager viewers;
    TemporaryFiles temporaryFiles;
    FavoritesFileManager favorites;
    ViewingContext context;
    ItemOpener opener{context};
    BookshelfRecord* shelf = nullptr;
};

TEST_F(Opening, ABookInADirectoryOpensWithoutAMessage)
{
    // The file on disk is Guide.pdf and the entry says GUIDE.pdf. The search ignores case, and the
    // viewer receives the spelling found on disk.
    writeFile(dir / "books/Guide.pdf", "pdf");
    auto* book = entry<BookRecord>(1, "GUIDE.pdf", directory(0, dir / "books/"));
    EXPECT_EQ(opener.openItem(book), 1);
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].viewer, "reader");
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "books/Guide.pdf"});
    EXPECT_TRUE(ui.script.messages.empty());
}

TEST_F(Opening, NothingOpensWithoutAFileAViewerOrAContainer)
{
    writeFile(dir / "books/notes.zzz", "?");
    const int books = directory(0, dir / "books/");
    auto* missing = entry<BookRecord>(1, "missing.pdf", books);
    missing->cdromLabel = "DOCS1"; // a label does not matter on a hard disk
    auto* noViewer = entry<BookRecord>(2, "notes.zzz", books);
    // No container 77 exists on the shelf. This case, the group and the null pointers return 0
    // without a word, which is why just two messages are expected below.
    auto* noContainer = entry<BookRecord>(3, "x.pdf", 77);
    auto* group = new GroupRecord(shelf);
    shelf->addRecord(std::unique_ptr<DBRecord>(group));

    EXPECT_EQ(opener.openItem(missing), 0);
    EXPECT_EQ(ui.script.messages.back().text, "The file " + dir.path() + "/books/missing.pdf was not found.");
    EXPECT_EQ(opener.openItem(noViewer), 0);
    EXPECT_EQ(ui.script.messages.back().text, "No viewer is available to show " + dir.path() + "/books/notes.zzz.");
    EXPECT_EQ(opener.openItem(noContainer), 0);
    EXPECT_EQ(opener.openItem(group), 0);
    EXPECT_EQ(opener.openItem(nullptr), 0);
    EXPECT_EQ(opener.openItemCmd(nullptr), 0);
    EXPECT_EQ(messageIds(), (std::vector<TextId>{TextId::FileNotFound, TextId::NoViewer}));
    EXPECT_EQ(ui.script.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_TRUE(recorder.records().empty());
}

TEST_F(Opening, ABookInAnArchiveIsExtractedOnceAndShownInAViewerThread)
{
    auto* book = entry<BookRecord>(1, "packed.pdf", archive(5, dir / "pack.lcp", {{"packed.pdf", "content"}}), 1);
    EXPECT_EQ(opener.openItem(book), 1);
    // The first viewer has to be finished with the copy before the test overwrites it.
    ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    const std::string copy = temp() + "packed.pdf";
    EXPECT_EQ(readFile(copy), "content");
    writeFile(copy, "reused"); // a second extraction would undo this
    EXPECT_EQ(opener.openItem(book), 1);
    const auto records = recorder.waitFor(2);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records)
        EXPECT_EQ(record.arguments, std::vector<std::string>{copy});
    EXPECT_EQ(readFile(copy), "reused");
    // Two openings, but the copy is noted once.
    EXPECT_EQ(temporaryFiles.extractedCopies(), std::vector<std::string>{copy});
    EXPECT_TRUE(ui.script.messages.empty());
}

TEST_F(Opening, AnArchiveErrorIsShownAndTheViewerStillStarts)
{
    // The archive lacks the member, so extraction fails. Opening goes on and returns 1 all the
    // same, and the message is the only sign of the error.
    auto* book = entry<BookRecord>(1, "absent.pdf", archive(5, dir / "pack.lcp", {{"other.pdf", "x"}}), 1);
    EXPECT_EQ(opener.openItem(book), 1);
    EXPECT_EQ(messageIds(), std::vector<TextId>{ErrorTextId(LcpNotFoundError)});
}

TEST_F(Opening, AStoredNameLeadingOutOfTheTemporaryDirectoryIsRefused)
{
    writeFile(dir / "outside.pdf", "not from the archive");
    // The stored name climbs out through a part of two dots. Unlike a missing member, this ends
    // the opening with 0, and no copy is noted for later deletion.
    auto* book = entry<BookRecord>(1, "..\\outside.pdf", archive(5, dir / "pack.lcp", {{"x.pdf", "x"}}), 1);
    EXPECT_EQ(opener.openItem(book), 0);
    EXPECT_EQ(messageIds(), std::vector<TextId>{ErrorTextId(LcpCreateError)});
    EXPECT_TRUE(temporaryFiles.extractedCopies().empty());
}

TEST_F(Opening, ALinkedBookFindsItsLinkInTheSearchPath)
{
    writeFile(dir / "books/main.inf", "inf");
    // The path found for the book runs through app/.. and the file system can follow that only if
    // app exists.
    test::makeDirectories(dir / "app");
    // The macro $+HOME. gives the application's base directory, and backslashes become slashes.
    // The directory is thus app/../books/, which is not shortened.
    auto* book = entry<BookRecord>(1, "main.inf", directory(0, "$+HOME.\\..\\books\\"));
    test::makeDirectories(dir / "app/more");
    entry<BookRecord>(2, "other.inf", directory(1, "$+HOME.\\more\\"));
    // The link leads to entry 2. Its directory is appended to the viewer's search path after a
    // semicolon; other.inf itself is never created, as the directory is all that is needed here.
    book->isLink = 1;
    book->linkNumber = 2;
    EXPECT_EQ(opener.openItem(book), 1);
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].viewer, "iview");
    EXPECT_EQ(records[0].bookshelf, dir / "app/../books/main.inf;" + dir / "app/more/");
}

TEST_F(Opening, TheFileTypeDecidesWhichViewerShowsAHlpFile)
{
    writeFile(dir / "books/ipf.hlp", "ipf");
    writeFile(dir / "books/win.hlp", "win");
    const int books = directory(0, dir / "books/");
    auto* ipf = entry<BookRecord>(1, "ipf.hlp", books);
    // Both files end in .hlp, for which winhelp is registered. The type hlp sends this one to the
    // viewer of inf files instead, while the type win below stays with winhelp.
    ipf->fileType = FileType::hlp;
    auto* win = entry<BookRecord>(2, "win.hlp", books);
    win->fileType = FileType::win;
    EXPECT_EQ(opener.openItem(ipf), 1);
    EXPECT_EQ(opener.openItem(win), 1);
    // The two viewers run side by side and may record in either order, so the results are looked
    // up by file.
    std::map<std::string, std::string> viewerOf;
    for (const auto& record : recorder.waitFor(2))
        viewerOf[record.arguments.at(0)] = record.viewer;
    EXPECT_EQ(viewerOf[dir / "books/ipf.hlp"], "iview");
    EXPECT_EQ(viewerOf[dir / "books/win.hlp"], "winhelp");
}

TEST_F(Opening, ProgramsStartWithTheirParameters)
{
    test::RecordingViewers programs(dir / "programs");
    const std::string setup = programs.program("setup.exe");
    const std::string bare = programs.program("tool");
    const int directoryIndex = directory(0, dir / "programs/");
    auto* withParameters = entry<ProgramRecord>(1, "setup.exe", directoryIndex);
    // At most five parameters reach the program: f and g are dropped. A double blank does not
    // produce an empty argument.
    withParameters->parameters = "a b  c d e  f g";
    auto* withoutExtension = entry<ProgramRecord>(2, "tool", directoryIndex);
    withoutExtension->parameters = "-x";
    EXPECT_EQ(opener.openItem(withParameters), 1);
    EXPECT_EQ(opener.openItem(withoutExtension), 1);
    const auto records = programs.waitFor(2);
    ASSERT_EQ(records.size(), 2u);
    // The programs may record in either order, so each record is recognised by its name.
    for (const auto& record : records) {
        if (record.viewer == "setup.exe")
            EXPECT_EQ(record.arguments, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        else
            EXPECT_EQ(record.arguments, std::vector<std::string>{"-x"});
    }
}

TEST_F(Opening, AProgramRunsItselfThroughItsInterpreterOrGoesToAViewer)
{
    test::RecordingViewers programs(dir / "programs");
    const int directoryIndex = directory(0, dir / "programs/");
    // Executable, whatever its extension: started itself.
    programs.program("hello.sh");
    auto* executable = entry<ProgramRecord>(1, "hello.sh", directoryIndex);
    executable->parameters = "-v";
    // Not executable, but its first line names an interpreter: run through it.
    programs.program("setup.sh");
    ::chmod((dir / "programs/setup.sh").c_str(), 0644);
    // With mode 0644 the file cannot be started directly, so the interpreter in its first line
    // gets the script and its parameter.
    auto* script = entry<ProgramRecord>(2, "setup.sh", directoryIndex);
    script->parameters = "--quiet";
    // Neither: the viewer of its extension shows it.
    writeFile(dir / "programs/readme.txt", "read me");
    auto* document = entry<ProgramRecord>(3, "readme.txt", directoryIndex);

    for (DBRecord* program : std::initializer_list<DBRecord*>{executable, script, document})
        EXPECT_EQ(opener.openItem(program), 1) << program->fileName;
    // Two recorders are in use: this one sees the two programs that ran, and the fixture's
    // recorder sees only the text file shown by the editor.
    const auto ran = programs.waitFor(2);
    ASSERT_EQ(ran.size(), 2u);
    for (const auto& record : ran)
        EXPECT_EQ(record.arguments, std::vector<std::string>{record.viewer == "hello.sh" ? "-v" : "--quiet"})
            << record.viewer;
    const auto shown = recorder.waitFor(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].viewer, "editor");
    EXPECT_EQ(shown[0].arguments, std::vector<std::string>{dir / "programs/readme.txt"});
    EXPECT_TRUE(ui.script.messages.empty());
}

TEST_F(Opening, AScriptInterpreterIsTakenOnlyFromAValidFirstLine)
{
    // What follows the interpreter is kept as an argument, so the second case gives /bin/sh and
    // -e, with the blanks and the carriage return removed. The path must be absolute and must
    // exist, and the line must be ended by a line break.
    const struct {
        const char* text;
        std::optional<std::vector<std::string>> interpreter;
    } cases[] = {
        {"#!/bin/sh\necho\n", std::vector<std::string>{"/bin/sh"}},
        {"#! /bin/sh  -e  \r\necho\n", std::vector<std::string>{"/bin/sh", "-e"}},
        {"#!sh\n", std::nullopt},                  // not an absolute path
        {"#!/nonexistent/interpreter\n", std::nullopt},
        {"#!/bin/sh", std::nullopt},                // no line end
        {"echo hello\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir / "script", c.text);
        EXPECT_EQ(ScriptLauncher::interpreterOf(dir / "script"), c.interpreter);
    }
    // A file that cannot be opened gives the same answer as one without an interpreter line.
    EXPECT_EQ(ScriptLauncher::interpreterOf(dir / "absent"), std::nullopt);
}

TEST_F(Opening, AViewerThatCannotShowTheFileIsReported)
{
    writeFile(dir / "books/Guide.pdf", "pdf");
    auto* book = entry<BookRecord>(1, "Guide.pdf", directory(0, dir / "books/"));
    const std::string file = dir / "books/Guide.pdf";
    const std::string reader = dir / "viewers/reader";
    // Takes over the starting of programs: result is what a start returns, and earlyExit is the
    // status of a program that ended at once. No real viewer runs here, so the messages can be
    // checked to the letter.
    test::FakeLauncher launcher;

    launcher.earlyExit = 4; // xdg-open finding no application ends at once with status 4
    EXPECT_EQ(opener.openItem(book), 0);
    ASSERT_EQ(messageIds(), std::vector<TextId>{TextId::ViewerEnded});
    EXPECT_EQ(ui.script.messages.back().text,
              file + " could not be shown: the command " + reader + " " + file
                  + " ended at once with status 4. Most likely no application is set up for this kind of file; "
                    "choose one as the desktop's default (for example with xdg-mime default), then open the entry "
                    "again.");

    // The early end is cleared first, so that the failed start is tested alone.
    launcher.earlyExit.reset();
    launcher.result = -1; // not started at all
    EXPECT_EQ(opener.openItem(book), 0);
    EXPECT_EQ(messageIds(), (std::vector<TextId>{TextId::ViewerEnded, TextId::ViewerNotStarted}));
    EXPECT_THAT(ui.script.messages.back().text, ::testing::StartsWith(file + " could not be shown: the program "
                                                                       + reader + " " + file + " could not be started"));

    // A program that cannot be started is told the same way, not as a missing viewer.
    auto* program = entry<ProgramRecord>(2, "Guide.pdf", 0);
    ::chmod(file.c_str(), 0755);
    // The same file is now executable and opened as a program, so the failure comes from starting
    // it and not from looking for a viewer.
    EXPECT_EQ(opener.openItem(program), 0);
    EXPECT_EQ(messageIds().back(), TextId::ViewerNotStarted);

    launcher.result = 4242;
    // An early end with status 0 is a success: the result is 1, the number of messages stays at
    // three and no failure is left waiting in the viewers.
    launcher.earlyExit = 0; // ended well at once: a viewer handing the file to a running one
    EXPECT_EQ(opener.openItem(book), 1);
    EXPECT_EQ(messageIds().size(), 3u);
    EXPECT_TRUE(viewers.takeFailures().empty());
}

TEST_F(Opening, AProgramMissingFromItsDirectoryStartsFromTheProgramDirectory)
{
    // The entry's own directory, elsewhere, does not hold the program. It is then looked for in
    // bin below the application's base directory.
    test::RecordingViewers programs(dir / "app/bin");
    programs.program("helper.exe");
    auto* program = entry<ProgramRecord>(1, "helper.exe", directory(0, dir / "elsewhere/"));
    EXPECT_EQ(opener.openItem(program), 1);
    EXPECT_EQ(programs.waitFor(1).size(), 1u);
    EXPECT_TRUE(ui.script.messages.empty());
}

// The CD drive is a directory standing for it, with a label the test changes.
class OpeningFromCd : public Opening {
protected:
    OpeningFromCd() { test::makeDirectories(dir / "cd"); }
    // Sets the label of the inserted CD. A label already set is dropped first, because emplace
    // destroys the old value before it builds the new one.
    void insert(const std::string& label) { volumeLabel.emplace("LIBRAXIS_CDROM_LABEL", label); }

    test::ScopedEnv cdrom{"LIBRAXIS_CDROM", dir / "cd"};
    // Empty until a test inserts a CD; resetting it takes the label away again.
    std::optional<test::ScopedEnv> volumeLabel;
};

TEST_F(OpeningFromCd, TheRightCdIsAskedForUntilItIsInserted)
{
    insert("OTHER");
    // The macro $+CD. leads to the directory that plays the drive. The book does not exist there
    // yet; it is written by the hook below.
    auto* book = entry<BookRecord>(1, "guide.pdf", directory(0, "$+CD.\\books\\"));
    book->cdromLabel = "DOCS2:DOCS1"; // either volume will do
    ui.script.messageAnswers = {MessageResult::Ok};
    // The hook runs while the message is shown, before the answer OK takes effect. The label is
    // then checked again and "docs1" matches DOCS1 regardless of case, so the prompt appears only
    // once. The prompt names just the first of the two labels.
    ui.onMessage = [&](const MessageRequest& request) {
        if (request.textId == TextId::InsertCd) { // the user inserts the CD, then answers OK
            volumeLabel.reset();
            insert("docs1");
            writeFile(dir / "cd/books/guide.pdf", "cd");
        }
    };
    EXPECT_EQ(opener.openItem(book), 1);
    EXPECT_EQ(messageIds(), std::vector<TextId>{TextId::InsertCd});
    EXPECT_EQ(ui.script.messages[0].text, "Please insert the CD labelled DOCS2 into drive " + dir.path()
                                              + "/cd and choose OK, or choose Cancel to stop.");
    EXPECT_EQ(ui.script.messages[0].style.buttons, MessageButtons::OkCancel);
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "cd/books/guide.pdf"});
}

TEST_F(OpeningFromCd, AWrongCdOrAMissingFileEndsTheOpening)
{
    struct Case {
        const char* volume;
        std::vector<TextId> messages;
    };
    // Both rounds return 1 although nothing is shown, whereas a file missing from a hard disk
    // returns 0. The messages tell the two cases apart, and no file is reported missing while the
    // wrong CD is in the drive.
    const Case cases[] = {
        {"WRONG", {TextId::InsertCd}},   // the prompt is cancelled (the safe default)
        {"DOCS1", {TextId::FileNotFound}},   // the right CD without the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        insert(c.volume);
        ui.script.messages.clear();
        auto* book = entry<BookRecord>(1, "missing.pdf", directory(0, "$+CD.\\books\\"));
        book->cdromLabel = "DOCS1";
        EXPECT_EQ(opener.openItem(book), 1);
        EXPECT_EQ(messageIds(), c.messages);
        volumeLabel.reset();
    }
    EXPECT_TRUE(recorder.records().empty());
}

TEST_F(OpeningFromCd, ACdMacroIsResolvedThroughTheIdentityFile)
{
    insert("REL2CD");
    writeFile(dir / "cd/guide.pdf", "cd");
    // No identity file, then one without the macro, then one with it.
    EXPECT_EQ(opener.LoadProperCD(dir / "cd/guide.pdf", "$+R2X."), 0);
    EXPECT_EQ(ui.script.messages.back().text, "The file " + context.vidFileName + " was not found.");
    // This identity file knows the macro $+R1X. only, so looking up $+R2X. ends with the message
    // about an unknown CD.
    VidFile written;
    written.addDistribution("R2X0100", "", "today", "$+R1X.", "OLDCD", "", "", "ok");
    test::makeDirectories(dir / "app/data");
    ASSERT_EQ(written.write(context.vidFileName), NoError);
    EXPECT_EQ(opener.LoadProperCD(dir / "cd/guide.pdf", "$+R2X."), 0);
    EXPECT_EQ(ui.script.messages.back().textId, TextId::UnknownCd);

    VidFile withMacro;
    withMacro.addDistribution("R2X0100", "", "today", "$+R2X.", "REL2CD", "", "", "ok");
    // The first context has already gone through the file without the macro. A new context with an
    // unread VidFile makes sure that the file just written is the one consulted; there the macro
    // leads to REL2CD, the label of the inserted CD.
    VidFile fresh;
    ASSERT_EQ(withMacro.write(context.vidFileName), NoError);
    ViewingContext other(ui, paths, library, fresh, viewers, temporaryFiles, favorites);
    other.vidFileName = context.vidFileName;
    ItemOpener second(other);
    EXPECT_EQ(second.LoadProperCD(dir / "cd/guide.pdf", "$+R2X."), 1);
}

TEST_F(Opening, ExtractSingleCopiesToTheChosenLocationSaysWhereAndShowsTheCopy)
{
    auto* single = entry<ExtractSingleRecord>(1, "tool.txt", archive(5, dir / "pack.lcp", {{"tool.txt", "T"}}), 1);
    single->targetName = "tools\\copied.txt";
    // The first opening gets a location and the second is cancelled.
    ui.script.locationAnswers = {dir / "dest", std::nullopt};
    // Starts at -1, so that a hook which never ran is not mistaken for a count of 0. The value is
    // taken at the moment the message appears, when no viewer may be running yet.
    int viewersWhenTold = -1;
    ui.onMessage = [&](const MessageRequest&) { viewersWhenTold = ThreadedViewer::GetViewerCount(); };
    EXPECT_EQ(opener.openItem(single), 1);
    EXPECT_EQ(viewersWhenTold, 0) << "the copy is shown after the user was told where the file went";
    ASSERT_FALSE(ui.script.locations.empty());
    EXPECT_TRUE(ui.script.lines.empty()); // the location window, not a bare line entry
    EXPECT_EQ(ui.script.locations[0].title, "File Extraction Location");
    EXPECT_EQ(ui.script.locations[0].prompt, "Location unless modified by user");
    EXPECT_EQ(ui.script.locations[0].entry, home()); // no documents folder: the home directory
    // The backslash in the target name became a directory, which was created along with dest.
    EXPECT_EQ(readFile(dir / "dest/tools/copied.txt"), "T");
    ASSERT_EQ(messageIds(), std::vector<TextId>{TextId::FileExtracted});
    EXPECT_EQ(ui.script.messages[0].text, "tool.txt was extracted to " + dir.path() + "/dest/tools/copied.txt.");
    EXPECT_EQ(ui.script.messages[0].style.icon, MessageIcon::Information);

    // Removed so that the cancelled opening can be seen to copy nothing.
    std::remove((dir / "dest/tools/copied.txt").c_str());
    EXPECT_EQ(opener.openItem(single), 1); // cancelled: nothing copied or said, the copy is still shown
    EXPECT_EQ(ui.script.locations.at(1).entry, dir / "dest"); // the last location used
    EXPECT_FALSE(exists(dir / "dest/tools/copied.txt"));
    const auto records = recorder.waitFor(2);
    ASSERT_EQ(records.size(), 2u);
    // The viewer shows the temporary copy, not the one at the chosen location; that is why it also
    // works after a cancel.
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{temp() + "tool.txt"});
    EXPECT_EQ(messageIds().size(), 1u);
}

TEST_F(Opening, TheLocationStartsFromTheLastOneUsedOrTheDocumentsFolder)
{
    struct Case {
        const char* name;
        bool documentsFolder;               // the home directory has one
        std::optional<std::string> kept;    // the last location, as the registry keeps it
        std::string expected;
    };
    const std::string documents = home() + "/Documents";
    // The kept location comes first, but only while it still exists. Next comes the Documents
    // folder and last the home directory. With "gone" kept and Documents present, the prompt
    // therefore starts at Documents.
    const Case cases[] = {
        {"first extraction, no documents folder", false, std::nullopt, home()},
        {"first extraction", true, std::nullopt, documents},
        {"the last location", true, dir / "last", dir / "last"},
        {"the last location is gone", true, dir / "gone", documents},
    };
    test::makeDirectories(dir / "last");
    auto* single = entry<ExtractSingleRecord>(1, "tool.txt", archive(5, dir / "pack.lcp", {{"tool.txt", "T"}}), 1);
    single->targetName = "copied.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one home directory and one registry, so the folder and the kept value
        // are set or removed anew each time.
        std::filesystem::remove_all(documents);
        if (c.documentsFolder)
            test::makeDirectories(documents);
        platform::RegistryStore& store = platform::defaultRegistryStore();
        if (c.kept)
            store.setString(platform::RegistryRoot::CurrentUser, lastLocationKey(), "Last Location", *c.kept);
        else
            store.deleteValue(platform::RegistryRoot::CurrentUser, lastLocationKey(), "Last Location");
        ui.script.locations.clear();
        // No answer is scripted in these rounds, which counts as a cancel, so the prompt can be
        // read without a copy being made.
        EXPECT_EQ(opener.openItem(single), 1); // cancelled
        ASSERT_EQ(ui.script.locations.size(), 1u);
        EXPECT_EQ(ui.script.locations[0].entry, c.expected);
    }

    // A location used is kept for the user, without its final separator.
    ui.script.locationAnswers = {dir / "work/./out/"};
    // The location work/./out/ is tidied before it is kept: the single dot and the final separator
    // go, leaving work/out.
    EXPECT_EQ(opener.openItem(single), 1);
    EXPECT_EQ(readFile(dir / "work/out/copied.txt"), "T");
    std::string kept;
    EXPECT_TRUE(platform::defaultRegistryStore().getString(platform::RegistryRoot::CurrentUser, lastLocationKey(),
                                                           "Last Location", kept));
    EXPECT_EQ(kept, dir / "work/out");
    // Nothing is kept in the machine's part of the registry.
    EXPECT_FALSE(platform::defaultRegistryStore().getString(platform::RegistryRoot::LocalMachine, lastLocationKey(),
                                                            "Last Location", kept));
}

TEST_F(Opening, ExtractSingleReportsACopyThatFailsOrLeavesTheLocation)
{
    auto* single = entry<ExtractSingleRecord>(1, "tool.txt", archive(5, dir / "pack.lcp", {{"tool.txt", "T"}}), 1);
    single->targetName = "copied.txt";
    ui.script.locationAnswers = {dir / "dest"};
    {
        // Copying fails while this object lives. The viewer thread is waited for inside the block,
        // so that it has ended before the file system works normally again.
        test::FaultyFileSystem faulty;
        faulty.copyError = 28;
        EXPECT_EQ(opener.openItem(single), 1);
        ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    }
    EXPECT_EQ(messageIds(), std::vector<TextId>{TextId::FileNotCopied});
    EXPECT_EQ(ui.script.messages[0].text,
              "The file " + temp() + "tool.txt could not be copied to " + dir.path() + "/dest/copied.txt.");
    EXPECT_EQ(ui.script.messages[0].style.icon, MessageIcon::Error);

    // This target would land beside dest and not below it. It is refused with a message of its
    // own, and the opening still returns 1.
    single->targetName = "..\\outside.txt";
    ui.script.locationAnswers = {dir / "dest"};
    EXPECT_EQ(opener.openItem(single), 1);
    EXPECT_EQ(messageIds(), (std::vector<TextId>{TextId::FileNotCopied, TextId::ExtractDestinationOutside})); // and no word of an extraction
    EXPECT_FALSE(exists(dir / "outside.txt"));
    EXPECT_EQ(recorder.waitFor(2).size(), 2u); // the copy is shown both times
    // A location where nothing went is not kept.
    ui.script.locationAnswers = {std::nullopt};
    EXPECT_EQ(opener.openItem(single), 1);
    // Neither attempt put a file in dest, so the prompt still starts at the home directory.
    EXPECT_EQ(ui.script.locations.back().entry, home());
}

TEST_F(Opening, ExtractGroupExtractsTheListBelowTheLocationAndSaysWhere)
{
    // Each line tests one path through the extraction: a.txt is copied into a new directory, the
    // blank line is skipped, b.txt meets an existing file, two destinations lead outside the
    // location, and missing.txt is not in the archive. A bad line does not stop the ones after it.
    const std::string list = "Libraxis_Extract_List 1\r\n"
                             "a.txt|sub\\a.txt|\n"
                             "\n"
                             "b.txt|b.txt\n"
                             "b.txt|..\\escaped.txt|\n"
                             "b.txt|/abs.txt|\n"
                             "missing.txt|m.txt|\n";
    auto* group = entry<ExtractGroupRecord>(
        1, "list.txt",
        archive(5, dir / "pack.lcp", {{"list.txt", list}, {"a.txt", "A"}, {"b.txt", "B"}}), 1);
    writeFile(dir / "out/b.txt", "kept");
    ui.script.locationAnswers = {dir / "out"};
    EXPECT_EQ(opener.openItem(group), 1);
    EXPECT_EQ(ui.script.locations.at(0).title, "Group Extraction Location");
    EXPECT_EQ(ui.script.locations.at(0).entry, home());
    EXPECT_EQ(readFile(dir / "out/sub/a.txt"), "A");
    EXPECT_EQ(readFile(dir / "out/b.txt"), "kept"); // an existing target is left alone
    EXPECT_FALSE(exists(dir / "escaped.txt"));
    // The messages follow the order of the list, with the summary last. The summary counts just
    // the files now in place: sub/a.txt as extracted and b.txt as already there.
    EXPECT_EQ(messageIds(), (std::vector<TextId>{TextId::ExtractDestinationOutside, TextId::ExtractDestinationOutside, ErrorTextId(LcpNotFoundError), TextId::ExtractListDone}));
    EXPECT_EQ(ui.script.messages.back().text, "The files of the extract list are in " + dir.path()
                                                  + "/out: 1 extracted now, 1 already there and left as they were.");
    ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    EXPECT_TRUE(recorder.records().empty()); // the raw list is not shown

    ui.script.locationAnswers = {std::nullopt};
    EXPECT_EQ(opener.openItem(group), 1);
    // The location is kept although some lines of the list failed, because at least one file went
    // there.
    EXPECT_EQ(ui.script.locations.at(1).entry, dir / "out"); // the last location used
}

TEST_F(Opening, ExtractGroupRefusesABadListAndShowsNoList)
{
    struct Case {
        std::string list;
        std::optional<std::string> location;
        int result;
        std::vector<TextId> messages;
    };
    std::string tooMany = "Libraxis_Extract_List 1\n";
    // The loop runs from 0 to 2000 and so adds 2001 entries, one more than a list may have.
    for (int i = 0; i <= 2000; ++i)
        tooMany += "a.txt|n" + std::to_string(i) + "\n";
    // A list that is refused gives 0. An empty list and a cancelled prompt give 1, since neither
    // is an error.
    const Case cases[] = {
        {"Libraxis_Extract_List 1", dir / "out", 0, {TextId::None}},         // no line break after the signature
        {"Libraxis_Extract_List 2\na.txt|a.txt\n", dir / "out", 0, {TextId::None}},
        {tooMany, dir / "out", 0, {TextId::None}},
        {"", dir / "out", 1, {TextId::ExtractListEmpty}},                             // an empty list extracts nothing
        {"Libraxis_Extract_List 1\na.txt|a.txt\n", std::nullopt, 1, {}}, // cancelled
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        // Copies of the round before are removed, and each round has its own list name and
        // archive, so a list extracted earlier cannot be taken for the present one.
        temporaryFiles.deleteAll();
        ui.script.messages.clear();
        const std::string name = "list" + std::to_string(number) + ".txt";
        auto* group = entry<ExtractGroupRecord>(
            number, name,
            archive(number, dir / ("pack" + std::to_string(number) + ".lcp"), {{name, c.list}, {"a.txt", "A"}}), 1);
        ++number;
        ui.script.locationAnswers = {c.location};
        EXPECT_EQ(opener.openItem(group), c.result);
        ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
        EXPECT_EQ(messageIds(), c.messages);
        // The refusals share a message without a numbered text, so its wording is checked instead.
        if (c.messages == std::vector<TextId>{TextId::None}) {
            EXPECT_EQ(ui.script.messages[0].text, "Incorrect Extract List");
        }
        if (c.messages == std::vector<TextId>{TextId::ExtractListEmpty}) {
            EXPECT_EQ(ui.script.messages[0].text,
                      "The extract list names no files, so nothing was extracted to " + dir.path() + "/out.");
        }
        // Holds in each round: a refused list must not be carried out in part, not even the first
        // of its 2001 entries.
        EXPECT_FALSE(exists(dir / "out/a.txt"));
    }
    EXPECT_TRUE(recorder.records().empty());
}

TEST_F(Opening, AFavoriteOpensItsBook)
{
    writeFile(dir / "books/guide.pdf", "pdf");
    entry<BookRecord>(17, "guide.pdf", directory(0, dir / "books/"));
    // A favorite holds only numbers and names; the book is found by shelf 3 and entry 17. An
    // unknown shelf, an unknown entry and a null pointer each give 0.
    FavoriteBookRecord favorite{3, 17, 0, "Guide", "Manuals", "Guide"};
    FavoriteBookRecord noShelf{9, 17, 0, "x", "", ""};
    FavoriteBookRecord noEntry{3, 99, 0, "x", "", ""};
    EXPECT_EQ(opener.OpenItem(&noShelf), 0);
    EXPECT_EQ(opener.OpenItem(&noEntry), 0);
    EXPECT_EQ(opener.OpenItem(nullptr), 0);
    EXPECT_EQ(opener.OpenItem(&favorite), 1);
    EXPECT_EQ(recorder.waitFor(1).size(), 1u);
}

TEST_F(Opening, PlugInFilesAreWrittenForPdfBooksInTheHigherModes)
{
    writeFile(dir / "books/guide.pdf", "pdf");
    auto* book = entry<BookRecord>(17, "guide.pdf", directory(0, dir / "books/"));
    EXPECT_EQ(opener.openItem(book), 1); // mode user: none
    EXPECT_TRUE(temporaryFiles.plugInFiles().empty());

    // The opener works on this same context, so the new mode applies from the next opening without
    // building another opener.
    context.mode = Mode::service;
    FavoriteBookRecord favorite{3, 17, 4, "Guide", "Manuals", "Guide"};
    EXPECT_EQ(opener.OpenItem(&favorite), 1);
    // The .sid file names the shelf and entry by number, then the shelf's name and the book's
    // file. The .pg file holds the page as stored, 4, and not the 5 shown to the user.
    EXPECT_EQ(readFile(temp() + "guide.sid"), "3\t17\nManuals\nguide.pdf\n");
    EXPECT_EQ(readFile(temp() + "guide.pg"), "4\n");
    EXPECT_EQ(temporaryFiles.plugInFiles(), (std::vector<std::string>{temp() + "guide.pg", temp() + "guide.sid"}));
    // Both openings started a viewer; waiting for their two records keeps them from writing into a
    // directory that is being removed.
    recorder.waitFor(2);
}

} // namespace
} // namespace libraxis
