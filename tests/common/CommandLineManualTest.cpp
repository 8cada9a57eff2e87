/*
 * Renders one sample page both as help text and as man page source and looks for telling fragments
 * in the results. The sample holds the awkward cases: hyphens, a leading dot, a backslash and a
 * term wider than its column.
 */
#include "common/CommandLineManual.h"

#include <gtest/gtest.h>

namespace libraxis {
namespace {

ManualPage samplePage()
{
    ManualPage page;
    page.name = "tool";
    page.summary = "does -things";
    page.synopsis = {"COMMAND", "--help"};
    // Each section is a title, its paragraphs and its pairs of term and text; either list may be
    // empty.
    page.sections = {
        {"DESCRIPTION", {"First paragraph.", ".starts with a dot and has a back\\slash"}, {}},
        {"EXIT STATUS", {}, {{"0", "success"}, {"a-very-long-term-that-needs-its-own-line", "text"}}},
    };
    return page;
}

TEST(CommandLineManual, HelpTextShowsSynopsisSectionsAndItemsInColumns)
{
    const std::string text = helpText(samplePage());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind("Usage: tool COMMAND\n       tool --help\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nFirst paragraph.\n\n.starts with"), std::string::npos) << text;
    EXPECT_NE(text.find("Exit status:\n  0                       success\n"), std::string::npos) << text;
    // A term too wide for its column gets a line of its own.
    EXPECT_NE(text.find("  a-very-long-term-that-needs-its-own-line\n                          text\n"),
              std::string::npos)
        << text;
}

TEST(CommandLineManual, HelpTextWrapsLongTextAtEightyColumns)
{
    ManualPage page = samplePage();
    // Text starts after 26 columns, so two words of 30 with a blank would reach 87. Each word
    // therefore needs a line of its own, ending at column 56.
    page.sections = {{"OPTIONS", {}, {{"--x", std::string(30, 'a') + " " + std::string(30, 'b') + " " +
                                                  std::string(30, 'c')}}}};
    const std::string text = helpText(page);
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        EXPECT_LE(end - begin, 80u) << text.substr(begin, end - begin);
        begin = end + 1;
    }
    EXPECT_NE(text.find("\n" + std::string(26, ' ') + std::string(30, 'c') + "\n"), std::string::npos) << text;
}

TEST(CommandLineManual, ManPageEscapesWhatTroffWouldInterpret)
{
    const std::string page = manPageSource(samplePage(), "1.2");
    // The page name is in capitals in the title line only, and hyphens are escaped in the summary
    // as well as in options.
    EXPECT_EQ(page.rfind(".TH TOOL 1 \"\" \"tool 1.2\" \"User Commands\"\n.SH NAME\ntool \\- does \\-things\n", 0),
              0u)
        << page;
    EXPECT_NE(page.find(".B tool\n\\-\\-help\n"), std::string::npos) << page;
    // A line that begins with a dot would be a request; a backslash an escape.
    EXPECT_NE(page.find("\n.PP\n\\&.starts with a dot and has a back\\eslash\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH EXIT STATUS\n.TP\n.B 0\nsuccess\n"), std::string::npos) << page;
}

} // namespace
} // namespace libraxis
