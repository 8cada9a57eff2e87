/*
 * Follows an error code to its text id, from there to the text in the program's resource set, and
 * on to the message with its macros replaced. Further tests feed small tables to the resource
 * parser to fix its format and how it treats bad lines. The last test ties the mode texts to the
 * keyword matching that reads them back, so that a changed text cannot lose its mode unnoticed.
 */
#include <gtest/gtest.h>

#include "common/Branding.h"
#include "common/Constants.h"
#include "common/ErrorCodes.h"
#include "common/ResourceTexts.h"

#include <string>

namespace libraxis {
namespace {

TEST(ErrorAsString, UndefinedCodesSayNotImplemented)
{
    // 204, 904 and 10005 each follow directly on the last code of their group in the table below,
    // so a code added there has to be taken out of this list.
    for (unsigned code : {0u, 204u, 904u, 10005u, 99u, 65535u})
        EXPECT_EQ(ErrorAsString(static_cast<ErrorCodes>(code)), "Not implemented yet") << code;
}

TEST(ErrorAsString, CodesTakeTheirOwnTextIds)
{
    // The codes are written as numbers, so renumbering an enumerator makes the test fail instead
    // of changing along with it.
    const struct {
        unsigned code;
        TextId textId;
    } cases[] = {
        {200, TextId::InstallationIdentityFileNotValid}, {203, TextId::InstallationIdentityFileNewer}, {303, TextId::ReleaseDescriptionFileNewer}, {404, TextId::FileOfOldFormat}, {503, TextId::ChangeInformationFileNewer}, {603, TextId::SettingsFileNewer},
        {706, TextId::PackageArchiveWithoutChangeFile}, {707, TextId::PackageNotProcessed}, {708, TextId::PackageArchiveFull}, {803, TextId::FavoritesFileNewer},
        // The end-of-file and out-of-memory texts are crossed.
        {900, TextId::SearchDatabaseNotOpened}, {901, TextId::SearchDatabaseError}, {902, TextId::SearchDatabaseBusy}, {903, TextId::SearchDatabaseFull},
        {10000, TextId::UnexpectedEndOfFile}, {10001, TextId::OutOfMemory}, {10002, TextId::InternalError}, {10003, TextId::FileNotFoundError}, {10004, TextId::InstallationBusy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorTextId(static_cast<ErrorCodes>(c.code)), c.textId);
    }
}

TEST(ErrorAsString, EveryDefinedCodeHasATextWithItsMacrosReplaced)
{
    // The counter is wider than 16 bits; a 16-bit one would wrap after 65535 and the loop would
    // not end. Codes without a text id are skipped, so a new code is covered as soon as it has an
    // id.
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        const auto error = static_cast<ErrorCodes>(code);
        const TextId id = ErrorTextId(error);
        if (id == TextId::None)
            continue;
        SCOPED_TRACE(code);
        ASSERT_TRUE(ResourceTexts::program().contains(id)) << "text " << id;
        const std::string message = ErrorAsString(error);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find("$+PROGRAM."), std::string::npos);
    }
    // The newer-version texts name the product and the program.
    EXPECT_NE(ErrorAsString(VidVersionError).find(std::string(PRODUCTNAME())), std::string::npos);
    // The placeholder is left in the message, so a caller that knows the file name has to fill it
    // in.
    EXPECT_NE(ErrorAsString(FileNotFound).find("%s"), std::string::npos);
}

TEST(ErrorCodeTests, ZeroIsTheOnlySuccess)
{
    EXPECT_TRUE(IsError(FileNotFound));
    EXPECT_FALSE(IsNoError(FileNotFound));
    EXPECT_TRUE(IsNoError(NoError));
    EXPECT_FALSE(IsError(NoError));
}

TEST(ResourceTextFile, ParsesEscapesCommentsAndCrlf)
{
    // A line is an id, a tab and the text. The comment and the blank line count neither as entries
    // nor as malformed, and the CR does not become part of a text.
    const auto texts = ResourceTexts::parse("# comment\r\n\r\n10\tline one\\nline two\r\n"
                                            "11\ta\\tb \\\\ c\n12\tlast without newline");
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.text(10), "line one\nline two");
    EXPECT_EQ(texts.text(11), "a\tb \\ c");
    EXPECT_EQ(texts.text(12), "last without newline");
    // An unknown id gives empty text; contains() tells whether an id is present.
    EXPECT_EQ(texts.text(13), "");
    EXPECT_EQ(texts.malformedLines(), 0u);
}

TEST(ResourceTextFile, MalformedLinesAreSkippedNotFatal)
{
    // The six refused lines are one without a tab, one with a letter in its id, one without an id,
    // one with an unknown escape, one ending in a lone backslash and one whose id overflows.
    // Parsing goes on after each, so id 5 is still read.
    const auto texts = ResourceTexts::parse("1\tgood\nnot a line\n2x\tbad id\n\tno id\n3\tbad \\q escape\n"
                                            "4\ttrailing \\\n99999999999999999999999\toverflow\n5\talso good\n");
    EXPECT_EQ(texts.text(1), "good");
    EXPECT_EQ(texts.text(5), "also good");
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.malformedLines(), 6u);
}

TEST(ResourceTextFile, OverrideReplacesOnlyItsOwnIds)
{
    auto base = ResourceTexts::parse("1\tone\n2\ttwo\n");
    // Id 2 is in both sets and takes the new text; id 3 is only in the second and is added.
    base.overrideWith(ResourceTexts::parse("2\tzwei\n3\tdrei\n"));
    EXPECT_EQ(base.text(1), "one");
    EXPECT_EQ(base.text(2), "zwei");
    EXPECT_EQ(base.text(3), "drei");
}

TEST(ProgramTexts, CompiledInSetIsCompleteAndWellFormed)
{
    const ResourceTexts& texts = ResourceTexts::program();
    EXPECT_EQ(texts.malformedLines(), 0u);
    // An empty text could not be told from a missing one by callers of text().
    for (const auto& [id, text] : texts.all())
        EXPECT_FALSE(text.empty()) << id;
}

TEST(ProgramTexts, ModeTextsReadBackAsTheirModes)
{
    // The settings file stores the mode by its text and reads it back by keyword.
    const struct {
        TextId id;
        Mode mode;
    } modeTexts[] = {
        {TextId::ModeUnattended, Mode::unattended}, {TextId::ModePackage, Mode::package}, {TextId::ModeUser, Mode::user},
        {TextId::ModeAdministrator, Mode::admin}, {TextId::ModeLite, Mode::lite}, {TextId::ModeDistributor, Mode::distributor},
        {TextId::ModeInternal, Mode::internal}, {TextId::ModeService, Mode::service}, {TextId::ModeMaintenance, Mode::maint},
    };
    for (const auto& m : modeTexts) {
        SCOPED_TRACE(static_cast<unsigned long>(m.id));
        // Checked first because a missing text would read as empty, which maps to user and would
        // let the user row pass.
        ASSERT_TRUE(ResourceTexts::program().contains(static_cast<unsigned long>(m.id)));
        // Each text other than the one for user has to begin with its mode's keyword, whatever
        // follows it; a translation that drops the keyword would be read back as another mode.
        EXPECT_EQ(MapStringToMode(text(m.id)), m.mode);
    }
}

} // namespace
} // namespace libraxis
