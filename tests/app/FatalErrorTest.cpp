// An error that escapes a run, and the options answered before any start-up.

#include "app/Startup.h"
#include "common/Branding.h"
#include "common/ResourceTexts.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

namespace libraxis {
namespace {

TEST(FatalError, TheTextIsTheProgramsFirstLineTheLeadInAndTheMessage)
{
    EXPECT_EQ(fatalErrorTitle(), libraxis::text(TextId::FatalErrorTitle));
    const std::string text = fatalErrorText("disk on fire");
    // The message resource opens with the macro $+PROGRAM., whose 10 characters substr cuts off so
    // that PROGRAMNAME() can stand in their place. The expected text therefore holds only while
    // the macro comes first in the resource.
    EXPECT_EQ(text, std::string(PROGRAMNAME()) + libraxis::text(TextId::FatalErrorMessage).substr(std::string("$+PROGRAM.").size()) + "\n" +
                        libraxis::text(TextId::FatalErrorDetails) + "disk on fire");
    EXPECT_EQ(text.find("$+"), std::string::npos) << "no macro is left";
}

TEST(FatalError, AnEscapedErrorIsPrintedAndGivesStatusOne)
{
    // Not derived from std::exception, so it has no what() and must be reported with the fixed
    // wording for an unknown kind.
    struct Unusual {};
    const struct {
        const char* name;
        // The throwing lambdas spell out -> int, since a body that only throws deduces void and
        // would not convert to this type.
        std::function<int()> run;
        int status;
        std::string printed;
    } cases[] = {
        {"a run that ends well", [] { return 0; }, 0, ""},
        {"a run that fails by itself", [] { return 1; }, 1, ""},
        {"a standard error", []() -> int { throw std::runtime_error("no such table"); }, 1,
         fatalErrorText("no such table") + "\n"},
        {"memory exhausted", []() -> int { throw std::bad_alloc(); }, 1, fatalErrorText(std::bad_alloc().what()) + "\n"},
        {"something else", []() -> int { throw Unusual{}; }, 1, fatalErrorText("an error of an unknown kind") + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        EXPECT_EQ(runReportingFatalErrors(c.run, err), c.status);
        // What is printed is the fatal error text plus one line end; a run that returns prints
        // nothing, even when its status is 1.
        EXPECT_EQ(err.str(), c.printed);
    }
}

TEST(InformationOptions, OnlyTheWholeOptionIsTaken)
{
    using O = std::optional<InformationOption>;
    const struct {
        std::vector<std::string> arguments;
        O option;
    } cases[] = {
        {{"--help"}, InformationOption::help},
        {{"-h"}, InformationOption::help},
        {{"--version"}, InformationOption::version},
        {{"--version", "A"}, InformationOption::version},
        {{}, std::nullopt},
        {{"admin"}, std::nullopt},
        {{"help"}, std::nullopt},    // the letter h chooses no mode: the settings file's mode
        {{"--helpful"}, std::nullopt},
        {{"A", "--help"}, std::nullopt}, // only the first argument
    };
    for (const auto& c : cases)
        EXPECT_EQ(informationOption(c.arguments), c.option) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(versionText("2.4.1"), std::string(PROGRAMNAME()) + " 2.4.1\n");
    // rfind from position 0 can match only at the very start, so this asks whether the help begins
    // with the usage line.
    EXPECT_EQ(commandLineHelp().rfind("Usage: libraxis", 0), 0u);
}

} // namespace
} // namespace libraxis
