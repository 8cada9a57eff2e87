// Every translation of the numbered texts is complete and keeps what the
// program fills in: a translated text with a placeholder or a macro fewer (or
// more) would show a gap or a raw "%s" to the user.

#include "common/ResourceTexts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace libraxis {
namespace {

const std::string translationsDirectory = std::string(LIBRAXIS_SOURCE) + "/resources/translations";

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

ResourceTexts readTexts(const std::string& path, ResourceTexts::Form form = ResourceTexts::Form::numbered)
{
    return ResourceTexts::parse(readFile(path), form);
}

const std::string programTextsFile = std::string(LIBRAXIS_SOURCE) + "/resources/texts.txt";

// The placeholders (%s, %s1, %d) and macros ($+PRODUCT. ...) of a text, counted.
std::map<std::string, int> fillIns(const std::string& text)
{
    static const std::regex pattern(R"(%s[0-9]?|%d|\$\+[A-Z]+\.)");
    std::map<std::string, int> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        ++found[it->str()];
    return found;
}

// The placeholders without a number (%s, %d) in their order: they are filled
// in the order they appear, so a translation must not swap them.
std::vector<std::string> positionalFillIns(const std::string& text)
{
    static const std::regex pattern(R"(%s(?![0-9])|%d)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

std::vector<std::string> translationFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(translationsDirectory))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    return files;
}

TEST(Translation, EveryTranslationHasEveryTextWithItsPlaceholders)
{
    const ResourceTexts english = readTexts(programTextsFile, ResourceTexts::Form::named);
    EXPECT_EQ(english.malformedLines(), 0u);
    ASSERT_GT(english.size(), 300u);
    const std::vector<std::string> files = translationFiles();
    ASSERT_FALSE(files.empty()) << "no translation in " << translationsDirectory;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ResourceTexts translated = readTexts(file);
        EXPECT_EQ(translated.malformedLines(), 0u);
        for (const auto& [id, text] : english.all()) {
            if (!translated.contains(id)) {
                ADD_FAILURE() << "text " << id << " is not translated: " << text;
                continue;
            }
            EXPECT_EQ(fillIns(translated.text(id)), fillIns(text))
                << "text " << id << ": \"" << translated.text(id) << "\" for \"" << text << "\"";
            EXPECT_EQ(positionalFillIns(translated.text(id)), positionalFillIns(text)) << "text " << id;
        }
        for (const auto& [id, text] : translated.all())
            EXPECT_TRUE(english.contains(id)) << "text " << id << " is translated but the program has no such text";
    }
}

TEST(Translation, TheMoreWantedLanguageWinsAndMissingTextsStayEnglish)
{
    QTemporaryDir data;
    const std::string root = data.path().toStdString();
    std::filesystem::create_directories(root + "/translations");
    std::ofstream(root + "/translations/de.txt") << "1\tEins\n2\tZwei\n";
    std::ofstream(root + "/translations/de_AT.txt") << "2\tZwoa\n";
    const ResourceTexts texts = ResourceTexts::translation(root, {"de_AT", "de", "fr"});
    EXPECT_EQ(texts.text(1), "Eins");
    EXPECT_EQ(texts.text(2), "Zwoa");
    EXPECT_FALSE(texts.contains(3));
    EXPECT_EQ(ResourceTexts::translation(root, {"fr"}).size(), 0u);
    EXPECT_EQ(ResourceTexts::translation("", {"de"}).size(), 0u);
}

// Every text of the program has a name the code can use: an UpperCamelCase
// identifier, given once. The build stops on a file that breaks this too; the
// test says which line.
TEST(Translation, EveryProgramTextHasAUniqueName)
{
    static const std::regex identifier("[A-Z][A-Za-z0-9]*");
    std::map<std::string, unsigned long> idOfName;
    std::istringstream lines(readFile(programTextsFile));
    std::string line;
    std::size_t texts = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        ++texts;
        const std::size_t idEnd = line.find('\t');
        const std::size_t nameEnd = idEnd == std::string::npos ? idEnd : line.find('\t', idEnd + 1);
        if (nameEnd == std::string::npos) {
            ADD_FAILURE() << "no name column: " << line;
            continue;
        }
        const std::string name = line.substr(idEnd + 1, nameEnd - idEnd - 1);
        const unsigned long id = std::stoul(line.substr(0, idEnd));
        EXPECT_TRUE(std::regex_match(name, identifier)) << "text " << id << " is named \"" << name << '"';
        EXPECT_NE(name, "None") << "text " << id << ": None names no text";
        const auto [it, added] = idOfName.emplace(name, id);
        EXPECT_TRUE(added) << name << " names text " << it->second << " and text " << id;
    }
    EXPECT_EQ(idOfName.size(), texts);
    EXPECT_EQ(ResourceTexts::parse(readFile(programTextsFile), ResourceTexts::Form::named).size(), texts);
}

// The name column is skipped in the compiled-in form only: a translation's
// text that happens to hold a tab is not cut, and a named line without its
// name is malformed rather than read with the name as its text.
TEST(Translation, TheNameColumnIsReadOnlyInTheNamedForm)
{
    const ResourceTexts named = ResourceTexts::parse("1\tOne\tthe first\n2\tthe second\n3\t\tno name\n", ResourceTexts::Form::named);
    EXPECT_EQ(named.text(1), "the first");
    EXPECT_FALSE(named.contains(2));
    EXPECT_FALSE(named.contains(3));
    EXPECT_EQ(named.malformedLines(), 2u);
    const ResourceTexts numbered = ResourceTexts::parse("1\tOne\tthe first\n");
    EXPECT_EQ(numbered.text(1), "One\tthe first");
    EXPECT_EQ(text(TextId::None), "");
    EXPECT_EQ(text(TextId::ModeAdministrator), "Administrator");
}

} // namespace
} // namespace libraxis
