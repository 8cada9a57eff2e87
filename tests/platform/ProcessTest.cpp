/*
 * Checks how a command line is split into words and how programs are started from an argument
 * vector. The launcher tests run small standard tools in a temporary directory and judge by exit
 * status and by the files left there. A start that fails gives -1, which is kept apart from a
 * program that ran and failed.
 */
#include <gtest/gtest.h>

#include "platform/Process.h"
#include "support/TestSupport.h"

#include <csignal>
#include <fstream>

namespace libraxis::platform {
namespace {

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup)
{
    // Quotes join with the text beside them, so a"b c"d is one word, and an empty pair is an empty
    // word where an empty line has none. Inside quotes a backslash escapes only a quote or a
    // backslash: \n stays two characters.
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"evince", {"evince"}},
        {"  /usr/bin/okular   --unique  ", {"/usr/bin/okular", "--unique"}},
        {"\"/opt/My Viewer/bin/v\" -x", {"/opt/My Viewer/bin/v", "-x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"", {}},
        {"\t", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommandLine(c.line), c.words);
    }
}

TEST(ProcessLauncher, RunsFromAnArgumentVectorWithoutAShell)
{
    test::TempDir tmp;
    SystemProcessLauncher launcher;
    // A file name with shell syntax is one argument, never a command.
    const std::string name = tmp / "a; touch injected";
    EXPECT_EQ(launcher.run({"touch", {name}, {}}), 0);
    EXPECT_TRUE(test::readFile(name).empty());
    EXPECT_FALSE(std::ifstream(tmp / "injected").good());

    EXPECT_EQ(launcher.run({"false", {}, {}}), 1);
    EXPECT_EQ(launcher.run({"/nonexistent/program", {}, {}}), -1);
    EXPECT_EQ(launcher.run({"touch", {"made-here"}, tmp.path()}), 0);
    EXPECT_TRUE(std::ifstream(tmp / "made-here").good());
    EXPECT_EQ(launcher.startDetached({"/nonexistent/program", {}, {}}), -1);
}

TEST(ProcessLauncher, AWatchedStartTellsAnAtOnceFailureFromARunningProgram)
{
    test::TempDir tmp;
    SystemProcessLauncher launcher;
    const std::chrono::minutes generous{1}; // ended programs return at once, whatever the grace
    StartOutcome failed = launcher.startWatched({"sh", {"-c", "exit 3"}, {}}, generous);
    EXPECT_GT(failed.pid, 0);
    EXPECT_EQ(failed.exitStatus, 3);
    StartOutcome well = launcher.startWatched({"true", {}, {}}, generous);
    EXPECT_EQ(well.exitStatus, 0);
    EXPECT_EQ(launcher.startWatched({"/nonexistent/program", {}, {}}, generous).pid, -1);

    // The request's variables, working directory and arguments reach the program.
    const StartOutcome written = launcher.startWatched(
        {"sh", {"-c", "printf %s \"$LX_VALUE\" > \"$1\"", "sh", "out"}, tmp.path(), {{"LX_VALUE", "v; 1"}}}, generous);
    // sh -c takes the word after the script as $0, so out is $1. Being relative, it lands in tmp
    // only if the program was started there.
    EXPECT_EQ(written.exitStatus, 0);
    EXPECT_EQ(test::readFile(tmp / "out"), "v; 1");

    // A program still running after the grace runs on.
    const StartOutcome running = launcher.startWatched({"sleep", {"60"}, {}}, std::chrono::milliseconds(1));
    // This must stop the test on -1, because kill with that pid would signal every process the
    // user may signal.
    ASSERT_GT(running.pid, 0);
    EXPECT_FALSE(running.exitStatus.has_value());
    ::kill(static_cast<pid_t>(running.pid), SIGTERM);
}

} // namespace
} // namespace libraxis::platform
