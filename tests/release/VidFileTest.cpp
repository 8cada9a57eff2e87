/*
 * Exercises identity files of versions 1 to 5: reading them, changing them in memory and writing
 * them back as version 5. Text goes in through readText or, from a temporary directory, through
 * read and readDList, and is checked through toText, write, save and the look-ups. Much of this
 * concerns state a VidFile keeps between calls: the path it holds, whether it is loaded, and the
 * change identifiers with the index over them. Order of calls matters there, since read skips a
 * path that is already loaded while readDList leaves the object not loaded.
 */
#include <gtest/gtest.h>

#include "release/VidFile.h"
#include "support/TestSupport.h"

#include <filesystem>

namespace libraxis {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A version 5 file as this program writes it: two release types, a package,
// finalized and preliminary change identifiers, empty fields.
const std::string version5 =
    "lxsviewvidfile\t5\n"
    "OK\n"
    "ABC0200\n"
    "[DLS]\n"
    "ABC0200|01/02/03|$+ABC.|ABC_CD|LBL-1|SITE9|\n"
    "XYZ0100|04/05/06|$+XYZ.||||\n"
    "\n"
    "[Packages]\n"
    "PKG001|07/08/09|ABC0200|\n"
    "\n"
    "[CHANGE_IDS]\n"
    "ABC0100-001|F|\n"
    "PKG001-001|I|\n"
    "ABC0200-001|F|\n";

// Puts a CR before each LF. The text passed in must have bare LF line ends, or the CR would be
// doubled.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Pairs each identifier with its finalized value, 1 or 0, in the order held. Duplicates stay
// visible, which a map would hide.
std::vector<std::pair<std::string, int>> changeIDsOf(const VidFile& vid)
{
    std::vector<std::pair<std::string, int>> ids;
    for (const ChangeID& c : vid.changeIDs())
        ids.emplace_back(c.id(), c.finalized());
    return ids;
}

TEST(VidFile, Version5FileNormalizesToItselfByteForByte)
{
    TempDir dir;
    writeFile(dir / "lib.vid", version5);
    VidFile vid;
    ASSERT_EQ(vid.read(dir / "lib.vid"), NoError);
    ASSERT_EQ(vid.write(dir / "out.vid"), NoError);
    EXPECT_EQ(readFile(dir / "out.vid"), version5);
    // A successful write makes the destination the held path, so a later save would go to out.vid
    // and not to lib.vid.
    EXPECT_EQ(vid.fileName(), dir / "out.vid");

    // Has to stop the test on failure, because the next line takes the address of element 0.
    ASSERT_EQ(vid.distributions().size(), 2u);
    const DistributionID* abc = &vid.distributions()[0];
    EXPECT_EQ(abc->releaseID, "ABC0200");
    EXPECT_EQ(abc->cdMacro, "$+ABC.");
    EXPECT_EQ(abc->cdLocation, "ABC_CD");
    EXPECT_EQ(abc->cdUniqueLabel, "LBL-1");
    EXPECT_EQ(abc->siteID, "SITE9");
    EXPECT_EQ(vid.getCurrentStatus(), "OK");
    // Compares addresses: the current release is the entry in the list itself, found through the
    // identifier ABC0200 on the file's third line, and not a copy.
    EXPECT_EQ(vid.getCurrentRelease(), abc);
    const std::vector<std::pair<std::string, int>> ids = {
        {"ABC0100-001", 1}, {"PKG001-001", 0}, {"ABC0200-001", 1}};
    EXPECT_EQ(changeIDsOf(vid), ids);
}

TEST(VidFile, CrlfLineEndsReadExactlyAsLf)
{
    VidFile lf, windows;
    ASSERT_EQ(lf.readText(version5), NoError);
    ASSERT_EQ(windows.readText(crlf(version5)), NoError);
    EXPECT_EQ(windows.toText(), lf.toText());
    EXPECT_EQ(windows.getCurrentReleaseID(), "ABC0200"); // no CR left on line-read fields
}

TEST(VidFile, OlderVersionsReadWithEmptyMissingFieldsAndWriteVersion5)
{
    // What version 5 writes after the last distribution entry when there are no packages. The
    // blank line at its start closes the [DLS] section.
    const std::string tail = "\n[Packages]\n\n[CHANGE_IDS]\n";
    // Each row pairs an old file with the version 5 text it must become. In version 1 the line
    // "ABC0100|01/02/99|ignored|rest of line" supplies both the current release and the one
    // distribution entry; what follows the date is dropped, and the next line is the status.
    const struct {
        const char* name;
        std::string file;
        std::string written;
    } cases[] = {
        {"version 1: no sections, the release line also names the current release",
         "lxsviewvidfile\t1\nABC0100|01/02/99|ignored|rest of line\nInstalled\nC1\nC2\n",
         "lxsviewvidfile\t5\nInstalled\nABC0100\n[DLS]\nABC0100|01/02/99|||||\n" + tail + "C1|F|\nC2|F|\n"},
        {"version 2: four distribution fields, no packages, bare identifiers",
         "lxsviewvidfile\t2\nOK\nABC0100\n[DLS]\nABC0100|01/02/99|$+ABC.|VOL1|\n\n[CHANGE_IDS]\nC1\nC2\n",
         "lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nABC0100|01/02/99|$+ABC.|VOL1|||\n" + tail + "C1|F|\nC2|F|\n"},
        {"version 3: identifiers carry their letter",
         "lxsviewvidfile\t3\nOK\nABC0100\n[DLS]\nABC0100|d|$+ABC.|VOL1|\n\n[CHANGE_IDS]\nC1|F|\nC2|I|\n",
         "lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nABC0100|d|$+ABC.|VOL1|||\n" + tail + "C1|F|\nC2|I|\n"},
        {"version 3: a packages section is not read",
         "lxsviewvidfile\t3\nOK\nA\n[DLS]\n\n[Packages]\nP|d|A|\n\n[CHANGE_IDS]\nC1|F|\n",
         "lxsviewvidfile\t5\nOK\nA\n[DLS]\n" + tail + "C1|F|\n"},
        {"version 4: five distribution fields, the fifth is the site",
         "lxsviewvidfile\t4\nOK\nABC0100\n[DLS]\nABC0100|d|$+ABC.|VOL1|S1|\n\n[Packages]\nP1|d|ABC0100|\n\n"
         "[CHANGE_IDS]\nC1|I|\n",
         "lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nABC0100|d|$+ABC.|VOL1||S1|\n\n[Packages]\nP1|d|ABC0100|\n\n"
         "[CHANGE_IDS]\nC1|I|\n"},
        {"signature in capitals, headers in any case, blank lines and junk after the headers",
         "LXSVIEWVIDFILE\t5\nOK\nA\ndls] rest\n\n  A|d|m|l|u|s|junk\n\n[packages]x\n\nP|d|A|\n[change_ids]\nC|f|\n",
         "lxsviewvidfile\t5\nOK\nA\n[DLS]\nA|d|m|l|u|s|\n\n[Packages]\nP|d|A|\n\n[CHANGE_IDS]\nC|F|\n"},
        {"an empty file body",
         "lxsviewvidfile\t5\n\n\n[DLS]\n\n[Packages]\n\n[CHANGE_IDS]\n",
         "lxsviewvidfile\t5\n\n\n[DLS]\n" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VidFile vid;
        ASSERT_EQ(vid.readText(c.file), NoError);
        EXPECT_EQ(vid.toText(), c.written);
        VidFile again; // the current layout is stable
        // Reads the expected text into a fresh object, so a row also proves that a second pass
        // changes nothing more.
        ASSERT_EQ(again.readText(c.written), NoError);
        EXPECT_EQ(again.toText(), c.written);
    }
}

// Three failures are told apart: a wrong signature, a version above 5 and, as VidReadError, the
// other damage listed here. Version 0 belongs to the last group, although a release file accepts
// version 0 as version 1. The version of twenty nines does not fit into 64 bits and must still
// count as too new, not as unreadable.
TEST(VidFile, DamagedFilesGiveTheirErrorCodes)
{
    // The two sides of the length limit: 260 characters are read whole, 261 make the read fail
    // rather than being cut.
    const std::string field260(260, 'x');
    const std::string field261(261, 'x');
    const struct {
        const char* name;
        std::string file;
        ErrorCodes code;
    } cases[] = {
        {"empty file", "", VidSignatureError},
        {"another file's signature", "lxsviewreleasefile\t9\n", VidSignatureError},
        {"version 6", "lxsviewvidfile\t6\nOK\nA\n[DLS]\n", VidVersionError},
        {"a version too large for any number", "lxsviewvidfile\t99999999999999999999\n", VidVersionError},
        {"version 0", "lxsviewvidfile\t0\nOK\nA\n[DLS]\n\n[CHANGE_IDS]\n", VidReadError},
        {"no version", "lxsviewvidfile\tfive\nOK\nA\n[DLS]\n\n[CHANGE_IDS]\n", VidReadError},
        {"signature line only", "lxsviewvidfile\t5\n", VidReadError},
        {"no [DLS] header", "lxsviewvidfile\t5\nOK\nA\n[Packages]\n\n[CHANGE_IDS]\n", VidReadError},
        {"version 2 without [CHANGE_IDS]", "lxsviewvidfile\t2\nOK\nA\n[DLS]\nA|d|m|l|\n", VidReadError},
        {"version 4 without [Packages]", "lxsviewvidfile\t4\nOK\nA\n[DLS]\n\n[CHANGE_IDS]\nC|F|\n", VidReadError},
        {"cut off inside a distribution entry", "lxsviewvidfile\t5\nOK\nA\n[DLS]\nA|d|m", VidReadError},
        {"a field longer than 260 characters",
         "lxsviewvidfile\t5\nOK\nA\n[DLS]\nA|" + field261 + "|m|l|u|s|\n\n[Packages]\n\n[CHANGE_IDS]\n", VidReadError},
        {"a change identifier longer than 260 characters",
         "lxsviewvidfile\t5\nOK\nA\n[DLS]\n\n[Packages]\n\n[CHANGE_IDS]\n" + field261 + "|F|\n", VidReadError},
        {"a field of exactly 260 characters is whole",
         "lxsviewvidfile\t5\nOK\nA\n[DLS]\nA|" + field260 + "|m|l|u|s|\n\n[Packages]\n\n[CHANGE_IDS]\n", NoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VidFile vid;
        EXPECT_EQ(vid.readText(c.file), c.code);
    }
}

TEST(VidFile, ARefusedVersionLeavesTheObjectAsItWas)
{
    VidFile vid;
    ASSERT_EQ(vid.readText(version5), NoError);
    // Differs from the status in version5 and from the one in the refused text, so the check below
    // can tell whether either was read.
    vid.setStatus("in memory");
    // Behind the version line stand a status, a release and an entry that would replace the held
    // ones if reading went on past the version.
    EXPECT_EQ(vid.readText("lxsviewvidfile\t6\nNEW STATUS\nB\n[DLS]\nB|d|m|l|u|s|\n"), VidVersionError);
    EXPECT_EQ(vid.getCurrentStatus(), "in memory");
    EXPECT_EQ(vid.distributions().size(), 2u);
    EXPECT_EQ(vid.changeIDs().size(), 3u);
}

TEST(VidFile, ChangeIdentifierLettersAndCutOffLastRecords)
{
    // Both heads end right after the [CHANGE_IDS] line, so a row's text is the whole list of
    // identifiers. They differ in layout: version 5 has a letter after the identifier, version 2
    // has bare lines.
    const std::string head = "lxsviewvidfile\t5\nOK\nA\n[DLS]\n\n[Packages]\n\n[CHANGE_IDS]\n";
    const std::string head2 = "lxsviewvidfile\t2\nOK\nA\n[DLS]\n\n[CHANGE_IDS]\n";
    using Ids = std::vector<std::pair<std::string, int>>;
    // What completes a last record depends on the layout. With letters it is the | after the
    // identifier: "b|i" counts and "b" does not. In version 2 it is the line end, so "b" without
    // one is lost.
    const struct {
        const char* name;
        std::string file;
        Ids ids;
    } cases[] = {
        {"i and I are preliminary, anything else final", head + "a|i|\nb|I|\nc|F|\nd|x|\ne||\n",
         {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", 1}}},
        {"a last record without any | is dropped", head + "a|I|\nb", {{"a", 0}}},
        {"a last record cut after its letter is kept", head + "a|I|\nb|i", {{"a", 0}, {"b", 0}}},
        {"no line end after the last record", head + "a|F|", {{"a", 1}}},
        {"version 2: a last line without its line end is dropped", head2 + "a\nb", {{"a", 1}}},
        {"the same identifier twice is kept twice", head + "a|F|\nA|I|\n", {{"a", 1}, {"A", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VidFile vid;
        ASSERT_EQ(vid.readText(c.file), NoError);
        // Includes the order and the spelling: "a" and "A" come back as two entries, because
        // reading does not merge identifiers that differ in case.
        EXPECT_EQ(changeIDsOf(vid), c.ids);
    }
}

TEST(VidFile, ReadingTheSamePathAgainKeepsTheChangesMadeInMemory)
{
    TempDir dir;
    writeFile(dir / "lib.vid", version5);
    VidFile vid;
    ASSERT_EQ(vid.read(dir / "lib.vid"), NoError);
    EXPECT_TRUE(vid.isLoaded());
    // These two changes exist in memory alone, so finding them further down shows that no read has
    // replaced the contents.
    vid.addChangeIDNoCheck("NEW-001", 0);
    vid.setStatus("Aborted");
    // Must come after the first read. From here on, reading this path really would end in
    // VidSignatureError, so NoError below means that the file was not opened as an identity file
    // again.
    writeFile(dir / "lib.vid", "not an identity file");

    // Same path in another case: not read again.
    const std::string sameInOtherCase = dir.path() + "/LIB.VID";
    EXPECT_EQ(vid.read(sameInOtherCase), NoError);
    EXPECT_EQ(vid.read(dir / "lib.vid"), NoError);
    EXPECT_TRUE(vid.isChangeIDInList("new-001"));
    EXPECT_EQ(vid.getCurrentStatus(), "Aborted");
    // readDList does nothing once the object is loaded, whatever the path.
    EXPECT_EQ(vid.readDList(dir / "elsewhere.vid"), NoError);

    // Another path is read, and replaces what was held.
    writeFile(dir / "other.vid", "lxsviewvidfile\t5\nOK\nB\n[DLS]\nB|d|m|l|u|s|\n\n[Packages]\n\n[CHANGE_IDS]\nX|F|\n");
    ASSERT_EQ(vid.read(dir / "other.vid"), NoError);
    // Nothing of the first file is mixed in: its two distributions, its package and the unsaved
    // NEW-001 are gone.
    EXPECT_EQ(vid.distributions().size(), 1u);
    EXPECT_EQ(vid.packages().size(), 0u);
    EXPECT_FALSE(vid.isChangeIDInList("NEW-001"));
    EXPECT_EQ(vid.fileName(), dir / "other.vid");

    // A failed read clears the loaded state, so the next read of the first path reads it.
    EXPECT_EQ(vid.read(dir / "lib.vid"), VidSignatureError);
    EXPECT_FALSE(vid.isLoaded());
    // A missing file has its own code, apart from the one for a file with a wrong signature.
    EXPECT_EQ(vid.read(dir / "missing.vid"), FileNotFound);
}

TEST(VidFile, ReadAfterReadDListHoldsEachEntryOnce)
{
    TempDir dir;
    writeFile(dir / "lib.vid", version5);
    VidFile vid;
    ASSERT_EQ(vid.readDList(dir / "lib.vid"), NoError);
    // The object must not count as loaded after the distributions alone. Otherwise read would skip
    // the same path, and a save would write the file without its packages and change identifiers.
    EXPECT_FALSE(vid.isLoaded());
    EXPECT_EQ(vid.distributions().size(), 2u);
    EXPECT_EQ(vid.changeIDs().size(), 0u);
    // The path is held already at this point, so it is the loaded state, not the path alone, that
    // decides whether read goes to the disk.
    EXPECT_EQ(vid.fileName(), dir / "lib.vid");

    ASSERT_EQ(vid.read(dir / "lib.vid"), NoError);
    // Still two: the full read replaces the entries from readDList instead of adding to them.
    EXPECT_EQ(vid.distributions().size(), 2u);
    // Writes to the held path; the comparison then shows that packages and change identifiers came
    // in with the second read.
    ASSERT_EQ(vid.save(), NoError);
    EXPECT_EQ(readFile(dir / "lib.vid"), version5);
}

TEST(VidFile, ReadDListStopsAfterTheDistributionsAndForgivesACutOffEnd)
{
    VidFile vid;
    // Everything after the [DLS] section may be missing or damaged.
    EXPECT_EQ(vid.readText("lxsviewvidfile\t5\nS\nA\n[DLS]\nA|d|$+ABC.|l|u|s|\nB|d|m", VidFile::ReadScope::DistributionList),
              NoError);
    ASSERT_EQ(vid.distributions().size(), 1u); // the cut-off entry is dropped
    // The macro is compared without regard to case.
    EXPECT_EQ(vid.findDistribution("$+abc.")->releaseID, "A");
    EXPECT_EQ(vid.getCurrentStatus(), "S");
    // The shorter scope forgives a damaged end, but the [DLS] header itself is still required.
    EXPECT_EQ(vid.readText("lxsviewvidfile\t5\nS\nA\n[Packages]\n", VidFile::ReadScope::DistributionList), VidReadError);
}

TEST(VidFile, TheCDUniqueLabelIsStampedOnVersion5EntriesByReadOnly)
{
    VidFile vid;
    // Kept in the object and applied by later reads, so it has to be set before the read it is
    // meant for.
    vid.setCDUniqueLabel("DISC-42");
    // Reading the distribution list alone leaves the labels as the file has them, even though one
    // is set.
    ASSERT_EQ(vid.readText(version5, VidFile::ReadScope::DistributionList), NoError);
    EXPECT_EQ(vid.distributions()[0].cdUniqueLabel, "LBL-1");
    EXPECT_EQ(vid.distributions()[1].cdUniqueLabel, "");

    // The full scope replaces the filled label LBL-1 as well as the empty one.
    ASSERT_EQ(vid.readText(version5), NoError);
    for (const DistributionID& d : vid.distributions())
        EXPECT_EQ(d.cdUniqueLabel, "DISC-42");

    // A version 4 file has no label field to replace.
    ASSERT_EQ(vid.readText("lxsviewvidfile\t4\nOK\nA\n[DLS]\nA|d|m|l|S|\n\n[Packages]\n\n[CHANGE_IDS]\n"), NoError);
    // The fifth field of a version 4 entry is the site, so S must not turn up here, and the label
    // set above is not stamped on either.
    EXPECT_EQ(vid.distributions()[0].cdUniqueLabel, "");
}

TEST(VidFile, AddDistributionReplacesTheEntryOfTheReleaseTypeItUpgrades)
{
    // The type to look for comes from the prerequisite if there is one, otherwise from the release
    // itself. The first entry of that type is overwritten in place, and without such an entry the
    // release goes to the end. For ABC0200 over XYZ0100 the type is XYZ, so entry 0 is replaced
    // and both ABC entries stay.
    const struct {
        const char* name;
        const char* releaseID;
        const char* prerequisiteID;
        std::vector<std::string> releases; // releaseID of every entry afterwards
    } cases[] = {
        {"upgrade replaces its prerequisite's type", "ABC0200", "ABC0100", {"XYZ0100", "ABC0200", "ABC0050"}},
        {"without prerequisite: the first entry of its own type", "abc0300", "", {"XYZ0100", "abc0300", "ABC0050"}},
        {"a prerequisite of another type replaces that type", "ABC0200", "XYZ0100", {"ABC0200", "ABC0100", "ABC0050"}},
        {"a new release type is appended", "NEW0100", "", {"XYZ0100", "ABC0100", "ABC0050", "NEW0100"}},
        {"a prerequisite not installed appends", "QRS0200", "QRS0100", {"XYZ0100", "ABC0100", "ABC0050", "QRS0200"}},
        {"only the prerequisite's type is looked for when there is one", "ABC0300", "QRS0100",
         {"XYZ0100", "ABC0100", "ABC0050", "ABC0300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, because addDistribution changes the list the next row would
        // start from.
        VidFile fresh;
        // Two entries of type ABC show that just the first is replaced. ABC0100 has a label, so
        // the empty label passed below must overwrite it rather than leave the old value.
        ASSERT_EQ(fresh.readText("lxsviewvidfile\t5\nOK\nABC0100\n[DLS]\nXYZ0100|d0|$+XYZ.|loc|||\nABC0100|d1|$+ABC.|loc|lbl|s|\n"
                       "ABC0050|d2|$+ABC.|loc|||\n\n[Packages]\n\n[CHANGE_IDS]\n"),
                  NoError);
        EXPECT_EQ(fresh.addDistribution(c.releaseID, c.prerequisiteID, "today", "$+NEW.", "cd", "", "site", "Done"), 1);
        std::vector<std::string> releases;
        for (const DistributionID& d : fresh.distributions())
            releases.push_back(d.releaseID);
        EXPECT_EQ(releases, c.releases);
        // Whichever entry was replaced or appended, the added release becomes the current one,
        // spelled as it was passed in.
        EXPECT_EQ(fresh.getCurrentReleaseID(), c.releaseID);
        EXPECT_EQ(fresh.getCurrentStatus(), "Done");
        const DistributionID* added = fresh.getCurrentRelease();
        // Stops here if the current release has no entry, since the lines below read through the
        // pointer.
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->installDate, "today");
        EXPECT_EQ(added->cdUniqueLabel, ""); // all six fields overwritten
        EXPECT_EQ(added->siteID, "site");
    }
}

TEST(VidFile, AddPackageRecordsEachPackageOnceAndDatesItsRelease)
{
    VidFile vid;
    // Nothing has been read before: an object can also be filled from empty.
    vid.addDistribution("ABC0100", "", "old date", "$+ABC.", "", "", "", "OK");
    // The release is given in another case and must still be matched, so that the package date
    // moves to its entry.
    EXPECT_EQ(vid.addPackage("PKG1", "new date", "abc0100"), 1);
    EXPECT_EQ(vid.findReleaseID("ABC0100")->installDate, "new date");
    // Returns 1 here too, so the result does not tell whether a package was added; the size does.
    EXPECT_EQ(vid.addPackage("pkg1", "later", "ABC0100"), 1); // already recorded: nothing changes
    EXPECT_EQ(vid.packages().size(), 1u);
    EXPECT_EQ(vid.findPackageID("Pkg1")->installDate, "new date");
    EXPECT_EQ(vid.findReleaseID("ABC0100")->installDate, "new date");
    EXPECT_EQ(vid.addPackage("PKG2", "d", "UNKNOWN"), 1); // no entry to date
    // The package is recorded even though its release has no entry.
    EXPECT_EQ(vid.packages().size(), 2u);
}

TEST(VidFile, ChangeIdentifiersAreFoundWithoutRegardToCase)
{
    VidFile vid;
    // An empty identifier is refused by both ways of adding, with and without the check for
    // duplicates.
    EXPECT_EQ(vid.addChangeIDNoCheck("", 1), 0);
    EXPECT_EQ(vid.addChangeID("", 1), 0);
    EXPECT_EQ(vid.changeIDs().size(), 0u);

    EXPECT_EQ(vid.addChangeID("Rel-001", 0), 1);
    // Here 1 means that the identifier is in the list, not that this call put it there.
    EXPECT_EQ(vid.addChangeID("REL-001", 1), 1); // present in another case: not added
    EXPECT_EQ(vid.changeIDs().size(), 1u);
    ASSERT_NE(vid.findChangeID("rel-001"), nullptr);
    // Still 0: the 1 passed with the second call does not finalize the entry already present.
    EXPECT_EQ(vid.findChangeID("rel-001")->finalized(), 0);

    // Without the check a duplicate is added; look-ups find the first, and
    // after its removal the next one.
    EXPECT_EQ(vid.addChangeIDNoCheck("REL-001", 1), 1);
    EXPECT_EQ(vid.changeIDs().size(), 2u);
    // Compares addresses, since by identifier alone the two duplicates would look the same.
    EXPECT_EQ(vid.findChangeID("REL-001"), &vid.changeIDs()[0]);
    // The identifier is taken from the very entry that goes, so the removal is tried with an
    // argument that can belong to the list it changes.
    EXPECT_EQ(vid.removeChangeID(vid.findChangeID("rel-001")->id()), 1);
    ASSERT_NE(vid.findChangeID("rel-001"), nullptr);
    // The value 1 identifies the second duplicate. After a removal the index has to lead to the
    // entry that is left, not to the old position and not to nothing.
    EXPECT_EQ(vid.findChangeID("rel-001")->finalized(), 1);
    EXPECT_EQ(vid.removeChangeID("Rel-001"), 1);
    EXPECT_FALSE(vid.isChangeIDInList("rel-001"));
    // With both duplicates gone there is nothing to remove, which gives 0.
    EXPECT_EQ(vid.removeChangeID("rel-001"), 0);

    // Finalizing through the found entry is what the next write records.
    vid.addChangeIDNoCheck("PKG-7", 0);
    // The look-up returns the held entry itself, so the change reaches the list without another
    // call.
    vid.findChangeID("pkg-7")->setFinalized(1);
    EXPECT_NE(vid.toText().find("PKG-7|F|\n"), std::string::npos);

    // A read replaces the identifiers and the index with them.
    ASSERT_EQ(vid.readText(version5), NoError);
    // An index that outlived the read would still find PKG-7 here.
    EXPECT_FALSE(vid.isChangeIDInList("PKG-7"));
    EXPECT_TRUE(vid.isChangeIDInList("pkg001-001"));
}

TEST(VidFile, ReleaseTypeAndMacroLookUps)
{
    VidFile vid;
    vid.addDistribution("ABC0100", "", "d", "$+ABC.", "", "", "", "OK");
    // Shorter than the three characters of a release type, and the first two letters are those of
    // ABC0100, which comes earlier in the list.
    vid.addDistribution("AB", "", "d", "$+AB .", "", "", "", "OK");
    // The first three characters decide, without regard to case: abc9999 finds ABC0100, while
    // ABD0100 below differs in the third and finds nothing.
    EXPECT_EQ(vid.findReleaseType("abc9999")->releaseID, "ABC0100");
    EXPECT_EQ(vid.findReleaseType("ab")->releaseID, "AB"); // short identifiers compare whole
    EXPECT_EQ(vid.findReleaseType("ABD0100"), nullptr);
    EXPECT_EQ(vid.findDistribution("$+abc.")->releaseID, "ABC0100");
    // The whole macro has to match; without its final dot it is another one.
    EXPECT_EQ(vid.findDistribution("$+ABC"), nullptr);
    EXPECT_EQ(vid.findReleaseID("ABC01"), nullptr); // whole identifier
}

TEST(VidFile, AStatusWithLineBreaksOrOfAnyLengthStillWritesAReadableFile)
{
    // The status takes one line of the file, so CR and LF each become a space: "\r\n" gives two, a
    // lone "\n" one. A long status comes back as 260 characters: "Failed: " has 8, which leaves
    // 252 of the 400.
    const struct {
        const char* name;
        std::string status;
        std::string read; // the status read back
    } cases[] = {
        {"a failure message over several lines", "Failed: The file\nA.INF\r\nwas not found.",
         "Failed: The file A.INF  was not found."},
        {"longer than a line is read", "Failed: " + std::string(400, 'm'), "Failed: " + std::string(252, 'm')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VidFile vid;
        ASSERT_EQ(vid.readText(version5), NoError);
        vid.setStatus(c.status);
        VidFile again;
        ASSERT_EQ(again.readText(vid.toText()), NoError);
        EXPECT_EQ(again.getCurrentStatus(), c.read);
        // The current release is on the line right after the status, so a line break or surplus
        // text spilling over would show up here first.
        EXPECT_EQ(again.getCurrentReleaseID(), "ABC0200");
        EXPECT_EQ(again.changeIDs().size(), 3u);
    }
}

TEST(VidFile, StoredPathsAreMappedToTheFileInAnyCase)
{
    TempDir dir;
    // The mixed case on disk matches neither path used below.
    writeFile(dir / "Data/Lib.vid", version5);
    VidFile vid;
    ASSERT_EQ(vid.read(dir.path() + "\\DATA\\LIB.VID"), NoError);
    // The file does not exist yet, so here the directory is what has to be found: DATA leads to
    // the existing Data, and the new name is kept as given.
    ASSERT_EQ(vid.write(dir.path() + "\\DATA\\copy.vid"), NoError);
    EXPECT_EQ(readFile(dir / "Data/copy.vid"), version5);
}

TEST(VidFile, AFileLargerThanItsLimitIsRefusedUnread)
{
    // NUL bytes (sparse): read, they would be no signature (200); a file a
    // byte over the limit is refused as unreadable before it is read.
    TempDir dir;
    writeFile(dir / "lib.vid", "");
    // One byte over the limit. The file has to exist before resize_file can grow it, hence the
    // empty file written first.
    std::filesystem::resize_file(dir / "lib.vid", VidFile::maxFileBytes + 1);
    VidFile vid;
    EXPECT_EQ(vid.read(dir / "lib.vid"), VidReadError);
    // The refusal holds for the shorter read as well, although that one needs just the start of
    // the file.
    EXPECT_EQ(vid.readDList(dir / "lib.vid"), VidReadError);
}

TEST(VidFile, AFailedWriteReturns202AndLeavesThePreviousFileWhole)
{
    TempDir dir;
    writeFile(dir / "lib.vid", version5);
    VidFile vid;
    ASSERT_EQ(vid.read(dir / "lib.vid"), NoError);

    // A destination whose directory is a regular file cannot be created.
    writeFile(dir / "plain", "x");
    EXPECT_EQ(vid.write(dir / "plain/lib.vid"), VidWriteError);
    // Unlike a successful write, a failed one does not change the held path, so the save further
    // down still goes to lib.vid.
    EXPECT_EQ(vid.fileName(), dir / "lib.vid");

    // A save the file system refuses (the disk is full) keeps the previous file.
    vid.addChangeIDNoCheck("CHANGE-1", 1);
    {
        // The fault ends with this block, so the save after it can succeed.
        test::FaultyFileSystem fs;
        fs.writeError = ENOSPC;
        EXPECT_EQ(vid.save(), VidWriteError);
        EXPECT_EQ(fs.writes, std::vector<std::string>{dir / "lib.vid"}) << "the save goes through the file system";
    }
    EXPECT_EQ(readFile(dir / "lib.vid"), version5);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lib.vid", "plain"})); // no temporary file left
    // The failed save has not lost the change in memory: the same object can be saved again once
    // there is room, and CHANGE-1 then reaches the file.
    EXPECT_EQ(vid.save(), NoError);
    EXPECT_NE(readFile(dir / "lib.vid").find("CHANGE-1|F|"), std::string::npos);
}

} // namespace
} // namespace libraxis
