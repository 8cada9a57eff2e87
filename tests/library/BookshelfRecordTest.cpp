/*
 * Checks how a bookshelf is read from its tab- and bar-separated text, held as a tree of entries
 * and written back. Many tests load a literal text, look into the tree and compare the saved text
 * with a literal, which holds reader and writer to one format. Others follow load, change and save
 * on a real file in a temporary directory, where damage found while reading decides whether the
 * shelf may be written. The tree tests add, remove and renumber entries and compare the lookups
 * with a plain walk. The highest command id is shared by all shelves, so its test resets it before
 * counting.
 */
#include <gtest/gtest.h>

#include "common/ResourceTexts.h"
#include "library/BookshelfRecord.h"
#include "platform/ChunkedText.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>

namespace libraxis {
namespace {

using test::readFile;
using test::writeFile;

// The seven entries form this tree: book 1, then group 2 holding book 4 and group 5 (which holds
// entry 6), then program 3 and entry 7. So four entries are at the top level. Entry numbers do not
// follow the file order, which keeps a lookup by number from passing by mere position. Book 1 has
// its link flag set and therefore an L line after it; book 4 has its extra-text flag set and
// therefore a text after the flag.
const std::string version9 =
    "lxbooksdatafile 9\n"
    "B\t1\t2\t0\tlink.inf|Link Book|Points at 4|C1|D-1|A|CD1|16\t0\t0\t0\t-1\t1\t1\t0\t\n"
    "L\t4\n"
    "G\t2\t0\ttools|Tools Group|Tools|C1|16\t0\t-1\n"
    "B\t4\t2\t1\tinner.inf|Inner|In the group|C1|D-2|B|CD1|64\t1\t1\t1\t-1\t0\t1\t1\textra|\n"
    "G\t5\t0\tdeep|Deep|d||32\t0\t0\n"
    "X\t6\t0\t3\tdata.bin|copy.bin|Data|d|C2||||16\t0\t0\t0\t-1\t1\t\n"
    "E\n"
    "E\n"
    "P\t3\t0\t1\tsetup|-q|Setup|Installs|C3|P-1|1|CD2|128\t2\t1\t-1\t1\t\n"
    "Y\t7\t0\t3\tlist.txt|Bundle|d|C2||||16\t0\t0\t0\t0\t1\t\n";

ErrorCodes load(BookshelfRecord& shelf, const std::string& text)
{
    return shelf.loadFromText(text);
}

// Joins the header and the records in the order a data file has them, so the result can be
// compared directly with a loaded text.
std::string saved(const BookshelfRecord& shelf)
{
    std::string out;
    shelf.writeHeader(out);
    shelf.writeAllRecords(out);
    return out;
}

TEST(BookshelfFile, CurrentVersionRoundTripsByteForByteAndBuildsTheTree)
{
    BookshelfRecord shelf;
    ASSERT_EQ(load(shelf, version9), NoError);
    EXPECT_EQ(saved(shelf), version9);
    // entryCount counts entries at every depth, while records() holds the top level only: 1, 2, 3
    // and 7.
    EXPECT_EQ(shelf.entryCount(), 7u);
    EXPECT_EQ(shelf.records().size(), 4u);
    EXPECT_EQ(shelf.highestEntryNumber, 7);
    EXPECT_FALSE(shelf.isChanged());

    // The title in the file is "Tools Group", so this also shows that the lookup ignores case.
    auto* group = shelf.findGroup("tools group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(shelf.findGroup("tools"), nullptr) << "groups are found by title, not name";
    EXPECT_EQ(group->members().size(), 2u);
    EXPECT_EQ(shelf.findRecord(6)->parentGroup, shelf.findGroup("Deep"));
    // The cast relies on entry 1 coming from a B line. Its number 4 is read from the L line that
    // follows, not from the book's own line.
    EXPECT_EQ(static_cast<BookRecord*>(shelf.findRecord(1))->linkNumber, 4);
    EXPECT_EQ(shelf.findBook("INNER.INF"), shelf.findRecord(4));
    // Entry 3 has this file name but is a program, and each lookup by kind passes over entries of
    // the other kinds.
    EXPECT_EQ(shelf.findBook("setup"), nullptr);
    EXPECT_EQ(shelf.findProgram("SETUP"), shelf.findRecord(3));
    EXPECT_EQ(shelf.findExtractSingle("data.bin"), shelf.findRecord(6));
    EXPECT_EQ(shelf.findExtractGroup("list.txt"), shelf.findRecord(7));
    // The explicit string_view selects the lookup by text rather than the one by number. Entry 5
    // counts as deleted because its last field is 0.
    EXPECT_EQ(shelf.findRecord(std::string_view("deep")), shelf.findRecord(5)) << "deleted entries are found too";
    EXPECT_EQ(shelf.findRecord(99), nullptr);
}

TEST(BookshelfFile, CrlfFileReadsAsItsLfTwin)
{
    std::string crlf;
    // The saved text is compared with the LF original, so the carriage returns must neither end up
    // in a field nor come back on writing.
    for (char c : version9)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    BookshelfRecord shelf;
    ASSERT_EQ(load(shelf, crlf), NoError);
    EXPECT_EQ(saved(shelf), version9);
}

TEST(BookshelfFile, OlderVersionsConvertToTheCurrentFormat)
{
    // Up to version 6 the security level is a small code. Here the book's 2 becomes 32, the
    // group's 3 becomes 64 and the program's 1 becomes 128.
    const std::string version5 =
        "lxbooksdatafile 5\n"
        "B\t1\t3\t0\tguide.inf|Guide|d|D-1|A|CD1|2\t0\t-1\t1\t1\t0\t\n"
        "L\t2\n"
        "G\t2\t0\tg|Group|d|3\t-1\n"
        "P\t3\t0\t1\tsetup|Setup|d|P|R|CD|1\t-1\t1\t\n"
        "E\n";
    // Fields that version 5 lacks are written with neutral values: an empty last-change text after
    // the description, an empty parameter text for the program, and 0 for protection and, on books
    // and programs, the compressed flag.
    const std::string expected =
        "lxbooksdatafile 9\n"
        "B\t1\t3\t0\tguide.inf|Guide|d||D-1|A|CD1|32\t0\t0\t0\t-1\t1\t1\t0\t\n"
        "L\t2\n"
        "G\t2\t0\tg|Group|d||64\t0\t-1\n"
        "P\t3\t0\t1\tsetup||Setup|d||P|R|CD|128\t0\t0\t-1\t1\t\n"
        "E\n";
    BookshelfRecord shelf;
    ASSERT_EQ(load(shelf, version5), NoError);
    EXPECT_EQ(saved(shelf), expected);

    // Version 3 books have no category or CD label; version 2 is too old.
    BookshelfRecord v3;
    // The signature is in capitals here and still accepted. The level code 0 is the old form of
    // general availability, and the line goes from the entry number straight to the container
    // index.
    ASSERT_EQ(load(v3, "LXBOOKSDATAFILE 3\nB\t8\t0\ta|A|d|P|R|0\t0\t-1\t0\t0\t0\t\n"), NoError);
    EXPECT_EQ(v3.findRecord(8)->securityLevel, SecurityLevel::ga);
    BookshelfRecord v2;
    EXPECT_EQ(load(v2, "lxbooksdatafile 2\n"), OldVersionError);
}

TEST(BookshelfFile, HeaderAndTagErrors)
{
    const std::string bookA = "B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    const std::string bookB = "B\t2\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    // The link flag is 1 here, so the reader expects an L line to follow. The cases that damage
    // that line build on this book.
    const std::string linkBook = "B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t1\t1\t0\t\n";
    const struct {
        std::string text;
        ErrorCodes result;
        unsigned entries;
        std::size_t damagedLine; // 0: read to the end
        TextId what;
    } cases[] = {
        {"lxbooksdatafile 9\n", NoError, 0, 0, TextId::None},
        {"LXBooksDataFile 9\n", NoError, 0, 0, TextId::None},
        {"lxbooksdatafile 10\n", LbsVersionError, 0, 0, TextId::None},
        {"otherfile 10\n", LbsVersionError, 0, 0, TextId::None}, // the version error replaces the signature error
        {"otherfile 9\n", LbsSignatureError, 0, 0, TextId::None},
        {"lxbooksdatafile\n", LbsSignatureError, 0, 0, TextId::None},
        {"", LbsSignatureError, 0, 0, TextId::None},
        {"lxbooksdatafile 9\n\n\n" + bookA + "\n", NoError, 1, 0, TextId::None},
        {"lxbooksdatafile 9\n" + bookA + "7\tjunk\n" + bookB, LbsTagError, 1, 3, TextId::DamagedUnknownLine},
        // An unreadable entry line ends the reading with what came before.
        {"lxbooksdatafile 9\n" + bookA + "\nB\tx\n" + bookB, NoError, 1, 4, TextId::DamagedEntryLine},
        // A file cut off in the middle of its last line.
        {"lxbooksdatafile 9\n" + bookA + "B\t2\t0\t0\tb|b|b||", NoError, 1, 3, TextId::DamagedEntryLine},
        // A link line cut off before its number.
        {"lxbooksdatafile 9\n" + linkBook + "L\t", NoError, 1, 3, TextId::DamagedLinkLine},
        {"lxbooksdatafile 9\r\n" + linkBook + "L\tx\r\n" + bookB, NoError, 1, 3, TextId::DamagedLinkLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BookshelfRecord shelf;
        EXPECT_EQ(load(shelf, c.text), c.result);
        EXPECT_EQ(shelf.entryCount(), c.entries);
        // This works because each table case loads either nothing or a single entry numbered 1, so
        // count and highest number agree.
        EXPECT_EQ(shelf.highestEntryNumber, static_cast<int>(c.entries));
        EXPECT_EQ(shelf.damage().line, c.damagedLine);
        EXPECT_EQ(shelf.damage().what, c.what);
    }
}

// A file is read a piece at a time, each piece ending after a line feed; a
// line that goes on past a piece (a text with a line feed in it, a number on
// the next line) is read again with the next piece. Whatever the size of the
// pieces, the result is that of reading the whole text at once.
TEST(BookshelfFile, AFileReadInPiecesOfAnySizeLoadsAsItsWholeText)
{
    const std::string bookA = "B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    const std::string bookB = "B\t2\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    const std::string linkBook = "B\t3\t0\t0\tc|c|c|||||16\t0\t0\t0\t-1\t1\t1\t0\t\n";
    // The texts put trouble where a piece may end: a header without a line feed, a header number
    // on the next line, line feeds inside a title or between numbers, an L line two lines away
    // from its value, and damaged or cut-off lines. The last text has a line of over 500
    // characters, longer than the largest piece tried, so it has to be gathered from several
    // pieces.
    const std::string texts[] = {
        version9,
        "lxbooksdatafile 9",
        "lxbooksdatafile\n 9\n" + bookA,
        "lxbooksdatafile 9\n" + bookA + "B\t2\t0\t0\tb|a title\non two lines|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n" + bookB,
        "lxbooksdatafile 9\n" + bookA + "B\t2\n\t0\n\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n",
        "lxbooksdatafile 9\n" + linkBook + "L\n\n12\n" + bookA,
        "lxbooksdatafile 9\n" + linkBook + bookA + "L\t5\n",
        "lxbooksdatafile 9\n" + linkBook,
        "lxbooksdatafile 9\n" + bookA + "\n\n7\tjunk\n" + bookB,
        "lxbooksdatafile 9\n" + bookA + "\nB\tx\n" + bookB,
        "lxbooksdatafile 9\n" + bookA + "B\t2\t0\t0\tb|b|b||",
        "lxbooksdatafile 9\r\n" + linkBook + "L\tx\r\n" + bookB,
        "lxbooksdatafile 9\nB\t1\t0\t0\t" + std::string(200, 'f') + "|long|" + std::string(300, 'd') + "|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n" + bookB,
    };
    test::TempDir tmp;
    for (const std::string& text : texts) {
        BookshelfRecord whole;
        // The reading of the whole text is the reference, also for texts that end in damage, so no
        // expected values are listed per text.
        const ErrorCodes expected = load(whole, text);
        writeFile(tmp / "shelf.lbs", text);
        // Sizes go up by one from 1 to 24 and then by seven: 31, 38 and so on to 80. The small
        // sizes move the piece boundary through short lines one character at a time.
        for (std::size_t pieceSize = 1; pieceSize <= 80; pieceSize += pieceSize < 24 ? 1 : 7) {
            SCOPED_TRACE(text + "\nin pieces of " + std::to_string(pieceSize));
            // Reading uses up the stream, so each piece size opens the file anew.
            platform::FileReadStream file;
            ASSERT_EQ(file.open(tmp / "shelf.lbs", 1 << 20), 0);
            platform::ChunkedText pieces(file, pieceSize);
            BookshelfRecord shelf;
            EXPECT_EQ(shelf.loadFrom(pieces), expected);
            EXPECT_EQ(saved(shelf), saved(whole));
            EXPECT_EQ(shelf.entryCount(), whole.entryCount());
            EXPECT_EQ(shelf.highestEntryNumber, whole.highestEntryNumber);
            EXPECT_EQ(shelf.damage().line, whole.damage().line);
            EXPECT_EQ(shelf.damage().what, whole.damage().what);
        }
    }
}

TEST(BookshelfFile, ADamagedShelfIsNeverSavedUntilReadWhole)
{
    test::TempDir tmp;
    test::ScopedRegistry registry;
    const std::string damaged = "lxbooksdatafile 9\n"
                                "B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n"
                                "B\tdamaged\n"
                                "B\t2\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    writeFile(tmp / "shelf.lbs", damaged);
    BookshelfRecord shelf;
    shelf.dataFileName = tmp / "shelf.lbs";
    ASSERT_EQ(shelf.load(), NoError) << "the entries before the damage can be shown";
    // load() returns NoError for a shelf cut short in this way, so a caller has to ask isDamaged()
    // as well before treating the shelf as complete.
    ASSERT_TRUE(shelf.isDamaged());
    EXPECT_EQ(shelf.damage().path, tmp / "shelf.lbs");

    shelf.findRecord(1)->title = "changed";
    shelf.setChanged();
    // The refusal is reported with the tag error code, although reading gave NoError. errorText()
    // for that code then names the file, the line and the kind of damage, which the checks below
    // look for.
    EXPECT_EQ(shelf.save(), LbsTagError);
    EXPECT_EQ(readFile(tmp / "shelf.lbs"), damaged) << "the entry after the damaged line is still there";
    const std::string text = shelf.errorText(LbsTagError);
    EXPECT_NE(text.find(tmp / "shelf.lbs"), std::string::npos) << text;
    EXPECT_NE(text.find("line 3"), std::string::npos) << text;
    EXPECT_NE(text.find(libraxis::text(TextId::DamagedEntryLine)), std::string::npos) << text;

    // Repaired and read again, the shelf saves as any other.
    const std::string repaired = "lxbooksdatafile 9\n"
                                 "B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    writeFile(tmp / "shelf.lbs", repaired);
    // A shelf that is already loaded is not read again, so without unload() the repaired file
    // would not be seen and the damage mark would stay.
    shelf.unload();
    ASSERT_EQ(shelf.load(), NoError);
    EXPECT_FALSE(shelf.isDamaged());
    shelf.setChanged();
    EXPECT_EQ(shelf.save(), NoError);
    EXPECT_EQ(readFile(tmp / "shelf.lbs"), repaired);
}

TEST(BookshelfFile, GroupEndsAndLinkLines)
{
    BookshelfRecord shelf;
    // Trace of the group stack: the first two E lines close inner and outer, and the third finds
    // no open group. The group "empty" therefore starts at the top level, and its own E closes it
    // before the program. An L line takes effect only directly after a book whose link flag is
    // set, and the number 0 there means that the book is no link after all.
    ASSERT_EQ(load(shelf,
                   "lxbooksdatafile 9\n"
                   "G\t1\t0\touter|Outer|d||16\t0\t-1\n"
                   "G\t2\t0\tinner|Inner|d||16\t0\t-1\n"
                   "E\nE\nE\n"  // the third end is ignored
                   "G\t3\t0\tempty|Empty|d||16\t0\t-1\n"
                   "E\n"
                   "L\t9\n"  // after a group's end: no effect
                   "P\t4\t0\t0\tp||P|d|||||16\t0\t0\t-1\t1\t\n"
                   "L\t9\n"  // after a program: no effect
                   "B\t5\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t1\t1\t0\t\n"
                   "L\t0\n"  // clears the book's link flag
                   "B\t6\t0\t0\tc|c|c|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n"
                   "L\t7\n"),  // the book is no link: ignored
              NoError);
    // The top level holds 1, 3, 4, 5 and 6; entry 2 is inside group 1.
    ASSERT_EQ(shelf.records().size(), 5u);
    EXPECT_EQ(shelf.findRecord(2)->parentGroup, shelf.findRecord(1));
    EXPECT_EQ(shelf.findRecord(3)->parentGroup, nullptr) << "the empty group is a sibling of the outer one";
    EXPECT_EQ(shelf.findRecord(4)->parentGroup, nullptr);
    auto* cleared = static_cast<BookRecord*>(shelf.findRecord(5));
    EXPECT_EQ(cleared->isLink, 0);
    EXPECT_EQ(cleared->linkNumber, 0);
    auto* plain = static_cast<BookRecord*>(shelf.findRecord(6));
    EXPECT_EQ(plain->isLink, 0);
    // An ignored L line must leave the default in place; storing 7 here would give the plain book
    // a link number.
    EXPECT_EQ(plain->linkNumber, INVALID_LINK);
    // A group without members still needs its E line, or the entries after it would be read as its
    // members.
    EXPECT_NE(saved(shelf).find("G\t3\t0\tempty|Empty|d||16\t0\t-1\nE\n"), std::string::npos);
}

// The end of an inner group closes that group only: a book after it belongs
// to the outer group, and the file writes back as it was.
TEST(BookshelfFile, TheEndOfAnInnerGroupLeavesTheOuterOneOpen)
{
    const std::string text = "lxbooksdatafile 9\n"
                             "G\t1\t0\touter|Outer|d||16\t0\t-1\n"
                             "G\t2\t0\tinner|Inner|d||16\t0\t-1\n"
                             "B\t3\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n"
                             "E\n"
                             "B\t4\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n"
                             "E\n";
    BookshelfRecord shelf;
    ASSERT_EQ(load(shelf, text), NoError);
    EXPECT_EQ(shelf.findRecord(3)->parentGroup, shelf.findRecord(2));
    EXPECT_EQ(shelf.findRecord(4)->parentGroup, shelf.findRecord(1));
    EXPECT_EQ(shelf.records().size(), 1u);
    EXPECT_EQ(saved(shelf), text);
}

TEST(BookshelfFile, DeeplyNestedGroupsLoadSaveAndDelete)
{
    // The groups are nested 10000 deep with one book, number 10001, in the innermost. Loading,
    // saving or deleting with one nested call per level would need that many stack frames, so this
    // guards against going back to plain recursion.
    std::string text = "lxbooksdatafile 9\n";
    const int depth = 10000;
    for (int i = 1; i <= depth; ++i)
        text += "G\t" + std::to_string(i) + "\t0\tg|g|d||16\t0\t-1\n";
    text += "B\t" + std::to_string(depth + 1) + "\t0\t0\tb|b|b|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n";
    for (int i = 0; i < depth; ++i)
        text += "E\n";
    BookshelfRecord shelf;
    ASSERT_EQ(load(shelf, text), NoError);
    EXPECT_EQ(saved(shelf), text);
    // Entry 1 is the outermost group, so deleting it must take the whole chain and the book with
    // it.
    shelf.deleteRecord(shelf.findRecord(1));
    EXPECT_EQ(shelf.entryCount(), 0u);
    EXPECT_EQ(shelf.records().size(), 0u);
}

TEST(BookshelfTree, AddRemoveAndDeleteKeepBothListsInStep)
{
    // The shelf takes ownership through the unique_ptr, and the raw pointers are kept only to
    // recognise the entries afterwards. They may be used just as long as the entry has not been
    // deleted.
    BookshelfRecord shelf;
    auto* first = new BookRecord(&shelf);
    auto* group = new GroupRecord(&shelf);
    auto* member = new BookRecord(&shelf);
    // The parent is set before adding, because addRecord uses it to choose the list that the entry
    // joins: this book lands in group->members() and not at the top level.
    member->parentGroup = group;
    auto* front = new ProgramRecord(&shelf);
    shelf.addRecord(std::unique_ptr<DBRecord>(first));
    shelf.addRecord(std::unique_ptr<DBRecord>(group));
    shelf.addRecord(std::unique_ptr<DBRecord>(member));
    // The second argument names the entry to insert before. It affects the order among siblings
    // only; in the list of all entries the new one still goes last, at index 3.
    shelf.addRecord(std::unique_ptr<DBRecord>(front), first);
    EXPECT_TRUE(shelf.changed);
    EXPECT_EQ(shelf.records()[0], front);
    EXPECT_EQ(&shelf.allRecords()[3], front) << "all entries keep the order of adding";
    EXPECT_EQ(group->members()[0], member);

    // Holding the result keeps the entry alive, so the pointer "first" can still be compared
    // below.
    const std::unique_ptr<DBRecord> removed = shelf.removeRecord(first);
    EXPECT_EQ(removed.get(), first) << "handed to the caller";
    EXPECT_TRUE(std::ranges::none_of(shelf.allRecords(), [&](const DBRecord& entry) { return &entry == first; }));
    EXPECT_EQ(std::ranges::find(shelf.records(), first), shelf.records().end());

    // Before this the shelf holds group, member and front. The group takes its member along, which
    // leaves front as the single entry in both lists.
    shelf.deleteRecord(group); // and the member below it
    EXPECT_EQ(shelf.entryCount(), 1u);
    EXPECT_EQ(shelf.records().size(), 1u);
}

// findRecord by number keeps hints of where each entry is: every change of
// the tree and of an entry's number must still find the first entry that
// has the number, as a walk of all entries does.
TEST(BookshelfTree, FindingByNumberFollowsAddsRemovalsAndRenumbering)
{
    BookshelfRecord shelf;
    // The slow but plain reference: the first match in the order of all entries, or null.
    auto walk = [&shelf](int number) -> DBRecord* {
        for (DBRecord& entry : shelf.allRecords())
            if (entry.entryNumber == number)
                return &entry;
        return nullptr;
    };
    auto book = [&shelf](int number, GroupRecord* parent = nullptr) {
        auto* entry = new BookRecord(&shelf);
        entry->entryNumber = number;
        entry->parentGroup = parent;
        return entry;
    };
    auto* group = new GroupRecord(&shelf);
    group->entryNumber = 1;
    shelf.addRecord(std::unique_ptr<DBRecord>(group));
    // Every third number goes into the group, 3 to 39, which makes thirteen members. Deleting the
    // group later therefore leaves gaps all through the list of entries.
    for (int number = 2; number <= 40; ++number)
        shelf.addRecord(std::unique_ptr<DBRecord>(book(number, number % 3 == 0 ? group : nullptr)));
    auto* twin = book(7); // a second entry numbered 7 (a file may hold one)
    shelf.addRecord(std::unique_ptr<DBRecord>(twin));
    // With this number a table indexed directly by entry number would need two billion slots, so
    // the hints have to be bounded in some other way.
    auto* huge = book(2'000'000'000);
    shelf.addRecord(std::unique_ptr<DBRecord>(huge));

    // The steps build on each other and must stay in this order. Two of them write entryNumber
    // directly, without a call to the shelf, so a lookup cannot trust a remembered place without
    // checking the number found there. When the first 7 becomes 41, for example, looking for 7 has
    // to move on to the twin.
    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"as added", [] {}},
        {"an entry removed before others", [&] {
             const std::unique_ptr<DBRecord> gone = shelf.removeRecord(shelf.findRecord(4));
         }},
        {"an entry deleted", [&] { shelf.deleteRecord(shelf.findRecord(10)); }},
        {"the first of two with one number renumbered", [&] { walk(7)->entryNumber = 41; }},
        {"an entry renumbered to a free number", [&] { shelf.findRecord(20)->entryNumber = 60; }},
        {"an entry added before others", [&] { shelf.addRecord(std::unique_ptr<DBRecord>(book(61)), shelf.findRecord(2)); }},
        {"a group and its members deleted", [&] { shelf.deleteRecord(group); }},
        {"an entry added with a number in use", [&] { shelf.addRecord(std::unique_ptr<DBRecord>(book(5))); }},
    };
    for (const auto& step : steps) {
        step.change();
        // The list mixes numbers in use, numbers freed by a step such as 4, 10 and 20, and numbers
        // that no entry has, such as -1, 0 and 62, for which both sides give null.
        for (int number : {-1, 0, 1, 2, 3, 4, 5, 7, 10, 20, 39, 40, 41, 60, 61, 62, 2'000'000'000})
            EXPECT_EQ(shelf.findRecord(number), walk(number)) << step.step << ", number " << number;
    }
    EXPECT_EQ(shelf.findRecord(7), twin) << "the second entry numbered 7 is the one left";
    EXPECT_EQ(shelf.findRecord(2'000'000'000), huge);
}

TEST(BookshelfFile, SaveReplacesTheFileAtomically)
{
    test::TempDir tmp;
    test::ScopedRegistry registry;
    writeFile(tmp / "Shelf.LBS", version9);
    BookshelfRecord shelf;
    // The name differs from the stored one in case and separator. Saving must reach the existing
    // Shelf.LBS, which is the file read back below, and not create a second one beside it.
    shelf.dataFileName = tmp.path() + "\\shelf.lbs"; // stored in another case, with backslashes
    ASSERT_EQ(shelf.load(), NoError);
    EXPECT_EQ(shelf.load(), NoError) << "a loaded shelf is not read again";
    shelf.findRecord(3)->title = "Setup 2";
    shelf.setChanged();
    {
        // The block limits the failing file system to this one save; the next save must run
        // without it.
        test::FaultyFileSystem fs;
        fs.writeError = ENOSPC;
        EXPECT_EQ(shelf.save(), LbsWriteError);
        EXPECT_TRUE(shelf.isChanged()) << "a failed save is tried again later";
    }
    // After the failed write the old content is still complete, since the new text did not replace
    // it.
    EXPECT_EQ(readFile(tmp / "Shelf.LBS"), version9);
    ASSERT_EQ(shelf.save(), NoError);
    EXPECT_FALSE(shelf.isChanged());
    EXPECT_NE(readFile(tmp / "Shelf.LBS").find("|Setup 2|"), std::string::npos);

    // A data file whose directory is a regular file cannot be written.
    writeFile(tmp / "plain", "x");
    shelf.dataFileName = tmp / "plain/shelf.lbs";
    // The shelf has no pending change at this point, and save() still tries to write and reports
    // the failure.
    EXPECT_EQ(shelf.save(), LbsWriteError);

    BookshelfRecord missing;
    missing.dataFileName = tmp / "missing.lbs";
    // A missing file gives the same result as an empty text, the signature error, and the shelf
    // stays unloaded.
    EXPECT_EQ(missing.load(), LbsSignatureError);
    EXPECT_FALSE(missing.loaded);

    BookshelfRecord created;
    EXPECT_EQ(created.create(tmp / "new.lbs"), NoError);
    EXPECT_EQ(readFile(tmp / "new.lbs"), "lxbooksdatafile 9\n");
    // create() writes a file with just the header line. It does not count as loading, so load() is
    // still needed before the shelf is used.
    EXPECT_FALSE(created.loaded);
}

TEST(BookshelfFile, PathMacrosInTheDataFileName)
{
    test::TempDir tmp;
    test::ScopedRegistry registry;
    writeFile(tmp / "data/books.lbs", "lxbooksdatafile 9\n");
    // The second path is the one that $+HOME. stands for, as the bitmap test also shows. The paths
    // are handed over by address, so they are declared before the shelf and outlive it.
    const MacroPaths paths{"", tmp.path(), ""};
    BookshelfRecord shelf;
    shelf.setMacroPaths(&paths);
    shelf.dataFileName = "$+HOME.\\DATA\\books.lbs";
    EXPECT_EQ(shelf.load(), NoError);
}

TEST(BookshelfCommandIds, FirstAddedShelfAndStartUpNumbering)
{
    // The highest id is static and keeps its value from earlier shelves and tests; without the
    // reset the first id would depend on the order in which tests run.
    BookshelfRecord::resetHighestCmdId();
    BookshelfRecord added;
    added.setCmdId();
    EXPECT_EQ(added.cmdId, BASE_TOOL_BAR_CMD_ID);

    BookshelfRecord::resetHighestCmdId();
    BookshelfRecord shelves[3];
    for (unsigned i = 0; i < 3; ++i)
        shelves[i].setCmdId(BASE_TOOL_BAR_CMD_ID + i);
    BookshelfRecord later;
    // Without an argument the shelf is numbered on from the highest id given so far, so it cannot
    // share an id with the three shelves above.
    later.setCmdId();
    EXPECT_EQ(later.cmdId, 33027u);
    shelves[0].setCmdId(33000);
    EXPECT_EQ(BookshelfRecord::highestCmdId(), 33027u) << "a smaller id does not lower the highest";
}

// The window makes a bookshelf's tool-bar button from this path (tests/ui
// check the buttons themselves).
TEST(BookshelfBitmap, ThePathHasItsMacrosReplacedAndIsEmptyForTheStandardBitmap)
{
    test::ScopedRegistry registry;
    const MacroPaths paths{"/media/cd", "/opt/lx", "/home/me/lx"};
    BookshelfRecord shelf;
    shelf.setMacroPaths(&paths);
    const struct {
        const char* bitmapName;
        const char* path;
    } cases[] = {
        {"", ""},
        {"$+HOME.\\bitmaps\\shelf.bmp", "/opt/lx/bitmaps/shelf.bmp"},
        {"$+CD.\\shelf.bmp", "/media/cd/shelf.bmp"},
        {"/opt/lx/shelf.bmp", "/opt/lx/shelf.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitmapName);
        // One shelf serves all cases, so a path left over from the case before would show up here.
        shelf.setBitmapName(c.bitmapName);
        EXPECT_EQ(shelf.bitmapPath(), c.path);
    }
}

} // namespace
} // namespace libraxis
