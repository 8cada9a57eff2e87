/*
 * Checks how a file name is turned into a started viewer: the extension selects a registered
 * viewer or one found through the desktop's associations, and the resulting program, arguments and
 * environment are compared. Early tests put a FakeLauncher in place and inspect its recorded
 * requests, while later ones run recording programs and wait for their records. Configuration
 * parsing and the registration order of loadViewers are checked in between. InfHlpViewer's base
 * help path and ThreadedViewer's count are shared by the whole process, so tests that depend on
 * them set the path first or check that the count is zero.
 */
#include "viewing/ViewerConfiguration.h"
#include "viewing/ViewerManager.h"

#include "viewing/ViewingTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace libraxis {
namespace {

using test::FakeLauncher;
using test::IsolatedDesktop;

// The reference points into launcher.requests, so use it before the next launch or clear().
const platform::ProcessRequest& lastRequest(FakeLauncher& launcher)
{
    EXPECT_FALSE(launcher.requests.empty());
    return launcher.requests.back();
}

TEST(ViewerManager, ChoosesTheViewerByTheFilesExtension)
{
    IsolatedDesktop desktop;
    // Only .txt and .ps are known to the desktop; the other extensions must come from the viewers
    // added below. That separates the two sources: "/docs/readme.txt" can succeed only through the
    // shell.
    desktop.associate(".txt", "/opt/editor");
    desktop.associate(".ps", "/opt/ps-viewer");
    FakeLauncher launcher;
    ViewerManager viewers;
    viewers.add(std::make_unique<Viewer>("log", "/opt/log-viewer"));
    viewers.add(std::make_unique<Viewer>("htm", "/opt/browser"));
    viewers.add(std::make_unique<Viewer>("pdf", "/opt/reader"));
    viewers.add(std::make_unique<Viewer>("pdf-local", "/opt/cd-reader"));

    struct Case {
        const char* file;
        // Nonzero asks for the viewer registered as the extension plus "-local", so "guide.pdf"
        // with 1 goes to "pdf-local" although "pdf" is registered too.
        int local;
        const char* program; // nullptr: no viewer
    };
    const Case cases[] = {
        {"/docs/readme.txt", 0, "/opt/editor"},  // resolved through the shell
        {"/docs/install.log", 0, "/opt/log-viewer"},
        {"/docs/page.html", 0, "/opt/browser"},  // the viewer of its first three letters
        {"/docs/x.ps", 0, "/opt/ps-viewer"},     // a two-letter extension
        {"/docs/Guide.PDF", 0, "/opt/reader"},   // looked up in lower case
        {"/docs/guide.pdf", 1, "/opt/cd-reader"}, // the "-local" viewer first
        {"/docs/guide.xyz", 1, nullptr},          // no "-local" and no shell command
        {"/docs/README", 0, nullptr},             // no extension
        {"/docs.d/README", 0, nullptr},           // a dot in a directory is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, the empty() check for a case with no viewer would see the request left by
        // an earlier case.
        launcher.requests.clear();
        // The result is 1 when a viewer was started and -1 when none was found. The third argument
        // is the wait flag, the fourth the local flag.
        const int result = viewers.ViewFile("", c.file, 0, c.local, nullptr);
        if (!c.program) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(launcher.requests.empty());
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(lastRequest(launcher).program, c.program);
        // The viewer receives the file's real name, in its own case.
        EXPECT_EQ(lastRequest(launcher).arguments, std::vector<std::string>{c.file});
    }
}

TEST(ViewerManager, CachesAViewerFoundThroughTheShell)
{
    IsolatedDesktop desktop;
    desktop.associate(".txt", "/opt/editor");
    FakeLauncher launcher;
    ViewerManager viewers;
    EXPECT_EQ(viewers.ViewFile("", "/a/one.txt", 0, 0, nullptr), 1);
    // The upper-case extension must hit the entry cached as "txt" by the first call; a second
    // shell lookup would raise the counter to 2.
    EXPECT_EQ(viewers.ViewFile("", "/a/two.TXT", 0, 0, nullptr), 1);
    EXPECT_EQ(viewers.shellLookups(), 1u);
    EXPECT_EQ(viewers.extensions(), std::vector<std::string>{"txt"});
    // ASSERT rather than EXPECT, because the next line dereferences the same lookup.
    ASSERT_NE(viewers.FindViewer("TXT"), nullptr);
    EXPECT_EQ(viewers.FindViewer("txt")->command, "/opt/editor");
}

TEST(ViewerManager, AForcedViewerServesAFileWithoutExtension)
{
    IsolatedDesktop desktop;
    FakeLauncher launcher;
    ViewerManager viewers;
    // The forced viewer lives on the stack and is passed by plain pointer, so it must never end up
    // in the registry; the count of 0 below checks that.
    Viewer forced("any", "/opt/forced");
    EXPECT_EQ(viewers.ViewFile("", "/docs/README", 0, 0, &forced), 1);
    EXPECT_EQ(lastRequest(launcher).program, "/opt/forced");
    EXPECT_EQ(viewers.count(), 0u);
}

TEST(ViewerManager, ADesktopCommandKeepsItsOwnArguments)
{
    IsolatedDesktop desktop;
    FakeLauncher launcher;
    ViewerManager viewers;
    viewers.add(std::make_unique<Viewer>("pdf", "reader --new-window"));
    // The command is split at its blank into "reader" and "--new-window", but the file name is
    // added afterwards as one argument, so the blank in "a b.pdf" does not split it.
    viewers.ViewFile("", "/docs/a b.pdf", 0, 0, nullptr);
    EXPECT_EQ(lastRequest(launcher).program, "reader");
    EXPECT_EQ(lastRequest(launcher).arguments, (std::vector<std::string>{"--new-window", "/docs/a b.pdf"}));
}

TEST(ViewerManager, AViewerThatCannotStartIsNotAFailureToFindOne)
{
    IsolatedDesktop desktop;
    FakeLauncher launcher;
    // Makes the start itself fail. ViewFile then returns 0, which callers can tell apart from -1,
    // no viewer found.
    launcher.result = -1;
    ViewerManager viewers;
    viewers.add(std::make_unique<Viewer>("pdf", "/opt/reader"));
    EXPECT_EQ(viewers.ViewFile("", "/docs/a.pdf", 0, 0, nullptr), 0);
}

TEST(Launcher, PassesTheFirstFiveWordsOfTheParameters)
{
    IsolatedDesktop desktop;
    FakeLauncher launcher;
    ViewerManager viewers;
    // A Launcher runs the viewed file itself as the program, so the file name does not appear
    // among the arguments; only the words of the parameters do.
    viewers.add(std::make_unique<Launcher>("exe"));
    struct Case {
        const char* params;
        std::vector<std::string> words;
    };
    // Runs of blanks count as one separator, and blanks at either end yield no empty words. In the
    // first case "six" and "seven" are dropped.
    const Case cases[] = {
        {"one two  three four  five six seven", {"one", "two", "three", "four", "five"}},
        {"", {}},
        {"  lead   trail  ", {"lead", "trail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(viewers.ViewFile("", "/bin/setup.exe", c.params, 0, 0, nullptr), 4242); // the process id
        EXPECT_EQ(lastRequest(launcher).program, "/bin/setup.exe");
        EXPECT_EQ(lastRequest(launcher).arguments, c.words);
    }
    // A Launcher hands the number from the start back to the caller, where a plain Viewer reduces
    // it to 1 or 0.
    launcher.result = 3;
    EXPECT_EQ(viewers.ViewFile("", "/bin/setup.exe", "", 1, 0, nullptr), 3); // the exit status when waiting
}

TEST(InfHlpViewer, PutsTheSearchPathIntoTheViewersEnvironmentOnly)
{
    IsolatedDesktop desktop;
    // BOOKSHELF must be unset at the start, or a value inherited from the shell that runs the
    // tests would break the getenv check below.
    test::ScopedEnv bookshelf("BOOKSHELF", std::nullopt);
    FakeLauncher launcher;
    // The base path is joined directly to the path given to ViewFile, with no separator added, so
    // its trailing ";" matters.
    InfHlpViewer::setBaseHelpPath("/lib/help;/lib/data;");
    ViewerManager viewers;
    viewers.add(std::make_unique<InfHlpViewer>("inf", "/opt/iview"));
    viewers.add(std::make_unique<Viewer>("pdf", "/opt/reader"));

    viewers.ViewFile("/lib/books/a.inf;/lib/more/", "/lib/books/a.inf", 0, 0, nullptr);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"BOOKSHELF", "/lib/help;/lib/data;/lib/books/a.inf;/lib/more/"},
        {"HELP", "/lib/help;/lib/data;/lib/books/a.inf;/lib/more/"}};
    EXPECT_EQ(lastRequest(launcher).environment, expected);
    EXPECT_EQ(std::getenv("BOOKSHELF"), nullptr);

    // A plain Viewer gets no extra environment, even though a search path is passed in and a base
    // path is still set.
    viewers.ViewFile("/ignored", "/lib/books/a.pdf", 0, 0, nullptr);
    EXPECT_TRUE(lastRequest(launcher).environment.empty());
}

TEST(ViewerConfiguration, ReadsNamesAndCommands)
{
    MacroPaths paths;
    // "$+HOME." is replaced together with its dot: "$+HOME./bin/reader" becomes "/lib/bin/reader".
    paths.appBasePath = "/lib";
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    const std::string longName(260, 'n');
    // The first line is a title and is skipped whatever it says. Names keep their case, and
    // trailing blanks and the carriage return are cut from commands. Blank lines and lines with an
    // empty name are passed over, and a last line without a line break still counts.
    const Case cases[] = {
        {"[viewers]\npdf = $+HOME./bin/reader  \r\nINF=/opt/iview\n", {{"pdf", "/lib/bin/reader"}, {"INF", "/opt/iview"}}},
        {"title only", {}},
        {"t\n\nhtm=/b\nno equals here\nlog=/c\n", {{"htm", "/b"}}}, // ends at a line without "="
        {"t\n" + longName + "=/x\nlog=/c\n", {}},                   // a name too long ends reading
        {"t\n=/nameless\ntxt=/e", {{"txt", "/e"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& line : readViewerConfiguration(c.text, paths))
            got.emplace_back(line.name, line.command);
        EXPECT_EQ(got, c.lines);
    }
}

TEST(LoadViewers, RegistersTheShellViewersLaunchersAndTheIpfViewer)
{
    IsolatedDesktop desktop;
    // The .txt command does not appear under "txt" after loading: it becomes the viewer for "log",
    // as checked below.
    for (const char* extension : {".pdf", ".htm", ".html", ".txt", ".hlp"})
        desktop.associate(extension, std::string("/opt/viewer") + extension);
    InstallationPaths paths;
    paths.setAppBasePath("/lib");
    ViewerManager viewers;
    std::string ipfCommand = "/opt/iview";
    EXPECT_EQ(loadViewers(viewers, Mode::user, ipfCommand, paths), 1);
    // The order is part of the expectation: shell viewers first, then the launchers, then the help
    // viewers.
    EXPECT_EQ(viewers.extensions(),
              (std::vector<std::string>{"pdf", "htm", "html", "log", "exe", "cmd", "bat", "inf", "hlp"}));
    // The casts check the class that was registered, since the extension list alone would also
    // match a plain Viewer.
    EXPECT_NE(dynamic_cast<PdfViewer*>(viewers.FindViewer("pdf")), nullptr);
    EXPECT_NE(dynamic_cast<InfHlpViewer*>(viewers.FindViewer("inf")), nullptr);
    EXPECT_NE(dynamic_cast<Launcher*>(viewers.FindViewer("cmd")), nullptr);
    EXPECT_EQ(viewers.FindViewer("log")->command, "/opt/viewer.txt");
    EXPECT_EQ(InfHlpViewer::baseHelpPath(), "/lib/help;/lib/data;");
}

TEST(LoadViewers, LiteModeTakesTheViewersOfTheConfigurationFile)
{
    IsolatedDesktop desktop;
    desktop.associate(".pdf", "/opt/shell-reader");
    test::TempDir home;
    test::writeFile(home / "bin/viewers.ini",
                    "[Viewers]\npdf=$+HOME./bin/reader1\nPDF=/cd/reader2\nhlp=/cd/iview\nhtm=/cd/browser\n");
    InstallationPaths paths;
    paths.setAppBasePath(home.path());
    ViewerManager viewers;
    // Passed by reference and changed by loadViewers: the hlp line of the configuration file
    // replaces this value with "/cd/iview".
    std::string ipfCommand = ".\\iview.exe";
    loadViewers(viewers, Mode::lite, ipfCommand, paths);
    // pdf already has a shell viewer, and both of the file's entries for it appear with "-local",
    // in the case they were written. htm has no association here and keeps its plain name. The hlp
    // line shows up as "inf", not "hlp".
    EXPECT_EQ(viewers.extensions(),
              (std::vector<std::string>{"pdf", "exe", "cmd", "bat", "pdf-local", "PDF-local", "inf", "htm"}));
    EXPECT_EQ(viewers.FindViewer("pdf")->command, "/opt/shell-reader");
    EXPECT_EQ(viewers.FindViewer("pdf-local")->command, home.path() + "/bin/reader1"); // the first one wins
    EXPECT_NE(dynamic_cast<InfHlpViewer*>(viewers.FindViewer("inf")), nullptr);
    EXPECT_EQ(ipfCommand, "/cd/iview");

    // A missing file registers nothing from it; the other steps still run.
    ViewerManager withoutFile;
    InstallationPaths elsewhere;
    elsewhere.setAppBasePath(home / "missing");
    loadViewers(withoutFile, Mode::lite, ipfCommand, elsewhere);
    EXPECT_EQ(withoutFile.extensions(), (std::vector<std::string>{"pdf", "exe", "cmd", "bat"}));
}

TEST(ViewerProcesses, AViewerGetsTheRealPathAndTheSearchPath)
{
    IsolatedDesktop desktop;
    test::TempDir dir;
    test::RecordingViewers recorder(dir / "viewers");
    // The file must really exist, because the stored name "\books\my guide.inf" is matched against
    // the disk to recover "Books/My Guide.INF".
    test::writeFile(dir / "Books/My Guide.INF", "book");
    InfHlpViewer::setBaseHelpPath("/lib/help;/lib/data;");
    ViewerManager viewers;
    viewers.add(std::make_unique<InfHlpViewer>("inf", recorder.program("iview")));
    // The stored form: "\" separators and another case.
    EXPECT_EQ(viewers.ViewFile("/books", dir.path() + "\\books\\my guide.inf", 0, 0, nullptr), 1);
    // ViewFile was told not to wait, so the viewer's record may arrive after it has returned.
    const auto records = recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].viewer, "iview");
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{dir / "Books/My Guide.INF"});
    EXPECT_EQ(records[0].bookshelf, "/lib/help;/lib/data;/books");
    EXPECT_EQ(records[0].help, records[0].bookshelf);
}

TEST(ThreadedViewer, CountsViewersUntilTheyEnd)
{
    IsolatedDesktop desktop;
    test::TempDir dir;
    test::RecordingViewers recorder(dir / "viewers");
    ViewerManager viewers;
    // The second argument holds the viewers back until openGate(); without it they could end
    // before the count of 2 is checked.
    viewers.add(std::make_unique<Viewer>("pdf", recorder.program("reader", true)));
    // The later checks are absolute counts, so a viewer still running from another test would
    // spoil them.
    ASSERT_EQ(ThreadedViewer::GetViewerCount(), 0);

    ThreadedViewer::start(&viewers, "", dir / "a.pdf", "", 0, nullptr);
    ThreadedViewer::start(&viewers, "", dir / "b.pdf", "", 0, nullptr);
    EXPECT_EQ(ThreadedViewer::GetViewerCount(), 2);
    // The exit check reads the count while the viewer threads end.
    std::atomic<bool> sawNegative{false};
    // The loop is bounded so that the thread ends even if the count never reaches zero. It must be
    // joined before sawNegative is judged.
    std::thread exitCheck([&] {
        for (int i = 0; i < 100000 && ThreadedViewer::GetViewerCount() > 0; ++i)
            if (ThreadedViewer::GetViewerCount() < 0)
                sawNegative = true;
    });
    recorder.openGate();
    EXPECT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    exitCheck.join();
    EXPECT_FALSE(sawNegative);
    EXPECT_EQ(ThreadedViewer::GetViewerCount(), 0);
    EXPECT_EQ(recorder.records().size(), 2u);

    // A viewer that finds no viewer still ends and lowers the count.
    ThreadedViewer::start(&viewers, "", dir / "README", "", 0, nullptr);
    // The viewer thread uses the local registry, so the wait also keeps that registry alive until
    // the thread is done.
    EXPECT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
}

TEST(ThreadedViewer, ViewerThreadsShareTheRegistryAndKeepTheirOwnEnvironment)
{
    IsolatedDesktop desktop;
    test::TempDir dir;
    test::RecordingViewers recorder(dir / "viewers");
    desktop.associate(".txt", recorder.program("editor"));
    // Clears the path that other tests set, so that BOOKSHELF consists of nothing but the "envN"
    // given to each start.
    InfHlpViewer::setBaseHelpPath("");
    ViewerManager viewers;
    viewers.add(std::make_unique<InfHlpViewer>("inf", recorder.program("iview")));
    constexpr int count = 6;
    for (int i = 0; i < count; ++i) {
        // Starts for .inf and .txt alternate, so threads look up "txt" through the shell while
        // others read the registry. Each .inf start gets its own search path: book3.inf goes with
        // "env3".
        ThreadedViewer::start(&viewers, "env" + std::to_string(i), dir / ("book" + std::to_string(i) + ".inf"), "", 0,
                              nullptr);
        ThreadedViewer::start(&viewers, "", dir / ("note" + std::to_string(i) + ".txt"), "", 0, nullptr);
    }
    ASSERT_TRUE(ThreadedViewer::waitForViewers(std::chrono::minutes(1)));
    EXPECT_EQ(viewers.extensions(), (std::vector<std::string>{"inf", "txt"})); // cached once
    const auto records = recorder.records();
    // Six .inf and six .txt files give 12 records.
    ASSERT_EQ(records.size(), 2u * count);
    for (const auto& record : records) {
        ASSERT_EQ(record.arguments.size(), 1u);
        if (record.viewer != "iview")
            continue;
        // Each viewer was started with the environment given with its own file.
        const std::string name = std::filesystem::path(record.arguments[0]).stem().string(); // bookN
        // Cutting the four letters of "book" leaves the number, so "book3" must have been started
        // with "env3". A mix-up between threads would pair a file with another number.
        EXPECT_EQ(record.bookshelf, "env" + name.substr(4));
    }
}

} // namespace
} // namespace libraxis
