#pragma once
// The change commands of a change-information file. Each command is one text
// line: a keyword of one to three words, then fields, each ended by "|".
//
// Every command class lists its fields once, in line order, in a static
// `fields(visitor, self)` template (see changes/CommandFields.h); reading and
// writing both walk that list, so the two can never disagree about order,
// conversions or the version a field first appears in. `display` gives the
// one-line description that logs and lists show.

#include "common/ObjectBlocks.h"
#include "common/Constants.h"
#include "text/TextScanner.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace libraxis {

// Format versions of the change-information file: a field marked with
// version N is present in files of version N and later.
inline constexpr unsigned LIF_ORIGINAL_VERSION = 1;
inline constexpr unsigned LIF_ADD_AFTER_VERSION = 2;
inline constexpr unsigned LIF_CATEGORY_VERSION = 3;
inline constexpr unsigned LIF_CATEGORY_COLORS = 4;
inline constexpr unsigned LIF_LAST_CHANGE_ID = 5;
inline constexpr unsigned LIF_SECURITY_LEVELS = 6;
inline constexpr unsigned LIF_PROGRAM_PARAMETERS = 7;
inline constexpr unsigned LIF_PROTECTED_COMPRESSED_FIELDS = 8;
inline constexpr unsigned LIF_EXTRACT_SINGLE = 9;

// Command kinds.
enum LifCommandKind : std::uint8_t {
    LIF_COMMENT = 1,
    LIF_ADD_BOOK = 2,
    LIF_ADD_BOOKSHELF = 3,
    LIF_ADD_EXTRACT_SINGLE = 4,
    LIF_ADD_EXTRACT_GROUP = 5,
    LIF_ADD_GROUP = 6,
    LIF_ADD_LINK = 7,
    LIF_ADD_PROGRAM = 8,
    LIF_ADD_CATEGORY = 9,
    LIF_ADD_SEARCH_INDEX = 10,
    LIF_DELETE_BOOK = 11,
    LIF_DELETE_BOOKSHELF = 12,
    LIF_DELETE_EXTRACT_SINGLE = 13,
    LIF_DELETE_EXTRACT_GROUP = 14,
    LIF_DELETE_GROUP = 15,
    LIF_DELETE_LINK = 16,
    LIF_DELETE_PROGRAM = 17,
    LIF_DELETE_BOOKSHELF_FOREVER = 18,
    LIF_DELETE_FILE = 19,
    LIF_DELETE_ENTRY = 20,
    LIF_DELETE_CATEGORY = 21,
    LIF_DELETE_SEARCH_INDEX = 22,
    LIF_DELETE_CHANGE_ID = 23,
    LIF_EDIT_LBS_ENTRY = 24,
    LIF_EDIT_INI_INDEX = 25,
    LIF_EDIT_INI_HEADER = 26,
    LIF_COPY_LBS_ENTRY = 27,
    LIF_FILE_RENAME = 28,
    LIF_FILE_COPY = 29,
    LIF_REPLACE_BOOK = 30,
    LIF_REPLACE_BOOKSHELF = 31, // named, but no command of this kind exists
    LIF_REPLACE_EXTRACT_SINGLE = 32,
    LIF_REPLACE_EXTRACT_GROUP = 33,
    LIF_REPLACE_GROUP = 34,
    LIF_REPLACE_LINK = 35,
    LIF_REPLACE_PROGRAM = 36,
    LIF_REPLACE_CATEGORY = 37,
    LIF_SEARCH_ADD_ENTRY = 38,
    LIF_SEARCH_ADD_STRINGS = 39,
    LIF_SEARCH_ADD_KEYS = 40,
    LIF_SEARCH_DELETE_STRINGS = 41,
    LIF_SEARCH_DELETE_KEYS = 42,
    LIF_SET_SITE_ID = 43,
};

// The name of a kind; "*** Unknown ***" for kinds without one.
std::string_view lifCommandName(unsigned kind);

// The value of a text that holds only decimal digits; -1 for any other text,
// the empty one included. Values beyond the int range stop at its maximum.
int lifNumberOrInvalid(std::string_view text);

class LIFCommands {
public:
    LIFCommands() = default;
    LIFCommands(const LIFCommands&) = default;
    LIFCommands& operator=(const LIFCommands&) = default;
    virtual ~LIFCommands() = default;

    // A change file makes commands by the hundred thousand: they are placed
    // in blocks while a file is read (see common/ObjectBlocks.h).
    static void* operator new(std::size_t size) { return allocateInBlocks(size); }
    static void operator delete(void* object) noexcept { releaseFromBlocks(object); }

    // Reads the rest of one command line (its keyword is already consumed)
    // and returns 1, or 0 when the scanner failed before the end of its data.
    virtual int read(TextScanner& in, unsigned version);
    // Appends the whole line, keyword included, with its line end; returns 1.
    virtual int write(std::string& out) const;
    int write(std::ostream& out) const;
    virtual std::string display() const { return {}; }

    std::string_view GetCmdString() const { return lifCommandName(kind); }
    int getEntryNumber() const { return lifNumberOrInvalid(entryNumber); }

    std::string changeID;
    std::string requiredChangeID; // "" or "none": no condition; a leading "!": must not be installed
    std::string bookshelf;
    std::string title;
    std::string reason;
    std::string entryNumber;
    std::string level = "customer"; // read from the line, always written as "customer"
    std::string lastChangeID;
    ProtectionType protection = 0;
    std::int32_t compressed = 0;
    std::uint8_t kind = 0;
};

class AddCommands : public LIFCommands {
public:
    int getAddBeforeEntryNumber() const { return lifNumberOrInvalid(addBeforeEntryNumber); }

    std::string addBeforeEntryNumber; // entry, category ID or bookshelf number to insert before
};

class DeleteCommands : public LIFCommands {};
class EditCommands : public LIFCommands {};

// What the lines of books, programs, extract entries and groups say about the
// entry; each command's field list names the ones its line carries.
struct EntryLineFields {
    std::string parentGroup;
    std::string directory;
    bool archive = false; // the container kind: an archive, or a directory
    std::string fileName;
    std::string parameters;     // programs
    FileType fileType = FileType::doc;
    std::string targetFileName; // extract single
    SecurityLevel securityLevel = SecurityLevel::ga;
    std::string description;
    std::string documentNumber;
    std::string revision;
    std::string cdromLabel;
    std::int32_t category = 0;
};

// The entry that a replace command replaces.
struct ReplacedEntry {
    int getEntryNumberToReplace() const { return lifNumberOrInvalid(entryToReplace); }
    std::string entryToReplace = "-1";
};

struct LinkedEntry {
    int getLinkEntryNumber() const { return lifNumberOrInvalid(linkEntryNumber); }
    std::string linkEntryNumber;
};

// The members every concrete command declares: its own reading, writing and
// description over its field list. Spelled out per class so that each class
// reads on its own.
#define LIBRAXIS_LIF_COMMAND(Class, Kind)                                     \
public:                                                                        \
    Class() { kind = Kind; }                                                   \
    int read(TextScanner& in, unsigned version) override;                      \
    int write(std::string& out) const override;                                \
    using LIFCommands::write;                                                  \
    std::string display() const override;                                      \
    template <typename Visitor, typename Self>                                 \
    static void fields(Visitor& v, Self& self)

// Comment "* ": the text up to the line end.
class CommentCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(CommentCmd, LIF_COMMENT);
    std::string comment;
};

// Entries.
class AddBookCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddBookCmd, LIF_ADD_BOOK);
};
class ReplaceBookCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceBookCmd, LIF_REPLACE_BOOK);
};
class AddProgramCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddProgramCmd, LIF_ADD_PROGRAM);
};
class ReplaceProgramCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceProgramCmd, LIF_REPLACE_PROGRAM);
};
class AddExtractSingleCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddExtractSingleCmd, LIF_ADD_EXTRACT_SINGLE);
};
class ReplaceExtractSingleCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceExtractSingleCmd, LIF_REPLACE_EXTRACT_SINGLE);
};
class AddExtractGroupCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddExtractGroupCmd, LIF_ADD_EXTRACT_GROUP);
};
class ReplaceExtractGroupCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceExtractGroupCmd, LIF_REPLACE_EXTRACT_GROUP);
};
class AddGroupCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddGroupCmd, LIF_ADD_GROUP);
};
class ReplaceGroupCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceGroupCmd, LIF_REPLACE_GROUP);
};

// Deleting entries: the four share one line format.
struct DeletedEntryFields {
    std::string directory;
    std::string fileName;
};
class DeleteBookCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteBookCmd, LIF_DELETE_BOOK);
};
class DeleteProgramCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteProgramCmd, LIF_DELETE_PROGRAM);
};
// Written by their classes but never recognised by the change-file reader,
// which reads a line beginning with the words Delete Extract as Delete Entry.
class DeleteExtractSingleCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteExtractSingleCmd, LIF_DELETE_EXTRACT_SINGLE);
};
class DeleteExtractGroupCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteExtractGroupCmd, LIF_DELETE_EXTRACT_GROUP);
};
class DeleteGroupCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteGroupCmd, LIF_DELETE_GROUP);
    std::string groupReference; // kept, not used when applying
};

// Links.
class AddLinkCmd final : public AddCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(AddLinkCmd, LIF_ADD_LINK);
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class ReplaceLinkCmd final : public LIFCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceLinkCmd, LIF_REPLACE_LINK);
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class DeleteLinkCmd final : public DeleteCommands, public LinkedEntry {
    LIBRAXIS_LIF_COMMAND(DeleteLinkCmd, LIF_DELETE_LINK);
};

// Bookshelves and entries removed for ever.
class AddBookshelfCmd final : public AddCommands {
    LIBRAXIS_LIF_COMMAND(AddBookshelfCmd, LIF_ADD_BOOKSHELF);
    std::string dataFileName;
    std::string bitmapFileName;
    std::string description;
    std::int32_t bookshelfNumber = 0;
};
class DeleteBookshelfCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteBookshelfCmd, LIF_DELETE_BOOKSHELF);
};
class DeleteBookshelfForeverCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteBookshelfForeverCmd, LIF_DELETE_BOOKSHELF_FOREVER);
};
class DeleteEntryCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteEntryCmd, LIF_DELETE_ENTRY);
};

// Edits and copies; each builds its title after reading.
class EditLBSEntryCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditLBSEntryCmd, LIF_EDIT_LBS_ENTRY);
    std::string fieldName;
    std::string newValue;
};
class EditIniHeaderCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditIniHeaderCmd, LIF_EDIT_INI_HEADER);
    std::string fieldName;
    std::string newValue;
};
// `entryNumber` holds the directory index.
class EditIniIndexCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditIniIndexCmd, LIF_EDIT_INI_INDEX);
    std::string newPath;
    bool archive = false;
};
// `entryNumber` holds the source entry.
class CopyLBSEntryCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(CopyLBSEntryCmd, LIF_COPY_LBS_ENTRY);
    int getTargetEntryNumber() const { return lifNumberOrInvalid(targetEntryNumber); }
    std::string targetBookshelf;
    std::string targetEntryNumber;
};

// Categories.
struct CategoryLineFields {
    std::string categoryName;
    std::int32_t categoryID = 0;
    std::string description;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class AddCategoryCmd final : public AddCommands, public CategoryLineFields {
    LIBRAXIS_LIF_COMMAND(AddCategoryCmd, LIF_ADD_CATEGORY);
};
class ReplaceCategoryCmd final : public LIFCommands, public CategoryLineFields {
    LIBRAXIS_LIF_COMMAND(ReplaceCategoryCmd, LIF_REPLACE_CATEGORY);
};
class DeleteCategoryCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteCategoryCmd, LIF_DELETE_CATEGORY);
    std::int32_t categoryID = 0;
};

// Search indexes.
class AddSearchIndexCmd final : public AddCommands {
    LIBRAXIS_LIF_COMMAND(AddSearchIndexCmd, LIF_ADD_SEARCH_INDEX);
    std::string indexPath;
    std::string indexName;
    std::int32_t enabled = 0; // 1: enabled
};
class DeleteSearchIndexCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteSearchIndexCmd, LIF_DELETE_SEARCH_INDEX);
    std::string indexPath;
};

// Installed change IDs, files and the site.
class DeleteChangeIDCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteChangeIDCmd, LIF_DELETE_CHANGE_ID);
    std::string changeIDToRemove;
};
class DeleteFileCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteFileCmd, LIF_DELETE_FILE);
    std::string directory;
    std::string fileName;
};
class FileCopyCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(FileCopyCmd, LIF_FILE_COPY);
    std::string sourcePath;
    std::string targetDirectory;
    std::int32_t overwrite = 0;
};
class FileRenameCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(FileRenameCmd, LIF_FILE_RENAME);
    std::string oldPath;
    std::string newPath;
};
class SetFileServerSiteIDCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SetFileServerSiteIDCmd, LIF_SET_SITE_ID);
    std::string siteID;
    std::string releaseID;
};

// The search-string tables. `bookshelf` holds the bookshelf name of Search Add Entry.
class SearchAddEntryCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddEntryCmd, LIF_SEARCH_ADD_ENTRY);
    std::int32_t bookEntryNumber = 0;
    std::string dataFilePath;
};
class SearchAddStringsCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddStringsCmd, LIF_SEARCH_ADD_STRINGS);
    std::string dataFilePath;
};
class SearchAddKeysCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchAddKeysCmd, LIF_SEARCH_ADD_KEYS);
    std::string dataFilePath;
};
class SearchDeleteStringsCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchDeleteStringsCmd, LIF_SEARCH_DELETE_STRINGS);
    std::string dataFilePath;
};
class SearchDeleteKeysCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SearchDeleteKeysCmd, LIF_SEARCH_DELETE_KEYS);
    std::string dataFilePath;
};

#undef LIBRAXIS_LIF_COMMAND

} // namespace libraxis
