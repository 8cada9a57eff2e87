/*
 * Checks that normalizing a bookshelf, settings or identity file a second time gives the same text
 * as the first time. Each table entry pairs an input with one of three normalizer functions, which
 * load the text into the matching record class and write it out again. The single test runs the
 * chosen function on the input and then on its own output, or expects no output for an input
 * marked as refused.
 */
#include <gtest/gtest.h>

#include "app/AccessControl.h"
#include "app/SettingsFile.h"
#include "library/BookshelfRecord.h"
#include "release/VidFile.h"

#include <optional>
#include <string>

namespace libraxis {
namespace {

// Each normalizer reads a file's text and writes it in the current format;
// nothing when it refuses the file.
std::optional<std::string> normalizeBookshelf(const std::string& text)
{
    BookshelfRecord shelf;
    // Both the return code and the damage mark are asked, because writing a half-read shelf would
    // pass a shortened file off as a whole one.
    if (shelf.loadFromText(text) != NoError || shelf.isDamaged())
        return std::nullopt;
    std::string out;
    shelf.writeHeader(out);
    shelf.writeAllRecords(out);
    return out;
}

std::optional<std::string> normalizeSettings(const std::string& text)
{
    SettingsFile settings;
    BookshelfManager library;
    // read wants a mode to fill, but the text written takes settingsMode, the mode kept in the
    // settings object.
    Mode mode = Mode::user;
    if (settings.read(text, mode, library) != NoError || settings.damage.isDamaged())
        return std::nullopt;
    return settings.write(library, AccessControl::getModeAsString(settings.settingsMode));
}

std::optional<std::string> normalizeVid(const std::string& text)
{
    VidFile vid;
    if (vid.readText(text) != NoError)
        return std::nullopt;
    return vid.toText();
}

struct FixedPointCase {
    const char* name;
    std::optional<std::string> (*normalize)(const std::string&);
    std::string text;
    bool refused; // a damaged file is refused rather than written in part
};

// The inputs on which a second normalization once changed the output again.
const FixedPointCase fixedPointCases[] = {
    {"bookshelf: a link book whose link line is missing", normalizeBookshelf,
     "lxbooksdatafile 9\nB\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t1\t1\t0\t\n", false},
    {"bookshelf: a link line cut off before its number", normalizeBookshelf,
     "lxbooksdatafile 9\nB\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t1\t1\t0\t\nL\t", true},
    {"settings: lines ended by CR CR LF", normalizeSettings,
     "Version 9\r\r\nWELCOME=w.pdf\r\r\nINIT=Hello\r\r\nSEARCH=i.pdx|Docs|T|\r\r\n[Categories]\r\r\n"
     "1\t16\tManuals|User manuals|0 0 255|\r\r\n[Manuals:All]\r\r\nm.lbs\r\r\nm.bmp\r\r\n3\tactive\r\r\n"
     "D\t0\t$+CD.\\books\\\r\r\n\r\r\n",
     false},
    {"identity file: version 1, one release, change ids holding a bar", normalizeVid,
     "lxsviewvidfile 1\nABC0100|01/02/99|x|\r\nInstalled\r\nA|d|m|\nC2\r\n", false},
    {"identity file: version 1, its one release named like a section", normalizeVid,
     "lxsviewvidfile 1\n[DLS]|01/02/03|x|\nOK\n", true},
};

TEST(NormalizeFixedPoint, ASecondNormalizationChangesNothing)
{
    for (const FixedPointCase& c : fixedPointCases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> first = c.normalize(c.text);
        ASSERT_EQ(!first, c.refused);
        if (!first)
            continue;
        const std::optional<std::string> second = c.normalize(*first);
        // An output that its own reader refuses stops the case here, before the empty optional
        // would be dereferenced.
        ASSERT_TRUE(second);
        EXPECT_EQ(*second, *first);
    }
}

} // namespace
} // namespace libraxis
