#include <gtest/gtest.h>

#include "platform/Process.h"
#include "support/TestSupport.h"

namespace libraxis::platform {
namespace {

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup)
{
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

} // namespace
} // namespace libraxis::platform
