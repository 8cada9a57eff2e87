/*
 * Checks which languages the locale variables ask for, and where an installed program finds its
 * data and library home. The language test sets four variables for each table row through
 * LocaleEnvironment, whose destructor puts the old ones back before the next row. The other test
 * builds an installation below a temporary prefix and rewrites its library-home file between
 * calls.
 */
#include "platform/ProgramLocation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace libraxis::platform {
namespace {

// Sets the locale variables of one case and restores them afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* language, const char* all, const char* messages, const char* lang)
    {
        // All old values are copied before the first set, since setenv and unsetenv may invalidate
        // the pointers getenv returned.
        for (const char* name : names)
            saved_.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        set("LANGUAGE", language);
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            set(names[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    static constexpr std::array<const char*, 4> names{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    static void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Entry i belongs to names[i]. nullopt means the variable was not set, which is not the same
    // as empty, so the destructor unsets it.
    std::vector<std::optional<std::string>> saved_;
};

TEST(ProgramLocation, PreferredLanguagesFollowTheLocaleVariables)
{
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> expected;
    };
    // A locale loses its encoding and modifier and is followed by its bare language:
    // de_AT.UTF-8@euro gives de_AT, de. LANGUAGE entries, split at colons, come before the
    // locale's. Empty entries and repeats drop out, so de:: with de_DE gives de, de_DE.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
        {nullptr, nullptr, nullptr, "de_AT.UTF-8@euro", {"de_AT", "de"}},
        {nullptr, "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", {"fr_FR", "fr"}},         // LC_ALL first
        {nullptr, nullptr, "es_ES", "de_DE.UTF-8", {"es_ES", "es"}},               // then LC_MESSAGES
        {"de_CH:fr", nullptr, nullptr, "en_GB.UTF-8", {"de_CH", "de", "fr", "en_GB", "en"}},
        {"de", "C", nullptr, "de_DE.UTF-8", {}}, // the C locale reads English, LANGUAGE or not
        {"de::", nullptr, nullptr, "de_DE.UTF-8", {"de", "de_DE"}},
    };
    for (const Case& c : cases) {
        const LocaleEnvironment environment(c.language, c.all, c.messages, c.lang);
        EXPECT_EQ(preferredLanguages(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(ProgramLocation, AnInstalledProgramFindsItsDataAndItsLibraryHome)
{
    QTemporaryDir prefix;
    const std::string root = prefix.path().toStdString();
    std::filesystem::create_directories(root + "/bin");
    std::filesystem::create_directories(root + "/share/libraxis");
    EXPECT_EQ(programDataDirectoryFor(root + "/bin"), root + "/share/libraxis");
    EXPECT_EQ(installedLibraryHomeFor(root + "/share/libraxis"), std::nullopt); // no library-home written
    // The blank and the line end behind the path must be trimmed; a file with nothing but a line
    // end then counts as no home.
    std::ofstream(root + "/share/libraxis/library-home") << "/srv/docs/library \n";
    EXPECT_EQ(installedLibraryHomeFor(root + "/share/libraxis"), "/srv/docs/library");
    std::ofstream(root + "/share/libraxis/library-home") << "\n";
    EXPECT_EQ(installedLibraryHomeFor(root + "/share/libraxis"), std::nullopt);
    EXPECT_EQ(installedLibraryHomeFor(""), std::nullopt);
}

} // namespace
} // namespace libraxis::platform
