/*
 * Checks how tokens such as "$+HOME." in stored text are replaced by names and directories. The
 * tests begin with the substitution of a single token, go on to the branding names chosen by flag
 * bits and to the three path macros, and end with recognising a token at the start of a text.
 * Inputs are plain values and results are compared as returned, so the tests share no state and
 * may run in any order.
 */
#include <gtest/gtest.h>

#include "common/Branding.h"
#include "common/Macros.h"

#include <string>

namespace libraxis {
namespace {

TEST(Replace, FirstOccurrenceFoundWithoutRegardToCase)
{
    // The closing point belongs to the token, so the text "$+CD" does not match "$+CD." and stays
    // as it is. In "$+HOME.a $+HOME.b" only the first token is replaced.
    const struct {
        const char* text;
        const char* token;
        const char* value;
        const char* expected;
    } cases[] = {
        {"$+home.\\Data\\Books", "$+HOME.", "/opt/lx", "/opt/lx\\Data\\Books"},
        {"$+HOME.a $+HOME.b", "$+HOME.", "X", "Xa $+HOME.b"},
        {"no token here", "$+HOME.", "X", "no token here"},
        {"", "$+CD.", "X", ""},
        {"at end $+CD.", "$+CD.", "", "at end "},
        {"$+CD", "$+CD.", "X", "$+CD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replace(c.text, c.token, c.value), c.expected);
    }
}

TEST(ReplaceInternalMacros, AppliesOnlyTheFlaggedTokens)
{
    // The vendor token stands between two tokens whose flags are set. It has to come through
    // untouched, since its own flag is not passed.
    const std::string text = "$+PRODUCT. by $+VENDOR. ($+PROGRAM.)";
    const std::string expected = std::string(PRODUCTNAME()) + " by $+VENDOR. (" + std::string(PROGRAMNAME()) + ")";
    EXPECT_EQ(ReplaceInternalMacros(text, REPLACE_PRODUCT_MACRO | REPLACE_PROGRAM_MACRO), expected);
    EXPECT_EQ(ReplaceInternalMacros(text, 0), text);
    EXPECT_EQ(ReplaceInternalMacros("$+CONTACT.", REPLACE_CONTACT_MACRO), CONTACTNAME());
    EXPECT_EQ(ReplaceInternalMacros("$+OWNER./$+COMPANY.", REPLACE_OWNER_MACRO | REPLACE_COMPANY_MACRO),
              std::string(OWNERNAME()) + "/" + std::string(COMPANYNAME()));
}

TEST(ReplaceMacros, ExpandsTheThreePathMacrosOnce)
{
    const MacroPaths paths{"/media/cdrom", "/opt/libraxis", "/home/u/libraxis"};
    // The point that ends the token disappears with it, but the backslashes after it are kept:
    // converting separators is not part of this step.
    EXPECT_EQ(replaceMacros("$+CD.\\BOOKS\\a.inf", paths), "/media/cdrom\\BOOKS\\a.inf");
    EXPECT_EQ(replaceMacros("$+home.\\data", paths), "/opt/libraxis\\data");
    EXPECT_EQ(replaceMacros("$+LOCAL.\\notes", paths), "/home/u/libraxis\\notes");
    // The home path may itself begin with the local macro's expansion; each token is replaced once.
    EXPECT_EQ(replaceMacros("$+HOME.;$+LOCAL.;$+CD.", paths), "/opt/libraxis;/home/u/libraxis;/media/cdrom");
}

TEST(MacroToken, OnlyALeadingTokenWithAPointCounts)
{
    // A token runs from the leading "$+" to the first point, whatever lies between. Hence "$+."
    // counts although its name is empty, and "$+CD\\a.b" yields "$+CD\\a.". Where there is no
    // token, the extracted text is empty.
    const struct {
        const char* text;
        bool contains;
        const char* token;
    } cases[] = {
        {"$+CD.\\books", true, "$+CD."},
        {"$+HOME.", true, "$+HOME."},
        {"x$+CD.\\books", false, ""},
        {"$+CD\\books", false, ""},
        {"$+", false, ""},
        {"$", false, ""},
        {"", false, ""},
        {"$+.", true, "$+."},
        {"$+CD\\a.b", true, "$+CD\\a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(containsMacro(c.text), c.contains);
        EXPECT_EQ(extractMacro(c.text), c.token);
    }
}

} // namespace
} // namespace libraxis
