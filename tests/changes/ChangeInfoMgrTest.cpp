/*
 * Checks how change files are read, normalized and dumped through ChangeInfoMgr. Text goes in
 * through readFromText, or through read, readHeaderOnly and normalizeFile where files on disk
 * matter, and the tests look at the error code, the header fields and the commands in their order.
 * Fields end at a bar and not at a line end, so a missing or extra field shifts what follows, and
 * a known command placed behind the text under test shows where reading went on. Normalized text
 * has to read back to the same text.
 */
#include <gtest/gtest.h>

#include "changes/ChangeInfoMgr.h"
#include "support/TestSupport.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace libraxis {
namespace {

// A test that puts this in front of its commands gets the field lists of version 9, so the
// commands must have all the fields of that version. The second line fills releaseID, releaseDate,
// minVIDLevel and releaseDescription in that order.
const std::string header = "lifdatafileversion 9\nR1|2026-12-01|R0|First release|\n";

// Comment lines are commands with a kind of their own, so they appear in this list too.
std::vector<unsigned> kindsOf(const ChangeInfoMgr& changes)
{
    std::vector<unsigned> kinds;
    for (const LIFCommands& command : changes.commands())
        kinds.push_back(command.kind);
    return kinds;
}

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as given. The temporary stream is closed at the end of the
    // statement, so the file is complete when the caller reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ChangeInfoFile, ReadsTheHeaderAndCommandsInFileOrder)
{
    ChangeInfoMgr changes;
    ASSERT_EQ(changes.readFromText(header + "* Release notes follow\n"
                                            "Delete Entry customer|Shelf|C1||4|r|X|\n"
                                            "Search Delete Strings C||s.dat|r|X|\n"),
              NoError);
    EXPECT_EQ(changes.releaseID, "R1");
    EXPECT_EQ(changes.releaseDate, "2026-12-01");
    EXPECT_EQ(changes.minVIDLevel, "R0");
    EXPECT_EQ(changes.releaseDescription, "First release");
    EXPECT_EQ(changes.fileVersion, 9);
    EXPECT_EQ(kindsOf(changes), (std::vector<unsigned>{LIF_COMMENT, LIF_DELETE_ENTRY, LIF_SEARCH_DELETE_STRINGS}));
    // The cast relies on the first command being a comment, which the check of the kinds covers.
    EXPECT_EQ(static_cast<const CommentCmd&>(changes.commands()[0]).comment, "Release notes follow");

    // The header fields have to be cleared along with the commands, or values of one file would
    // remain when the object is used again.
    changes.reset();
    EXPECT_TRUE(changes.commands().empty());
    EXPECT_EQ(changes.releaseID, "");
    EXPECT_EQ(changes.releaseDescription, "");
}

TEST(ChangeInfoFile, RecognisesKeywordsByTheirFirstLetters)
{
    // Upper and lower case are alike, and letters beyond the ones needed are ignored, so "Adding
    // Groups" is read as Add Group. Some keywords give a kind their words do not suggest: "Delete
    // INIEntry" gives LIF_DELETE_BOOKSHELF_FOREVER and "Other Anything" gives LIF_SET_SITE_ID.
    const struct {
        const char* line;
        unsigned kind;
    } cases[] = {
        {"add book L|S|C||0|d|D|f|doc|ga|T|d|D|R|CD|r|1||0|X|0|0|\n", LIF_ADD_BOOK},
        {"ADD SHELF L|S|C||a|b|d|r|1|2|X|\n", LIF_ADD_BOOKSHELF},
        {"Add Extract Single L|S|C||1|p|A|a|doc|t|ga|T|d|P|R|CD|r|4|2|0|X|0|1|\n", LIF_ADD_EXTRACT_SINGLE},
        {"Add Extract Group L|S|C||1|p|A|a|doc|ga|T|d|P|R|CD|r|4|2|0|X|0|1|\n", LIF_ADD_EXTRACT_GROUP},
        {"Adding Groups L|S|C||0|ga|T|d|r|5|2|3|X|2|\n", LIF_ADD_GROUP},
        {"Add Link L|S|C||1|2|ga|r|X|\n", LIF_ADD_LINK},
        {"Add Program L|S|C||0|b|D|s||ga|T|d|P|R|CD|r|8|7|0|X|0|1|\n", LIF_ADD_PROGRAM},
        {"Add Category M|C||4|d|1|2|3|2|ga|r|X|\n", LIF_ADD_CATEGORY},
        {"Add XSearchIndex i|C||n|1|r|X|\n", LIF_ADD_SEARCH_INDEX},
        {"Replace Book L|S|C||0|d|D|f|doc|ga|T|d|D|R|CD|r|1|1|0|X|0|0|\n", LIF_REPLACE_BOOK},
        {"Replace Group L|S|C||0|ga|T|d|r|5|5|3|X|2|\n", LIF_REPLACE_GROUP},
        {"Replace Program L|S|C||0|b|D|s||ga|T|d|P|R|CD|r|8|8|0|X|0|1|\n", LIF_REPLACE_PROGRAM},
        {"Replace Link L|S|C||1|2|ga|r|X|\n", LIF_REPLACE_LINK},
        {"Replace Category M|C||4|d|1|2|3|ga|r|X|\n", LIF_REPLACE_CATEGORY},
        {"Replace Extract Single L|S|C||1|p|A|a|doc|t|ga|T|d|P|R|CD|r|4|4|0|X|0|1|\n", LIF_REPLACE_EXTRACT_SINGLE},
        {"Replace Extract Group L|S|C||1|p|A|a|doc|ga|T|d|P|R|CD|r|4|4|0|X|0|1|\n", LIF_REPLACE_EXTRACT_GROUP},
        {"Delete Book L|S|C||d|f|T|r|3|X|\n", LIF_DELETE_BOOK},
        {"Delete Shelf L|S|C||r|X|\n", LIF_DELETE_BOOKSHELF},
        {"Delete Group L|S|C||g|T|r|4|X|\n", LIF_DELETE_GROUP},
        {"Delete Program L|S|C||d|f|T|r|3|X|\n", LIF_DELETE_PROGRAM},
        {"Delete File L|C||d|f|r|\n", LIF_DELETE_FILE},
        {"Delete Link L|S|C||1|2|r|X|\n", LIF_DELETE_LINK},
        {"Delete INIEntry L|S|C||3|r|X|\n", LIF_DELETE_BOOKSHELF_FOREVER},
        {"Delete Entry L|S|C||3|r|X|\n", LIF_DELETE_ENTRY},
        {"Delete Extract Single L|S|C||3|r|X|\n", LIF_DELETE_ENTRY}, // read as Delete Entry
        {"Delete Category C||4|r|X|\n", LIF_DELETE_CATEGORY},
        {"Delete XSearchIndex C||i|r|X|\n", LIF_DELETE_SEARCH_INDEX},
        {"Delete VIDChangeID L|C||C0|r|\n", LIF_DELETE_CHANGE_ID},
        {"Edit Entry L|S|C||5|Title|New|r|X|\n", LIF_EDIT_LBS_ENTRY},
        {"Edit IniIndex L|S|C||3|p|A|r|X|\n", LIF_EDIT_INI_INDEX},
        {"Edit Header L|S|C||Bitmap|b|r|X|\n", LIF_EDIT_INI_HEADER},
        {"Edit Copy L|S|C||5|O|9|r|X|\n", LIF_COPY_LBS_ENTRY},
        {"File Rename C||a|b|r|\n", LIF_FILE_RENAME},
        {"File Copy C||a|b|r|1\n", LIF_FILE_COPY},
        {"Search Add Entry C||S|12|s.dat|r|X|\n", LIF_SEARCH_ADD_ENTRY},
        {"Search Add Strings C||s|r|X|\n", LIF_SEARCH_ADD_STRINGS},
        {"Search Add Keys C||k|r|X|\n", LIF_SEARCH_ADD_KEYS},
        {"Search Delete Strings C||s|r|X|\n", LIF_SEARCH_DELETE_STRINGS},
        {"Search Delete Keys C||k|r|X|\n", LIF_SEARCH_DELETE_KEYS},
        {"Other Anything L|C||S|R|r|\n", LIF_SET_SITE_ID},
        {"* comment\n", LIF_COMMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ChangeInfoMgr changes;
        // The second command shows that the line under test used up exactly its own fields. With
        // one too many or too few, the bookshelf read afterwards would not be "After".
        ASSERT_EQ(changes.readFromText(header + c.line + "Delete Shelf L|After|C||r|X|\n"), NoError);
        EXPECT_EQ(kindsOf(changes), (std::vector<unsigned>{c.kind, LIF_DELETE_BOOKSHELF}));
        EXPECT_EQ(changes.commands().back().bookshelf, "After");
    }
}

TEST(ChangeInfoFile, SkipsWhatNamesNoCommandCharacterByCharacter)
{
    ChangeInfoMgr changes;
    // Blank lines, words without a keyword letter, "Add Nothing" and "Search Find Null": no command, no error.
    ASSERT_EQ(changes.readFromText(header + "\n\n  \nBlink, junk!\nAdd Nothing\nSearch Find Null\n"
                                            "Delete Shelf L|S|C||r|X|\n"),
              NoError);
    EXPECT_EQ(kindsOf(changes), (std::vector<unsigned>{LIF_DELETE_BOOKSHELF}));

    // Skipping goes character by character, so a keyword letter inside a word starts a keyword:
    // "Unknown" is read from its "o" on, as Other SetSiteID.
    ChangeInfoMgr inside;
    // From the "o" on, the text is "own site L|C||S|R|r|", which has just the fields this command
    // needs.
    ASSERT_EQ(inside.readFromText(header + "Unknown site L|C||S|R|r|\n"), NoError);
    EXPECT_EQ(kindsOf(inside), (std::vector<unsigned>{LIF_SET_SITE_ID}));

    // "Add Extract Single" leaves "Single" in the level word.
    ChangeInfoMgr single;
    ASSERT_EQ(single.readFromText(
                  header + "Add Extract Single customer|S|C||1|p|A|a|doc|t|ga|T|d|P|R|CD|r|4|2|0|X|0|1|\n"),
              NoError);
    // The word left over goes into the level, so it neither starts another command nor shifts the
    // fields behind it.
    ASSERT_EQ(single.commands().size(), 1u);
    EXPECT_EQ(single.commands()[0].level, "Single customer");
}

TEST(ChangeInfoFile, StopsAtALineBeginningWithABracket)
{
    ChangeInfoMgr changes;
    // The result is NoError, so the caller is not told that the deletion of B was left unread.
    ASSERT_EQ(changes.readFromText(header + "Delete Shelf L|A|C||r|X|\n[End]\nDelete Shelf L|B|C||r|X|\n"), NoError);
    EXPECT_EQ(kindsOf(changes), (std::vector<unsigned>{LIF_DELETE_BOOKSHELF}));
}

TEST(ChangeInfoFile, AnswersWithTheCodeOfEachFault)
{
    // `commands` is the number still held after reading. Commands read in full before a fault
    // stay, so the code and not an empty list tells of the fault: with the over-long field, the
    // first deletion is kept, the damaged one dropped and the third not reached. The binary text
    // is given a length of 6 because it begins with a zero byte, where a plain C string would end.
    const struct {
        const char* name;
        std::string text;
        ErrorCodes expected;
        std::size_t commands;
    } cases[] = {
        {"upper-case signature", "LIFDATAFILEVERSION 9\nR|D|M|X|\nDelete Shelf L|S|C||r|X|\n", NoError, 1},
        {"version 10", "lifdatafileversion 10\nR|D|M|X|\nDelete Shelf L|S|C||r|X|\n", LifVersionError, 0},
        {"no commands", "lifdatafileversion 9\nR|D|M|X|\n", NoError, 0},
        {"wrong signature", "lbsdatafileversion 9\nR|D|M|X|\n", LifSignatureError, 0},
        {"empty file", "", LifSignatureError, 0},
        {"binary", std::string("\x00\xff\x01 9\n", 6), LifSignatureError, 0},
        {"no version number", "lifdatafileversion x\nR|D|M|X|\n", LifReadError, 0},
        {"over-long header field", "lifdatafileversion 9\n" + std::string(300, 'r') + "|D|M|X|\n", LifReadError, 0},
        {"over-long field drops its command and ends reading",
         "lifdatafileversion 9\nR|D|M|X|\nDelete Shelf L|S|C||r|X|\nDelete Shelf L|" + std::string(300, 's') +
             "|C||r|X|\nDelete Shelf L|S|C||r|X|\n",
         LifReadError, 1},
        {"CRLF line ends", "lifdatafileversion 9\r\nR|D|M|X|\r\nDelete Shelf L|S|C||r|X|\r\n* note\r\n", NoError, 2},
        {"last line without its end", "lifdatafileversion 9\nR|D|M|X|\nDelete Shelf L|S|C||r|X|", NoError, 1},
        // A comment is at most 259 characters on every line, the last one too, or
        // normalizing would write a file that cannot be read back.
        {"over-long comment on the last line", "lifdatafileversion 9\nR|D|M|X|\n* " + std::string(260, 'c'),
         LifReadError, 0},
        {"longest comment on the last line", "lifdatafileversion 9\nR|D|M|X|\n* " + std::string(259, 'c') + "\r",
         NoError, 1},
        {"over-long comment inside", "lifdatafileversion 9\nR|D|M|X|\n* " + std::string(260, 'c') + "\n",
         LifReadError, 0},
    };
    // The comment limit is tried from both sides: 259 characters pass, even with a carriage return
    // behind them that does not count, while 260 fail with or without a line end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeInfoMgr changes;
        EXPECT_EQ(changes.readFromText(c.text), c.expected);
        EXPECT_EQ(changes.commands().size(), c.commands);
    }
}

TEST(ChangeInfoFile, AShortHeaderTakesTheNextLineAsItsDescription)
{
    ChangeInfoMgr changes;
    ASSERT_EQ(changes.readFromText("lifdatafileversion 9\nR|D|M|\nDelete Shelf L|S|C||r|X|\n"), NoError);
    // The header has three fields, so the fourth runs over the line end to the next bar. The
    // deletion loses its keyword to the description and is not read as a command.
    EXPECT_EQ(changes.releaseDescription, "\nDelete Shelf L");
    EXPECT_TRUE(changes.commands().empty());
}

TEST(ChangeInfoFile, ReadsFilesAndHeadersFromDisk)
{
    test::TempDir dir;
    const std::string path = dir / "release.lif";
    writeFile(path, header + "Delete Shelf L|S|C||r|X|\n");

    ChangeInfoMgr headerOnly;
    // The file holds a command, so an empty list here shows that reading ended after the header.
    EXPECT_EQ(headerOnly.readHeaderOnly(path), NoError);
    EXPECT_EQ(headerOnly.releaseID, "R1");
    EXPECT_TRUE(headerOnly.commands().empty());

    ChangeInfoMgr whole;
    EXPECT_EQ(whole.read(path), NoError);
    EXPECT_EQ(whole.commands().size(), 1u);

    ChangeInfoMgr missing;
    // A missing file and a directory give the same code as an empty text, so the code alone does
    // not tell a caller which of them it was.
    EXPECT_EQ(missing.read(dir / "missing.lif"), LifSignatureError);
    EXPECT_EQ(missing.readHeaderOnly(dir / "missing.lif"), LifSignatureError);
    EXPECT_EQ(missing.read(dir.path()), LifSignatureError);
}

TEST(ChangeInfoFile, NormalizesOlderFilesToTheCurrentVersion)
{
    ChangeInfoMgr changes;
    // In version 2, Add Group ends after eleven fields and File Copy has no closing number.
    // Reading by the version 9 lists would take the missing fields from the text that follows.
    ASSERT_EQ(changes.readFromText("lifdatafileversion 2\nR|D||Desc|\n"
                                   "Add Group L|S|C||0|ga|T|d|r|5|4|\n"
                                   "File Copy C||a|b|r|\n"),
              NoError);
    // The three fields Add Group lacks are filled with 0, nothing and 0, and File Copy gets a 0.
    // The level L is written out as "customer", and the empty third header field stays empty.
    EXPECT_EQ(changes.normalized(), "lifdatafileversion 9\nR|D||Desc|\n"
                                    "Add Group customer|S|C||0|ga|T|d|r|5|4|0||0|\n"
                                    "File Copy C||a|b|r|0\n");
}

// The rewrite of lxstool lif normalize: the output is what normalized() gives;
// a source that cannot be read, or is damaged, leaves the target as it was.
TEST(ChangeInfoFile, NormalizesAFileIntoAnotherOnlyWhenTheSourceReads)
{
    test::TempDir dir;
    const std::string older = "lifdatafileversion 2\nR|D||Desc|\nAdd Group L|S|C||0|ga|T|d|r|5|4|\nFile Copy C||a|b|r|\n";
    writeFile(dir / "older.lif", older);
    // The expected text comes from the same source read in memory, so this test is about what
    // reaches the file and not about its form.
    ChangeInfoMgr expected;
    ASSERT_EQ(expected.readFromText(older), NoError);

    ChangeInfoMgr rewrite;
    ASSERT_EQ(rewrite.normalizeFile(dir / "older.lif", dir / "out.lif"), NoError);
    EXPECT_EQ(test::readFile(dir / "out.lif"), expected.normalized());
    // After the rewrite the object still holds the commands it read from the source.
    EXPECT_EQ(rewrite.commands().size(), 2u);

    writeFile(dir / "kept.lif", "kept");
    writeFile(dir / "newer.lif", "lifdatafileversion 10\nR|D||Desc|\n");
    const struct {
        std::string source;
        ErrorCodes code;
    } refused[] = {
        {dir / "missing.lif", LifSignatureError},
        {dir / "newer.lif", LifVersionError},
        {dir / "older.lif", LifWriteError}, // the target's directory does not exist
    };
    for (const auto& c : refused) {
        ChangeInfoMgr changes;
        // The sources that cannot be read aim at kept.lif, which has to survive. The readable one
        // aims into a directory that does not exist, to bring about the write error.
        const std::string target = c.code == LifWriteError ? dir / "none/out.lif" : dir / "kept.lif";
        EXPECT_EQ(changes.normalizeFile(c.source, target), c.code) << c.source;
        EXPECT_EQ(test::readFile(dir / "kept.lif"), "kept");
    }
}

TEST(ChangeInfoFile, NormalizingTwiceChangesNothingMore)
{
    // Lines ending in several carriage returns (a file converted to CRLF twice).
    const std::string text = "lifdatafileversion 9\r\r\nR|D|M|\r\r\n* note\r\r\r\nFile Copy C||a|b|r|1\r\r\n";
    ChangeInfoMgr first;
    // The header has three fields here as well, so the description runs on into the following
    // lines and takes in line ends. Such a value has to be written so that it reads back the same.
    ASSERT_EQ(first.readFromText(text), NoError);
    ChangeInfoMgr second;
    // The first pass may change the text. Its output is what must be stable: read and written
    // again, it gives the same text.
    ASSERT_EQ(second.readFromText(first.normalized()), NoError);
    EXPECT_EQ(second.normalized(), first.normalized());
}

TEST(ChangeInfoFile, DumpsHeaderAndDescriptions)
{
    ChangeInfoMgr changes;
    // The count of 2 takes in the comment. For the deletion, the dump shows the bookshelf "Old"
    // and the reason "gone" but not the change ID.
    ASSERT_EQ(changes.readFromText(header + "* Release notes follow\nDelete Shelf L|Old|C||gone|X|\n"), NoError);
    std::ostringstream out;
    changes.dump(out);
    // The same text for the same file in every run: no address of the object.
    EXPECT_EQ(out.str(), "[ChangeInfoMgr] commands=2\nReleaseID= R1\nReleaseDate= 2026-12-01\n"
                         "ReleaseDescription= First release\nMinVIDLevel= R0\nVersion= 9\nCommands: \n"
                         "Comment: Release notes follow\nDelete Bookshelf Old gone\n\n");
}

} // namespace
} // namespace libraxis
