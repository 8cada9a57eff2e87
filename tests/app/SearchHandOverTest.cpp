// The search command's hand-over to the search component.

#include "app/Application.h"
#include "support/ScriptedUserInterface.h"
#include "search/SearchHandOver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace libraxis {
namespace {

TEST(SearchHandOverTest, ContextTextJoinsFiveFieldsWithTabs)
{
    struct Case {
        SearchContext context;
        std::string text;
    };
    // The mode goes out as its number, user as 2, admin as 3 and maint as 8, and the flag as 0 or
    // 1. An empty name leaves two tabs side by side, so the field count stays five; 4294967295,
    // the largest 32-bit value, must not turn negative.
    const Case cases[] = {
        {{Mode::user, 2, "ABC", 3, false}, "2\t2\tABC\t3\t0"},
        {{Mode::admin, 5, "", 0, true}, "3\t5\t\t0\t1"},
        {{Mode::maint, 1, "Shelf: Two", 4294967295u, false}, "8\t1\tShelf: Two\t4294967295\t0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchContextText(c.context), c.text);
}

TEST(SearchHandOverTest, TheContextOfARunComesFromItsModeLibraryAndIndexes)
{
    ScriptedUserInterface ui;
    Application app(ui);
    SearchContext context = app.searchContext(internalDocuments);
    EXPECT_EQ(context.accessType, 4);
    EXPECT_EQ(context.systemName, "");
    EXPECT_FALSE(context.pdfSearchIndexes);

    // One index in the settings is enough to turn the flag on in a context built after it was
    // added.
    app.settings().searchIndexes.push_back(std::make_unique<SearchIndexFileRecord>());
    EXPECT_TRUE(app.searchContext(customerDocuments).pdfSearchIndexes);
}

TEST(SearchHandOverTest, TheComponentReceivesTheWindowAndItsOwnCopyOfTheText)
{
    test::TempDir dir;
    // Names the file in which the stub component leaves what it was given, so it must be set
    // before the component runs.
    test::ScopedEnv record("LIBRAXIS_TEST_SEARCH_RECORD", dir / "record.txt");
    int window = 0;
    EXPECT_TRUE(runSearchComponent(LIBRAXIS_SEARCH_STUB, &window, "2\t2\tABC\t3\t0"));
    char expectedWindow[32];
    // The text that %p gives differs between C libraries, so the expected address is formatted
    // here in the same way.
    std::snprintf(expectedWindow, sizeof expectedWindow, "%p", static_cast<void*>(&window));
    EXPECT_EQ(test::readFile(dir / "record.txt"), std::string(expectedWindow) + "\n2\t2\tABC\t3\t0");
}

TEST(SearchHandOverTest, AMissingComponentOrExportDoesNothingAndSaysNothing)
{
    test::TempDir dir;
    test::ScopedEnv record("LIBRAXIS_TEST_SEARCH_RECORD", dir / "record.txt");
    // The first path names no file, the second a library without the expected export; both end in
    // false rather than in an exception.
    EXPECT_FALSE(runSearchComponent(dir / "liblxsearch.so", nullptr, "text"));
    EXPECT_FALSE(runSearchComponent(LIBRAXIS_SEARCH_NOEXPORT, nullptr, "text"));

    ScriptedUserInterface ui;
    Application app(ui);
    EXPECT_FALSE(search(app.searchContext(customerDocuments), nullptr)); // no component beside the test program
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
}

} // namespace
} // namespace libraxis
