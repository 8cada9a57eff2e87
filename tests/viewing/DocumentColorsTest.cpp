/*
 * Checks the viewer's colour settings from the INI text up to the dialog. Parsing and editing of
 * INI text and of single colours are tested on strings alone; the dialog then combines them on a
 * real ipf.ini in a temporary installation, with a fake window giving the answer. Expected files
 * are compared whole, so a change to an unrelated line also fails the test.
 */
#include "common/TextId.h"
#include "viewing/DocumentColors.h"

#include "support/ScriptedUserInterface.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

TEST(IniFile, ChangesOneValueAndKeepsTheRest)
{
    struct Case {
        const char* name;
        const char* text;
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    };
    // The key is written in the caller's spelling, so hypertext becomes HyperText, while the
    // section header keeps its own. A new key goes before the blank line that closes its section,
    // and a text without a final line break gets one before a new section is added.
    const Case cases[] = {
        {"existing key, any case", "; viewer\r\n[IPFColors]\r\nhypertext = 1 2 3\r\nOther=x\r\n\r\n[next]\r\na=b\r\n",
         "ipfcolors", "HyperText", "255 0 0",
         "; viewer\r\n[IPFColors]\r\nHyperText=255 0 0\r\nOther=x\r\n\r\n[next]\r\na=b\r\n"},
        {"new key at the end of its section", "[ipfcolors]\nA=1\n\n[next]\n", "ipfcolors", "B", "2",
         "[ipfcolors]\nA=1\nB=2\n\n[next]\n"},
        {"new section", "[other]\nx=1", "ipfcolors", "B", "2", "[other]\nx=1\n[ipfcolors]\nB=2\n"},
        {"empty file", "", "s", "k", "v", "[s]\nk=v\n"},
        {"lines ending in several carriage returns", "[s]\r\r\nk=1\r\r\nx=2\r\r", "s", "k", "3",
         "[s]\r\nk=3\r\nx=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = platform::IniFile::fromText(c.text);
        file.setValue(c.section, c.key, c.value);
        EXPECT_EQ(file.toText(), c.expected);
        EXPECT_EQ(file.value(c.section, c.key), std::optional<std::string>(c.value));
    }
    // Lookups ignore case and drop the blanks around key and value. A line starting with a
    // semicolon is not a key, even when asked for by that very name.
    const auto file = platform::IniFile::fromText("[s]\n k = v \n;c=1\n[t]\nk=w\n");
    EXPECT_EQ(file.value("S", "K"), "v");
    EXPECT_EQ(file.value("s", ";c"), std::nullopt);
    EXPECT_EQ(file.value("u", "k"), std::nullopt);
    EXPECT_EQ(file.value("t", "k"), "w");
}

TEST(DocumentColors, ParseTheViewersValues)
{
    EXPECT_EQ(parseColor("255 0 0"), (RgbColor{255, 0, 0}));
    EXPECT_EQ(parseColor("1  2 3 trailing"), (RgbColor{1, 2, 3}));
    // Numbers outside 0 to 255 are clamped, not refused: 300 becomes 255 and -1 becomes 0.
    EXPECT_EQ(parseColor("300 -1 7"), (RgbColor{255, 0, 7}));
    EXPECT_EQ(parseColor("1 2"), std::nullopt);
    EXPECT_EQ(parseColor("red"), std::nullopt);
    EXPECT_EQ(formatColor({12, 0, 255}), "12 0 255");
}

// Keeps the colours it was given and returns the prepared answer; an empty answer is a cancel.
class FakeColorsWindow final : public DocColorsWindow {
public:
    std::optional<std::array<RgbColor, 4>> edit(const DocumentColors& colors) override
    {
        shown = colors;
        return answer;
    }
    DocumentColors shown;
    std::optional<std::array<RgbColor, 4>> answer;
};

TEST(DocumentColors, TheColoursWindowWritesOnlyOnOk)
{
    test::TempDir dir;
    InstallationPaths paths;
    paths.setAppBasePath(dir.path());
    ScriptedUserInterface ui;
    FakeColorsWindow window;

    EXPECT_EQ(showDocColorsDlg(paths, ui, window), 0); // no ipf.ini
    EXPECT_EQ(ui.messageIds(), std::vector<TextId>{TextId::ColourSettingsFileMissing});

    const std::string original = "[window]\nsize=3\n[ipfcolors]\nHyperText=255 0 0\nWindowText=bad\n";
    writeFile(dir / "bin/ipf.ini", original);
    EXPECT_EQ(showDocColorsDlg(paths, ui, window), 0); // cancelled
    EXPECT_EQ(readFile(dir / "bin/ipf.ini"), original);
    EXPECT_EQ(window.shown[0], (RgbColor{255, 0, 0}));
    EXPECT_EQ(window.shown[1], (RgbColor{0, 0, 0})); // a missing key reads "0 0 0"
    EXPECT_EQ(window.shown[3], std::nullopt);        // not three numbers

    // The array order is HyperText, MatchForeground, WindowBackground, WindowText. WindowText is
    // therefore replaced in place by the last colour, 7 8 9, and the two keys missing from the
    // file are appended to the section.
    window.answer = std::array<RgbColor, 4>{RgbColor{255, 0, 0}, RgbColor{1, 2, 3}, RgbColor{4, 5, 6},
                                            RgbColor{7, 8, 9}};
    EXPECT_EQ(showDocColorsDlg(paths, ui, window), 1);
    EXPECT_EQ(readFile(dir / "bin/ipf.ini"), "[window]\nsize=3\n[ipfcolors]\nHyperText=255 0 0\nWindowText=7 8 9\n"
                                             "MatchForeground=1 2 3\nWindowBackground=4 5 6\n");
}

TEST(DocumentColors, AFileThatCannotBeReadIsNotWrittenOver)
{
    test::TempDir dir;
    const std::string path = dir / "ipf.ini";
    // Larger than a private-profile file may be: it is not read, so it is not written.
    const std::string large(platform::IniFile::maxFileBytes + 1, ';');
    writeFile(path, large);
    // The file is one byte over the limit; a result other than 0 reports the refusal.
    EXPECT_NE(writeDocumentColors(path, {}), 0);
    EXPECT_EQ(readFile(path), large);
}

} // namespace
} // namespace libraxis
