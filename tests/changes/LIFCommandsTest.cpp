/*
 * Checks how change commands are read from text lines, written back and described for display. A
 * shared constant table holds one line per command class; the first two tests walk it through
 * readFields and written, so a new class needs a row there to be covered by them. Further tests
 * use small tables or inline lines for older versions, typed fields, built titles, number
 * accessors, names and malformed input. The keyword is never part of what a command reads, but it
 * is part of what it writes. Each case builds its own commands and scanners, so no test depends on
 * another having run.
 */
#include <gtest/gtest.h>

#include "changes/LIFCommands.h"

#include <functional>
#include <memory>
#include <string>

namespace libraxis {
namespace {

using Factory = std::function<std::unique_ptr<LIFCommands>()>;

// Hides the concrete class behind a plain callable, so rows for different command classes fit in
// one array. The lambda captures nothing and creates a new command on each call, so cases never
// share command state.
template <typename Command>
Factory make()
{
    return [] { return std::make_unique<Command>(); };
}

// Starts from an empty string, so a comparison with the result covers the whole output, keyword
// and line end included.
std::string written(const LIFCommands& command)
{
    std::string out;
    command.write(out);
    return out;
}

// Reads the fields of one line (its keyword already consumed) into a new command.
std::unique_ptr<LIFCommands> readFields(const Factory& factory, const std::string& fields, unsigned version,
                                        int* result = nullptr)
{
    // The command is returned after the scanner is gone, and often after the text is gone too,
    // because callers pass temporary strings. The tests then inspect it, so read must leave
    // nothing in the command that points into either of them.
    auto command = factory();
    TextScanner in(fields);
    const int read = command->read(in, version);
    // The command is returned whether or not read succeeded. A caller that needs to tell the two
    // apart has to pass result, where 1 means success and 0 failure.
    if (result)
        *result = read;
    return command;
}

struct LineCase {
    // Must agree with factory: the copy test picks rows by kind and then casts the command to the
    // matching class without a runtime check.
    unsigned kind;
    Factory factory;
    // Ends with its separating space, because it is joined directly to fields to form the expected
    // line.
    const char* keyword;
    // Has to be spelled the way write spells it, since the output is compared character by
    // character: A or D for the archive flag, for instance, not a lower-case letter. Spaces inside
    // a field count as well; the " d " in the Add Extract Single row must come back with both of
    // them.
    const char* fields; // a full version-9 line after the keyword
    // Shows only part of the line, and not always the first number: the Add Link row holds 12 and
    // 13, and its text names #13.
    const char* display;
};

// One version-9 line per command class; the keyword is what the class writes.
const LineCase versionNineLines[] = {
    {LIF_COMMENT, make<CommentCmd>(), "* ", "Release notes follow\n", "Comment: Release notes follow"},
    {LIF_ADD_BOOK, make<AddBookCmd>(), "Add Book ",
     "customer|Shelf|C1|none|7|$+CD.\\books|A|guide.inf|doc|internal|User Guide|A guide|D-1|2|CD1|new book|12|3|4|X1|1|1|\n",
     "Add Book \"User Guide\" to Shelf new book"},
    {LIF_ADD_BOOKSHELF, make<AddBookshelfCmd>(), "Add Shelf ", "customer|Tools|C2||tools.lbs|tools.bmp|All tools|why|2|5|X2|\n",
     "Add Bookshelf Tools:All tools why"},
    {LIF_ADD_EXTRACT_SINGLE, make<AddExtractSingleCmd>(), "Add Extract Single ",
     "customer|Shelf|C3|!C0|1|pkg|A|a.lcp|win|a.hlp|service|Help| d |P|R|CD|r|4|2|0|X|2|1|\n",
     "Add Extract Single \"Help\" to Shelf r"},
    {LIF_ADD_EXTRACT_GROUP, make<AddExtractGroupCmd>(), "Add Extract Group ",
     "customer|Shelf|C4||1|pkg|D|b.lcp|hlp|ga|Group|d|P|R|CD|r|5||0|X|0|0|\n",
     "Add Extract Group \"Group\" to Shelf r"},
    {LIF_ADD_GROUP, make<AddGroupCmd>(), "Add Group ", "customer|Shelf|C5||0|distributor|Tools|desc|r|6|2|3|X|2|\n",
     "Add Group \"Tools\" to Shelf r"},
    {LIF_ADD_LINK, make<AddLinkCmd>(), "Add Link ", "customer|Shelf|C6||12|13|ga|r|X|\n", "Add Link to #13 in Shelf r"},
    {LIF_ADD_PROGRAM, make<AddProgramCmd>(), "Add Program ",
     "customer|Shelf|C7||0|bin|D|setup|-q -x|internal|Setup|d|P|R|CD|r|8|7|0|X|0|1|\n",
     "Add Program \"Setup\" to Shelf r"},
    {LIF_ADD_CATEGORY, make<AddCategoryCmd>(), "Add Category ", "Manuals|C8||4|All manuals|255|128|0|2|service|r|X|\n",
     "Add Category Manuals r"},
    {LIF_ADD_SEARCH_INDEX, make<AddSearchIndexCmd>(), "Add XSearchIndex ", "idx\\a.idx|C9||Index A|1|r|X|\n",
     "Add SearchIndex idx\\a.idx r"},
    {LIF_DELETE_BOOK, make<DeleteBookCmd>(), "Delete Book ", "customer|Shelf|C10||dir|a.inf|Old|r|3|X|\n",
     "Delete Book \"Old\" from Shelf r"},
    {LIF_DELETE_BOOKSHELF, make<DeleteBookshelfCmd>(), "Delete Shelf ", "customer|Shelf|C11||r|X|\n",
     "Delete Bookshelf Shelf r"},
    {LIF_DELETE_EXTRACT_SINGLE, make<DeleteExtractSingleCmd>(), "Delete Extract Single ",
     "customer|Shelf|C12||dir|a.hlp|Old|r|3|X|\n", "Delete Extract Single \"Old\" from Shelf r"},
    {LIF_DELETE_EXTRACT_GROUP, make<DeleteExtractGroupCmd>(), "Delete Extract Group ",
     "customer|Shelf|C13||dir|a.lcp|Old|r|3|X|\n", "Delete Extract Group \"Old\" from Shelf r"},
    {LIF_DELETE_GROUP, make<DeleteGroupCmd>(), "Delete Group ", "customer|Shelf|C14||g1|Tools|r|4|X|\n",
     "Delete Group \"Tools\" from Shelf r"},
    {LIF_DELETE_LINK, make<DeleteLinkCmd>(), "Delete Link ", "customer|Shelf|C15||12|13|r|X|\n",
     "Delete Link to #13 in Shelf r"},
    {LIF_DELETE_PROGRAM, make<DeleteProgramCmd>(), "Delete Program ", "customer|Shelf|C16||bin|setup|Setup|r|8|X|\n",
     "Delete Program \"Setup\" from Shelf r"},
    {LIF_DELETE_BOOKSHELF_FOREVER, make<DeleteBookshelfForeverCmd>(), "Delete INIEntry ", "customer|Shelf|C17||3|r|X|\n",
     "Delete Bookshelf(Forever) Shelf r"},
    {LIF_DELETE_FILE, make<DeleteFileCmd>(), "Delete File ", "customer|C18||$+LOCAL.\\tmp\\|a.txt|r|\n",
     "Delete File \"$+LOCAL.\\tmp\\a.txt r"},
    {LIF_DELETE_ENTRY, make<DeleteEntryCmd>(), "Delete Entry ", "customer|Shelf|C19||9|r|X|\n",
     "Delete Entry(Forever) Shelf r"},
    {LIF_DELETE_CATEGORY, make<DeleteCategoryCmd>(), "Delete Category ", "C20||4|r|X|\n", "Delete CategoryID 4 r"},
    {LIF_DELETE_SEARCH_INDEX, make<DeleteSearchIndexCmd>(), "Delete XSearchIndex ", "C21||idx\\a.idx|r|X|\n",
     "Delete SearchIndexID idx\\a.idx r"},
    {LIF_DELETE_CHANGE_ID, make<DeleteChangeIDCmd>(), "Delete VIDChangeID ", "customer|C22||C1|r|\n",
     "Delete VIDChangeID \"C1 r"},
    {LIF_EDIT_LBS_ENTRY, make<EditLBSEntryCmd>(), "Edit Entry ", "customer|Shelf|C23||5|Title|New|r|X|\n",
     "Edit Entry in Shelf change Title to New r"},
    {LIF_EDIT_INI_INDEX, make<EditIniIndexCmd>(), "Edit IniIndex ", "customer|Shelf|C24||3|$+CD.\\new|A|r|X|\n",
     "Edit Entry in Shelf change 3 to $+CD.\\new r"},
    {LIF_EDIT_INI_HEADER, make<EditIniHeaderCmd>(), "Edit Header ", "customer|Shelf|C25||Bitmap|b.bmp|r|X|\n",
     "Edit Entry in Shelf change Bitmap to b.bmp r"},
    {LIF_COPY_LBS_ENTRY, make<CopyLBSEntryCmd>(), "Edit Copy ", "customer|Shelf|C26||5|Other|9|r|X|\n",
     "Edit Copy Shelf # 5 to Other # 9 r"},
    {LIF_FILE_RENAME, make<FileRenameCmd>(), "File Rename ", "C27||a.txt|b.txt|r|\n", "File Rename From a.txt To b.txt"},
    {LIF_FILE_COPY, make<FileCopyCmd>(), "File Copy ", "C28||$+CD.\\a.txt|$+LOCAL.\\|r|1\n",
     "File copy From $+CD.\\a.txt To $+LOCAL.\\"},
    {LIF_REPLACE_BOOK, make<ReplaceBookCmd>(), "Replace Book ",
     "customer|Shelf|C29||7|dir|D|guide.inf|hlp|ga|Guide|d|D|R|CD|r|12|12|0|X|0|0|\n",
     "Replace Book \"Guide\" to Shelf r"},
    {LIF_REPLACE_EXTRACT_SINGLE, make<ReplaceExtractSingleCmd>(), "Replace Extract Single ",
     "customer|Shelf|C30||1|pkg|A|a.lcp|doc|a.pdf|ga|Help|d|P|R|CD|r|4|4|0|X|0|1|\n",
     "Replace Extract Single \"Help\" to Shelf r"},
    {LIF_REPLACE_EXTRACT_GROUP, make<ReplaceExtractGroupCmd>(), "Replace Extract Group ",
     "customer|Shelf|C31||1|pkg|A|b.lcp|doc|ga|Group|d|P|R|CD|r|5|5|0|X|0|1|\n",
     "Replace Extract Group \"Group\" to Shelf r"},
    {LIF_REPLACE_GROUP, make<ReplaceGroupCmd>(), "Replace Group ", "customer|Shelf|C32||0|ga|Tools|d|r|6|6|0|X|1|\n",
     "Replace Group \"Tools\" to Shelf r"},
    {LIF_REPLACE_LINK, make<ReplaceLinkCmd>(), "Replace Link ", "customer|Shelf|C33||12|13|internal|r|X|\n",
     "Replace link to #13 in Shelf r"},
    {LIF_REPLACE_PROGRAM, make<ReplaceProgramCmd>(), "Replace Program ",
     "customer|Shelf|C34||0|bin|D|setup||ga|Setup|d|P|R|CD|r|8|8|0|X|0|0|\n",
     "Replace Program \"Setup\" to Shelf r"},
    {LIF_REPLACE_CATEGORY, make<ReplaceCategoryCmd>(), "Replace Category ", "Manuals|C35||4|Manuals|1|2|3|ga|r|X|\n",
     "Replace Category Manuals r"},
    {LIF_SEARCH_ADD_ENTRY, make<SearchAddEntryCmd>(), "Search Add Entry ", "C36||Shelf|12|$+CD.\\s.dat|r|X|\n",
     "Search Add Entry From $+CD.\\s.dat"},
    {LIF_SEARCH_ADD_STRINGS, make<SearchAddStringsCmd>(), "Search Add Strings ", "C37||s.dat|r|X|\n",
     "Search Add Strings From s.dat"},
    {LIF_SEARCH_ADD_KEYS, make<SearchAddKeysCmd>(), "Search Add Keys ", "C38||k.dat|r|X|\n", "Search Add Keys From k.dat"},
    {LIF_SEARCH_DELETE_STRINGS, make<SearchDeleteStringsCmd>(), "Search Delete Strings ", "C39||s.dat|r|X|\n",
     "Search Delete Strings From s.dat"},
    {LIF_SEARCH_DELETE_KEYS, make<SearchDeleteKeysCmd>(), "Search Delete Keys ", "C40||k.dat|r|X|\n",
     "Search Delete Keys From k.dat"},
    {LIF_SET_SITE_ID, make<SetFileServerSiteIDCmd>(), "Other SetSiteID ", "customer|C41||SITE7|R2|r|\n",
     "Other SetSiteID \"R2 SITE7 r"},
};

// Reading followed by writing must give the same text, which proves that no field is lost,
// reordered or reformatted on the way. Display text is checked separately because it draws on only
// some of the fields.
TEST(ChangeCommandLine, EveryKindReadsItsVersionNineLineAndWritesItBackUnchanged)
{
    for (const auto& c : versionNineLines) {
        // Puts the keyword into failure messages; without it, a failing row in this loop could not
        // be told from the others.
        SCOPED_TRACE(c.keyword);
        int result = 0;
        // The constant goes in as the version argument, not as a command kind. It has to select
        // the full layout, because these rows contain every field.
        const auto command = readFields(c.factory, c.fields, LIF_EXTRACT_SINGLE, &result);
        EXPECT_EQ(result, 1);
        // The factory passes no arguments, so the class itself has to supply its kind.
        EXPECT_EQ(command->kind, c.kind);
        const std::string line = std::string(c.keyword) + c.fields;
        EXPECT_EQ(written(*command), line);
        EXPECT_EQ(command->display(), c.display);

        // The written line reads back into an equal command.
        const auto again = readFields(c.factory, line.substr(std::string_view(c.keyword).size()), LIF_EXTRACT_SINGLE);
        // The text read the second time is the expected line with its keyword cut off, which
        // equals the written output whenever the comparison above held.
        EXPECT_EQ(written(*again), line);
        EXPECT_EQ(again->display(), command->display());
        // The title is compared on its own because some classes build it from other fields. Edit
        // Entry, for example, writes Title and New as separate fields and never writes the joined
        // title.
        EXPECT_EQ(again->title, command->title);
        EXPECT_EQ(again->changeID, command->changeID);
    }
}

TEST(ChangeCommandLine, CopiesKeepEveryField)
{
    for (const auto& c : versionNineLines) {
        SCOPED_TRACE(c.keyword);
        const auto command = readFields(c.factory, c.fields, LIF_EXTRACT_SINGLE);
        if (c.kind == LIF_ADD_BOOK) {
            // The cast is valid because the row's kind was checked just before and its factory
            // creates exactly this class. Comparing the written lines covers all the fields that
            // write puts out in one step.
            const AddBookCmd copy(*static_cast<const AddBookCmd*>(command.get()));
            EXPECT_EQ(written(copy), written(*command));
            EXPECT_EQ(copy.kind, LIF_ADD_BOOK);
        }
        // This title is derived while reading, from the fields Title and New. The copy is never
        // read, so it can only have the value if copying carries it over.
        if (c.kind == LIF_EDIT_LBS_ENTRY) {
            const EditLBSEntryCmd copy(*static_cast<const EditLBSEntryCmd*>(command.get()));
            EXPECT_EQ(copy.title, "Title=New");
        }
    }
}

// Older lines lack fields that were added later. Reading must use the given version to know which
// ones to expect, and writing always produces the full layout, so the expected text shows every
// default that was filled in.
TEST(ChangeCommandLine, OlderVersionsReadWithDefaultsAndWriteTheFullCurrentLine)
{
    // The Add Book rows show the line growing. Version 1 stops after the 5 and is written as
    // 5||0||0|0|; version 2 adds the 4 and gives 5|4|0||0|0|; version 5 adds 3 and X and gives
    // 5|4|3|X|0|0|. A missing archive flag is written as D. Replace Book differs: its missing
    // second number becomes -1, not an empty field.
    const struct {
        const char* name;
        Factory factory;
        unsigned version;
        // The first field of shelf-related lines is not kept: L, " customer" and "Single customer"
        // all come out as customer. The two extract rows carry the complete field list even at
        // version 1, so their reading must not drop fields by version as the book rows do.
        const char* fields;
        // Defaults can depend on other fields. Add Category version 3 has no description, so the
        // name Manuals is repeated there, followed by three zeros. In Delete Category the
        // non-numeric x4 is written as 0, and the Search Add Keys row gains the line end that its
        // input lacks.
        const char* expected;
    } cases[] = {
        {"Add Book v1", make<AddBookCmd>(), 1, "L|Shelf|C||0|dir|a.inf|doc|ga|T|d|D|R|CD|r|5|\n",
         "Add Book customer|Shelf|C||0|dir|D|a.inf|doc|ga|T|d|D|R|CD|r|5||0||0|0|\n"},
        {"Add Book v2", make<AddBookCmd>(), 2, "L|Shelf|C||0|dir|a.inf|win|ga|T|d|D|R|CD|r|5|4|\n",
         "Add Book customer|Shelf|C||0|dir|D|a.inf|win|ga|T|d|D|R|CD|r|5|4|0||0|0|\n"},
        {"Add Book v5", make<AddBookCmd>(), 5, "L|Shelf|C||0|dir|a.inf|doc|ga|T|d|D|R|CD|r|5|4|3|X|\n",
         "Add Book customer|Shelf|C||0|dir|D|a.inf|doc|ga|T|d|D|R|CD|r|5|4|3|X|0|0|\n"},
        {"Replace Book v1", make<ReplaceBookCmd>(), 1, "L|Shelf|C||0|dir|a.inf|doc|ga|T|d|D|R|CD|r|5|\n",
         "Replace Book customer|Shelf|C||0|dir|D|a.inf|doc|ga|T|d|D|R|CD|r|5|-1|0||0|0|\n"},
        {"Add Program v6", make<AddProgramCmd>(), 6, "L|Shelf|C||0|bin|setup|ga|T|d|D|R|CD|r|5|4|3|X|\n",
         "Add Program customer|Shelf|C||0|bin|D|setup||ga|T|d|D|R|CD|r|5|4|3|X|0|0|\n"},
        {"Replace Program v2", make<ReplaceProgramCmd>(), 2, "L|Shelf|C||0|bin|setup|ga|T|d|D|R|CD|r|5|7|\n",
         "Replace Program customer|Shelf|C||0|bin|D|setup||ga|T|d|D|R|CD|r|5|7|0||0|0|\n"},
        {"Add Extract Single v1 reads every field", make<AddExtractSingleCmd>(), 1,
         "Single customer|S|C||1|pkg|A|a.lcp|doc|a.pdf|ga|T|d|P|R|CD|r|4|2|3|X|2|1|\n",
         "Add Extract Single customer|S|C||1|pkg|A|a.lcp|doc|a.pdf|ga|T|d|P|R|CD|r|4|2|3|X|2|1|\n"},
        {"Replace Extract Group v1 reads every field", make<ReplaceExtractGroupCmd>(), 1,
         " customer|S|C||1|pkg|a|b.lcp|doc|ga|T|d|P|R|CD|r|4|2|3|X|2|1|\n",
         "Replace Extract Group customer|S|C||1|pkg|A|b.lcp|doc|ga|T|d|P|R|CD|r|4|2|3|X|2|1|\n"},
        {"Add Group v1", make<AddGroupCmd>(), 1, "L|S|C||0|ga|T|d|r|5|\n",
         "Add Group customer|S|C||0|ga|T|d|r|5||0||0|\n"},
        {"Replace Group v4", make<ReplaceGroupCmd>(), 4, "L|S|C||0|ga|T|d|r|5|6|2|\n",
         "Replace Group customer|S|C||0|ga|T|d|r|5|6|2||0|\n"},
        {"Delete Book v4", make<DeleteBookCmd>(), 4, "L|S|C||dir|a.inf|T|r|5|\n",
         "Delete Book customer|S|C||dir|a.inf|T|r|5||\n"},
        {"Add Link v4", make<AddLinkCmd>(), 4, "L|S|C||1|2|ga|r|\n", "Add Link customer|S|C||1|2|ga|r||\n"},
        {"Add Shelf v1", make<AddBookshelfCmd>(), 1, "L|S|C||s.lbs|s.bmp|d|r|\n",
         "Add Shelf customer|S|C||s.lbs|s.bmp|d|r||0||\n"},
        {"Add Shelf v2", make<AddBookshelfCmd>(), 2, "L|S|C||s.lbs|s.bmp|d|r|3|\n",
         "Add Shelf customer|S|C||s.lbs|s.bmp|d|r|3|0||\n"},
        {"Add Category v3: description is the name", make<AddCategoryCmd>(), 3, "Manuals|C||4|2|ga|r|\n",
         "Add Category Manuals|C||4|Manuals|0|0|0|2|ga|r||\n"},
        {"Replace Category v1", make<ReplaceCategoryCmd>(), 1, "Manuals|C||4|ga|r|\n",
         "Replace Category Manuals|C||4|Manuals|0|0|0|ga|r||\n"},
        {"Edit IniIndex v7: a directory", make<EditIniIndexCmd>(), 7, "L|S|C||3|new|r|X|\n",
         "Edit IniIndex customer|S|C||3|new|D|r|X|\n"},
        {"File Copy v2: no overwrite flag", make<FileCopyCmd>(), 2, "C||a|b|r|\n", "File Copy C||a|b|r|0\n"},
        {"Search Add Keys v4", make<SearchAddKeysCmd>(), 4, "C||k.dat|r|", "Search Add Keys C||k.dat|r||\n"},
        {"Delete Category v4", make<DeleteCategoryCmd>(), 4, "C||x4|r|\n", "Delete Category C||0|r||\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const auto command = readFields(c.factory, c.fields, c.version, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(written(*command), c.expected);
    }
}

TEST(ChangeCommandLine, ConvertsTypedFields)
{
    // Longer and upper-case spellings are accepted for doc and win. Text that names neither, such
    // as inf or an empty field, falls back to hlp.
    const struct {
        const char* fileType;
        FileType expected;
    } types[] = {{"DOCUMENT", FileType::doc}, {"Winhelp", FileType::win}, {"inf", FileType::hlp}, {"", FileType::hlp}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.fileType);
        AddBookCmd book;
        // Uses the version 5 layout, which has no archive flag, so the file type comes directly
        // after the file name f.
        const std::string line = std::string("L|S|C||0|dir|f|") + t.fileType + "|ga|T|d|D|R|CD|r|5|||X|\n";
        TextScanner in(line);
        // An assertion rather than an expectation: after a failed read, the field checked next
        // would say nothing about the conversion.
        ASSERT_EQ(book.read(in, 5), 1);
        EXPECT_EQ(book.fileType, t.expected);
    }

    const struct {
        // Here kind is the text of the archive flag, not a command kind. Both a and Archive set
        // it; X and an empty field do not. Protection keeps 1 and 2 and turns 3 or empty into 0.
        // Compressed is 1 only for the text 1, so 2 and yes both give 0.
        const char* kind;
        const char* protection;
        const char* compressed;
        bool archive;
        ProtectionType expectedProtection;
        int expectedCompressed;
    } flags[] = {
        {"a", "1", "1", true, 1, 1},
        {"Archive", "2", "2", true, 2, 0},
        {"X", "3", "yes", false, 0, 0},
        {"", "", "", false, 0, 0},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(f.kind);
        AddBookCmd book;
        // Version 8 places the archive flag between the directory and the file name, and ends with
        // protection and compressed. A wrong version in the read call would shift every field
        // after the directory.
        const std::string line = std::string("L|S|C||0|dir|") + f.kind + "|f|doc|service|T|d|D|R|CD|r|5||x7|X|" +
                                 f.protection + "|" + f.compressed + "|\n";
        TextScanner in(line);
        ASSERT_EQ(book.read(in, 8), 1);
        EXPECT_EQ(book.archive, f.archive);
        EXPECT_EQ(book.protection, f.expectedProtection);
        EXPECT_EQ(book.compressed, f.expectedCompressed);
        EXPECT_EQ(book.category, 0); // a non-numeric category
        EXPECT_EQ(book.securityLevel, SecurityLevel::service);
    }
}

// These titles appear in no input field; read joins them from two fields, so they are valid only
// after a successful read.
TEST(ChangeCommandLine, EditsAndCopiesBuildTheirTitles)
{
    EditLBSEntryCmd edit;
    TextScanner e("L|Shelf|C||5|Title|New|because|X|\n");
    ASSERT_EQ(edit.read(e, 9), 1);
    EXPECT_EQ(edit.title, "Title=New");
    EXPECT_EQ(edit.display(), "Edit Entry in Shelf change Title to New because");

    EditIniHeaderCmd header;
    TextScanner h("L|Shelf|C||Bitmap|b.bmp|r|X|\n");
    ASSERT_EQ(header.read(h, 9), 1);
    EXPECT_EQ(header.title, "Bitmap=b.bmp");

    EditIniIndexCmd index;
    TextScanner i("L|Shelf|C||3|$+CD.\\x|a|r|X|\n");
    ASSERT_EQ(index.read(i, 9), 1);
    // The entry number stands before the equals sign and the new directory after it. The
    // lower-case a that follows sets the archive flag and stays out of the title.
    EXPECT_EQ(index.title, "3=$+CD.\\x");
    EXPECT_TRUE(index.archive);

    CopyLBSEntryCmd copy;
    TextScanner c("L|Shelf|C||5|Other|9|r|X|\n");
    ASSERT_EQ(copy.read(c, 9), 1);
    // The title names the target, shelf Other and entry 9; the source entry 5 does not appear in
    // it.
    EXPECT_EQ(copy.title, "Other #9");
    EXPECT_EQ(copy.getTargetEntryNumber(), 9);
}

// An accessor converts only when the whole text consists of digits, so a sign, a leading space or
// a trailing letter gives -1. That keeps an unusable number apart from a real 0. A value too large
// for the result is capped: 99999999999 gives 2147483647.
TEST(ChangeCommandLine, NumberAccessorsAcceptOnlyDigits)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {"", -1}, {"12a", -1}, {"-3", -1}, {" 4", -1}, {"0", 0}, {"99999999999", 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AddLinkCmd link;
        // The fields are strings and are set directly, without read, so only the accessors are
        // tested. Sharing one text among all three shows that they follow the same rule.
        link.entryNumber = c.text;
        link.addBeforeEntryNumber = c.text;
        link.linkEntryNumber = c.text;
        EXPECT_EQ(link.getEntryNumber(), c.expected);
        EXPECT_EQ(link.getAddBeforeEntryNumber(), c.expected);
        EXPECT_EQ(link.getLinkEntryNumber(), c.expected);
        ReplaceBookCmd replace;
        replace.entryToReplace = c.text;
        EXPECT_EQ(replace.getEntryNumberToReplace(), c.expected);
    }
    // A new replace command that has read nothing already reports no entry to replace.
    EXPECT_EQ(ReplaceGroupCmd().getEntryNumberToReplace(), -1);
}

// These names are separate from the keywords that write uses, so they cannot stand in for them in
// a line: Add ExtractSingle is written as Add Extract Single, and Set Site ID as Other SetSiteID.
TEST(ChangeCommandLine, NamesEveryKind)
{
    EXPECT_EQ(CommentCmd().GetCmdString(), "Comment");
    EXPECT_EQ(AddExtractSingleCmd().GetCmdString(), "Add ExtractSingle");
    EXPECT_EQ(DeleteExtractSingleCmd().GetCmdString(), "*** Unknown ***");
    EXPECT_EQ(DeleteExtractGroupCmd().GetCmdString(), "*** Unknown ***");
    EXPECT_EQ(DeleteBookshelfForeverCmd().GetCmdString(), "Delete INIEntry");
    EXPECT_EQ(CopyLBSEntryCmd().GetCmdString(), "Edit CopyEntry");
    // Looks the name up by kind alone, without creating a command. Kinds without a name, like 0
    // and 44 below, get the fallback text instead of an error.
    EXPECT_EQ(lifCommandName(LIF_REPLACE_BOOKSHELF), "Replace Shelf");
    EXPECT_EQ(SetFileServerSiteIDCmd().GetCmdString(), "Set Site ID");
    EXPECT_EQ(lifCommandName(0), "*** Unknown ***");
    EXPECT_EQ(lifCommandName(44), "*** Unknown ***");
    // The base class can be used by itself: it displays nothing and writes just a line end.
    EXPECT_EQ(LIFCommands().display(), "");
    EXPECT_EQ(written(LIFCommands()), "\n");
}

TEST(ChangeCommandLine, MissingFieldsRunIntoTheNextLineAndLongFieldsFail)
{
    // Delete Shelf expects R and X: the X field takes the next line up to its first "|".
    DeleteBookshelfCmd shelf;
    // Only the bar ends a field here; a line end is ordinary text. After r the next bar follows
    // the L of the second line, so the field holds the line end plus "Delete Entry L", and read
    // still reports success.
    TextScanner in("L|Shelf|C||r|\nDelete Entry L|S|rest\n");
    EXPECT_EQ(shelf.read(in, 9), 1);
    EXPECT_EQ(shelf.lastChangeID, "\nDelete Entry L");

    // A field of 260 characters fails the command.
    DeleteBookshelfCmd tooLong;
    const std::string longText = "L|" + std::string(260, 'x') + "|C||r|X|\n";
    TextScanner longLine(longText);
    EXPECT_EQ(tooLong.read(longLine, 9), 0);
    // The boundary from the other side: 259 characters is the longest field that reads.
    DeleteBookshelfCmd longest;
    const std::string longestText = "L|" + std::string(259, 'x') + "|C||r|X|\n";
    TextScanner longestLine(longestText);
    EXPECT_EQ(longest.read(longestLine, 9), 1);

    // A line that ends the data without its line end still reads.
    DeleteEntryCmd last;
    TextScanner end("L|S|C||4|r|X|");
    EXPECT_EQ(last.read(end, 9), 1);
    EXPECT_EQ(last.lastChangeID, "X");

    // File Copy's flag is a bare number: a word there fails the command.
    FileCopyCmd copy;
    // After r| comes a line end and then a word, so no number is found and read returns 0. The
    // same text would have been accepted in a field that ends at a bar.
    TextScanner word("C||a|b|r|\nDelete Entry x|\n");
    EXPECT_EQ(copy.read(word, 9), 0);

    // CRLF line ends read like LF.
    CommentCmd comment;
    TextScanner crlf("hello there\r\nnext");
    EXPECT_EQ(comment.read(crlf, 9), 1);
    // Neither the carriage return nor any of the following line may end up in the comment.
    EXPECT_EQ(comment.comment, "hello there");
    // The length limit also holds for a comment, although its text ends at the line end and not at
    // a bar.
    CommentCmd longComment;
    const std::string comment260 = std::string(260, 'c') + "\n";
    TextScanner c260(comment260);
    EXPECT_EQ(longComment.read(c260, 9), 0);
}

} // namespace
} // namespace libraxis
