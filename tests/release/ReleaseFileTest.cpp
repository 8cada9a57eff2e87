/*
 * Exercises reading, normalizing, searching, merging and writing of release files. A test feeds
 * text to readText, or a file in a temporary directory to read, and then compares the records,
 * flattened to strings by idsOf and fieldsOf, or the text that toText and write give back. Where
 * cases sit in a table, the row's name goes into SCOPED_TRACE, so that a failure tells which row
 * broke. Tests share constants and helpers but no objects, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "release/ReleaseFile.h"
#include "support/TestSupport.h"

#include <filesystem>

namespace libraxis {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using Record = ReleaseFile::ReleaseInfoRecord;

// A version 9 file as this program writes it: an upgrade and the base it is
// built on, with an empty field.
const std::string version9 =
    "lxsviewreleasefile\t9\n"
    "ABC0200|2003-02-01|ABC0100|ABC0200U|ABC0200F|Library 2.0|LOC2|VOL2|SITE|\n"
    "ABC0100|2002-01-01||ABC0100F|ABC0100F|Library 1.0|VOL1|VOL1||\n";

// Keeps the order of the records, so a comparison with an expected list checks the order as well
// as the content.
std::vector<std::string> idsOf(const ReleaseFile& file)
{
    std::vector<std::string> ids;
    for (const Record& r : file.records())
        ids.push_back(r.releaseID);
    return ids;
}

// The order here is not that of a version 9 line: the full change file comes before the upgrade
// file and the volume label before the CD location, while the file has both pairs the other way
// round. Expected strings must follow this order.
std::string fieldsOf(const Record& r)
{
    return r.releaseID + "," + r.releaseDate + "," + r.prerequisiteID + "," + r.fullChangeFile + ","
        + r.upgradeChangeFile + "," + r.name + "," + r.volumeLabel + "," + r.cdLocation + "," + r.siteID;
}

TEST(ReleaseFile, Version9FileNormalizesToItselfByteForByte)
{
    TempDir dir;
    writeFile(dir / "release.chg", version9);
    ReleaseFile file;
    ASSERT_EQ(file.read(dir / "release.chg"), NoError);
    ASSERT_EQ(file.write(dir / "out.chg"), NoError);
    EXPECT_EQ(readFile(dir / "out.chg"), version9);
    ASSERT_EQ(file.records().size(), 2u);
    // Reading the fields by name catches what the byte comparison cannot: a reader and a writer
    // that swap the same two fields still give back the same text. The line holds ABC0200U before
    // ABC0200F and LOC2 before VOL2; the string has them reversed.
    EXPECT_EQ(fieldsOf(file.records()[0]), "ABC0200,2003-02-01,ABC0100,ABC0200F,ABC0200U,Library 2.0,VOL2,LOC2,SITE");

    ReleaseFile windows; // CRLF reads as LF
    std::string crlf;
    for (char c : version9)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(windows.readText(crlf), NoError);
    // The text written has bare LF again, so the line ends of the input are not carried over.
    EXPECT_EQ(windows.toText(), version9);
}

TEST(ReleaseFile, OlderVersionsReadWithTheirDefaults)
{
    // Each row gives one old line in two forms: fields in the order of fieldsOf, written in the
    // order of a version 9 line. In version 1 the single change file BASE fills both change file
    // fields, and VOL serves as label and location, hence "BASE,BASE,Name,VOL,VOL," with an empty
    // site.
    const struct {
        const char* name;
        std::string file;
        std::string fields; // of the one record read
        // The record line alone; the loop puts the version 9 header in front of it.
        std::string written;
    } cases[] = {
        {"version 1: six fields", "lxsviewreleasefile\t1\nR1|d|P0|BASE|Name|VOL|\n",
         "R1,d,P0,BASE,BASE,Name,VOL,VOL,", "R1|d|P0|BASE|BASE|Name|VOL|VOL||\n"},
        {"version 2: the CD location before the label", "lxsviewreleasefile\t2\nR1|d|P0|BASE|Name|LOC|VOL|\n",
         "R1,d,P0,BASE,BASE,Name,VOL,LOC,", "R1|d|P0|BASE|BASE|Name|LOC|VOL||\n"},
        {"version 3: the upgrade file before the full one", "lxsviewreleasefile\t3\nR1|d|P0|UP|BASE|Name|LOC|VOL|\n",
         "R1,d,P0,BASE,UP,Name,VOL,LOC,", "R1|d|P0|UP|BASE|Name|LOC|VOL||\n"},
        {"version 4: the site last", "lxsviewreleasefile\t4\nR1|d|P0|UP|BASE|Name|LOC|VOL|S|\n",
         "R1,d,P0,BASE,UP,Name,VOL,LOC,S", "R1|d|P0|UP|BASE|Name|LOC|VOL|S|\n"},
        {"version 9: empty upgrade file and location take their defaults",
         "lxsviewreleasefile\t9\nR1|d|||BASE|Name||VOL||\n", "R1,d,,BASE,BASE,Name,VOL,VOL,",
         "R1|d||BASE|BASE|Name|VOL|VOL||\n"},
        {"version 0 and signature in capitals: the fields of version 1",
         "LXSVIEWRELEASEFILE 0\nR1|d|P0|BASE|Name|VOL|\n", "R1,d,P0,BASE,BASE,Name,VOL,VOL,",
         "R1|d|P0|BASE|BASE|Name|VOL|VOL||\n"},
        {"up to ten characters after the last field are ignored",
         "lxsviewreleasefile\t9\nR1|d|P|U|F|N|L|V|S|   junk\n", "R1,d,P,F,U,N,V,L,S", "R1|d|P|U|F|N|L|V|S|\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseFile file;
        ASSERT_EQ(file.readText(c.file), NoError);
        // Has to stop the test on failure, because the next line takes element 0.
        ASSERT_EQ(file.records().size(), 1u);
        EXPECT_EQ(fieldsOf(file.records()[0]), c.fields);
        EXPECT_EQ(file.toText(), "lxsviewreleasefile\t9\n" + c.written);
    }
}

TEST(ReleaseFile, ErrorsAndTheLastRecord)
{
    // A well-formed header and record from which the rows are built, so that a row differs from a
    // good file just in the part it is about.
    const std::string header = "lxsviewreleasefile\t9\n";
    const std::string r1 = "R1|d|P|U|F|N|L|V|S|\n";
    const struct {
        const char* name;
        std::string file;
        ErrorCodes code;
        // Records held after the read, checked for failing reads too: the row with the 261
        // character field expects ReleaseReadError and still R1.
        std::vector<std::string> ids;
    } cases[] = {
        {"empty file", "", ReleaseSignatureError, {}},
        {"another signature", "lxsviewvidfile\t5\n", ReleaseSignatureError, {}},
        {"version 10", "lxsviewreleasefile\t10\n" + r1, ReleaseVersionError, {}},
        {"a version too large for any number", "lxsviewreleasefile\t99999999999\n" + r1, ReleaseVersionError, {}},
        {"a version that is no number", "lxsviewreleasefile\tnine\n" + r1, ReleaseReadError, {}},
        {"a field longer than 260 characters keeps the records before it",
         header + r1 + "R2|" + std::string(261, 'x') + "|P|U|F|N|L|V|S|\n", ReleaseReadError, {"R1"}},
        {"no records", header, NoError, {}},
        {"a last record without its final | is dropped", header + r1 + "R2|d|P|U|F|N|L|V|S", NoError, {"R1"}},
        {"a last record with its | and no line end is kept", header + r1 + "R2|d|P|U|F|N|L|V|S|", NoError,
         {"R1", "R2"}},
        {"blank lines at the end are harmless", header + r1 + "\n\n", NoError, {"R1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseFile file;
        EXPECT_EQ(file.readText(c.file), c.code);
        EXPECT_EQ(idsOf(file), c.ids);
    }
}

TEST(ReleaseFile, EveryReadReadsTheFileAgain)
{
    TempDir dir;
    ReleaseFile file;
    // The object stays usable after the failure: the same one reads the file once it exists.
    EXPECT_EQ(file.read(dir / "release.chg"), FileNotFound);
    writeFile(dir / "release.chg", version9);
    ASSERT_EQ(file.read(dir / "release.chg"), NoError);
    // The path was read a moment ago, so NEW can appear below just if the second read goes to the
    // disk. VidFile differs here: it skips a path it has already loaded.
    writeFile(dir / "release.chg", "lxsviewreleasefile\t9\nNEW|d|||F|N||V||\n");
    ASSERT_EQ(file.read(dir.path() + "\\RELEASE.CHG"), NoError); // a stored path, in any case
    // One identifier, not three: a read replaces the earlier records and does not append to them.
    EXPECT_EQ(idsOf(file), std::vector<std::string>{"NEW"});
    // A refused file leaves the records alone.
    writeFile(dir / "release.chg", "lxsviewreleasefile\t10\n");
    EXPECT_EQ(file.read(dir / "release.chg"), ReleaseVersionError);
    EXPECT_EQ(idsOf(file), std::vector<std::string>{"NEW"});
}

TEST(ReleaseFile, FindByReleaseAndByPrerequisite)
{
    ReleaseFile file;
    ASSERT_EQ(file.readText(version9), NoError);
    // version9 lists ABC0200 before ABC0100, and both fit "ABC0?00", so the first match is
    // ABC0200. The same pattern tried on prerequisites fits the ABC0100 that ABC0200 names, which
    // again gives ABC0200.
    const struct {
        const char* id;
        const char* release;   // found by findReleaseId, "" for none
        const char* upgrading; // found by findPreReqId, "" for none
    } cases[] = {
        {"abc0100", "ABC0100", "ABC0200"},
        {"ABC0?00", "ABC0200", "ABC0200"}, // "?" makes a wildcard pattern: the first match
        {"ABC*", "", ""},                  // without "?" the whole text is compared
        {"ABC010", "", ""},
        {"", "", "ABC0100"},               // the base release has no prerequisite
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Both look-ups return null when nothing matches; the conditional turns that into "", the
        // table's mark for a miss.
        const Record* release = file.findReleaseId(c.id);
        EXPECT_EQ(release ? release->releaseID : "", c.release);
        const Record* upgrading = file.findPreReqId(c.id);
        EXPECT_EQ(upgrading ? upgrading->releaseID : "", c.upgrading);
    }
}

TEST(ReleaseFile, AddReleasePutsTheRecordFirstWithTheBasesItBringsIn)
{
    // The medium: release 4 upgrades 3, which upgrades 2, which upgrades 1.
    ReleaseFile medium;
    // R2 stands before R3 on purpose. The expected result R4, R3, R2, R1 differs from this order,
    // so it can come about just by following the prerequisites.
    ASSERT_EQ(medium.readText("lxsviewreleasefile\t9\n"
                              "R4|d|R3|U4|F4|Four|V|V||\n"
                              "R2|d|R1|U2|F2|Two|V|V||\n"
                              "R3|d|R2|U3|F3|Three|V|V||\n"
                              "R1|d||F1|F1|One|V|V||\n"),
              NoError);
    // These point into the records of medium, which therefore must not be read again or changed
    // while the table is in use.
    const Record* r4 = medium.findReleaseId("R4");
    const Record* r3 = medium.findReleaseId("R3");

    const struct {
        const char* name;
        std::string installed;
        const Record* record;
        // 1 when the record was added, however many bases came with it; 0 when nothing changed.
        int result;
        std::vector<std::string> ids;
    } cases[] = {
        {"nothing installed: the whole chain comes in, newest first", "", r4, 1, {"R4", "R3", "R2", "R1"}},
        {"the walk stops at a release already listed", "X|d|||F|N|V|V||\nR2|d|R1|U|F|N|V|V||\n", r4, 1,
         {"R4", "R3", "X", "R2"}},
        {"an upgrade over its installed prerequisite adds itself only", "R3|d|R2|U|F|N|V|V||\n", r4, 1, {"R4", "R3"}},
        {"a release already listed, in another case, changes nothing", "r3|d|||F|N|V|V||\n", r3, 0, {"r3"}},
        {"no record", "R1|d|||F|N|V|V||\n", nullptr, 0, {"R1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseFile installed;
        ASSERT_EQ(installed.readText("lxsviewreleasefile\t9\n" + c.installed), NoError);
        // The second argument is where the prerequisites are looked up. In the second row R4
        // brings in R3, the walk ends at the listed R2, and the two new records go in front of X
        // as a group.
        EXPECT_EQ(installed.addRelease(c.record, medium), c.result);
        EXPECT_EQ(idsOf(installed), c.ids);
    }

    // The record added is a copy with every field.
    ReleaseFile installed;
    ASSERT_EQ(installed.addRelease(r4, medium), 1);
    EXPECT_NE(&installed.records()[0], r4);
    EXPECT_EQ(fieldsOf(installed.records()[0]), fieldsOf(*r4));
}

TEST(ReleaseFile, APrerequisiteCycleEndsTheWalk)
{
    ReleaseFile medium;
    // A leads into the loop B, C, B without being part of it, so a check against the starting
    // record alone would not end the walk. S names itself.
    ASSERT_EQ(medium.readText("lxsviewreleasefile\t9\nA|d|B|U|F|N|V|V||\nB|d|C|U|F|N|V|V||\nC|d|B|U|F|N|V|V||\n"
                              "S|d|S|U|F|N|V|V||\n"),
              NoError);
    ReleaseFile installed;
    EXPECT_EQ(installed.addRelease(medium.findReleaseId("A"), medium), 1);
    // B is met a second time after C and is already listed by then, so each record appears once.
    EXPECT_EQ(idsOf(installed), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(installed.addRelease(medium.findReleaseId("S"), medium), 1); // its own prerequisite
    EXPECT_EQ(idsOf(installed), (std::vector<std::string>{"S", "A", "B", "C"}));
}

TEST(ReleaseFile, AFileLargerThanItsLimitIsRefusedUnread)
{
    // NUL bytes (sparse): read, they would be no signature (300); a file a
    // byte over the limit is refused as unreadable before it is read.
    TempDir dir;
    writeFile(dir / "release.chg", "");
    // resize_file needs an existing file, hence the empty one written first. Growing it by this
    // call gives the size without writing the bytes out.
    std::filesystem::resize_file(dir / "release.chg", ReleaseFile::maxFileBytes + 1);
    ReleaseFile file;
    EXPECT_EQ(file.read(dir / "release.chg"), ReleaseReadError);
}

TEST(ReleaseFile, AFailedWriteReturns302AndLeavesThePreviousFileWhole)
{
    TempDir dir;
    writeFile(dir / "release.chg", version9);
    ReleaseFile file;
    ASSERT_EQ(file.read(dir / "release.chg"), NoError);
    writeFile(dir / "plain", "x");
    // A regular file stands where the path needs a directory, so the destination cannot be
    // created, whatever rights the test runs with.
    EXPECT_EQ(file.write(dir / "plain/release.chg"), ReleaseWriteError);

    ReleaseFile medium;
    // The added records make the text in memory differ from the file on disk, so the comparison at
    // the end would notice even a partly written new file.
    std::string many = "lxsviewreleasefile\t9\n";
    for (int i = 0; i < 500; ++i)
        many += "N" + std::to_string(i) + "|d|||F|Name|V|V||\n";
    ASSERT_EQ(medium.readText(many), NoError);
    for (const Record& r : medium.records())
        file.addRelease(&r, medium);
    {
        // Lives in this block alone, so the fault is over before the file is read back.
        test::FaultyFileSystem fs;
        // ENOSPC is the system's error for a full disk.
        fs.writeError = ENOSPC;
        EXPECT_EQ(file.write(dir / "release.chg"), ReleaseWriteError);
        EXPECT_EQ(fs.writes, std::vector<std::string>{dir / "release.chg"}) << "the save goes through the file system";
    }
    EXPECT_EQ(readFile(dir / "release.chg"), version9);
}

} // namespace
} // namespace libraxis
