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

ResourceTexts readTexts(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return ResourceTexts::parse(content.str());
}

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
    const ResourceTexts english = readTexts(std::string(LIBRAXIS_SOURCE) + "/resources/texts.txt");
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

} // namespace
} // namespace libraxis
