#include "changes/commands/CommandTable.h"

#include "changes/LIFCommands.h"
#include "text/CaseInsensitive.h"

#include <array>

namespace libraxis {

std::string_view lifCommandName(unsigned kind)
{
    static constexpr std::string_view unknown = "*** Unknown ***";
    // Indexed by kind; kinds 13 and 14 have no name of their own.
    static constexpr std::array<std::string_view, 44> names{
        unknown,
        "Comment",
        "Add Book",
        "Add Shelf",
        "Add ExtractSingle",
        "Add ExtractGroup",
        "Add Group",
        "Add Link",
        "Add Program",
        "Add Category",
        "Add Search Index",
        "Delete Book",
        "Delete Shelf",
        unknown,
        unknown,
        "Delete Group",
        "Delete Link",
        "Delete Program",
        "Delete INIEntry",
        "Delete File",
        "Delete Entry",
        "Delete Category",
        "Delete Search Index",
        "Delete Change ID",
        "Edit Entry",
        "Edit INIIndex",
        "Edit Header",
        "Edit CopyEntry",
        "File Rename",
        "File Copy",
        "Replace Book",
        "Replace Shelf",
        "Replace ExtractSingle",
        "Replace ExtractGroup",
        "Replace Group",
        "Replace Link",
        "Replace Program",
        "Replace Category",
        "Search Add Entry",
        "Search Add Strings",
        "Search Add Keys",
        "Search Delete Strings",
        "Search Delete Keys",
        "Set Site ID",
    };
    return kind < names.size() ? names[kind] : unknown;
}

namespace {

// Skips one white-space delimited word without keeping it.
void skipWord(TextScanner& in)
{
    in.skipWhitespace();
    if (in.peek() < 0) {
        in.get(); // a word read at the end fails
        in.fail();
        return;
    }
    while (in.peek() >= 0 && !isSpace(in.peek()))
        in.get();
    if (in.peek() < 0 && !in.failed())
        in.get(); // the word ran into the end
}

// The first character of the next word, which stays unread; 0 at the end.
char nextWordInitial(TextScanner& in)
{
    in.skipWhitespace();
    const int c = in.peek();
    return c < 0 ? '\0' : static_cast<char>(toLowerAscii(static_cast<char>(c)));
}

using MakeCommand = std::unique_ptr<LIFCommands> (*)();

template <typename Command>
std::unique_ptr<LIFCommands> make()
{
    return std::make_unique<Command>();
}

// What becomes of the third word once a row is chosen. The first two words
// are always consumed; the third one only where the row says so: a third
// word that a row leaves is read as the command's first field.
enum class ThirdWord : std::uint8_t {
    left,
    consumed,           // "Add Extract Group"
    consumedWithSpace,  // "Search Add Strings": the white space after it too
};

// In a row's second or third place: any word, and none.
constexpr char anyWord = '\0';

// One keyword: the initials of its words, lower case. Only initials are
// looked at: "ADD SHELF" and "Adding Groups" are keywords too.
struct KeywordRow {
    char first;
    char second;
    char third;
    ThirdWord thirdWord;
    MakeCommand make; // null: the words name no command
};

// The first row whose initials match names the command. Order matters where
// a row with `anyWord` follows more particular ones.
constexpr KeywordRow keywordRows[] = {
    {'a', 'b', anyWord, ThirdWord::left, make<AddBookCmd>},
    {'a', 's', anyWord, ThirdWord::left, make<AddBookshelfCmd>},
    {'a', 'g', anyWord, ThirdWord::left, make<AddGroupCmd>},
    {'a', 'p', anyWord, ThirdWord::left, make<AddProgramCmd>},
    {'a', 'l', anyWord, ThirdWord::left, make<AddLinkCmd>},
    {'a', 'c', anyWord, ThirdWord::left, make<AddCategoryCmd>},
    {'a', 'x', anyWord, ThirdWord::left, make<AddSearchIndexCmd>},
    // "Extract Group" or "Extract Single": only a third word beginning with
    // "g" is consumed.
    {'a', 'e', 'g', ThirdWord::consumed, make<AddExtractGroupCmd>},
    {'a', 'e', anyWord, ThirdWord::left, make<AddExtractSingleCmd>},

    {'r', 'b', anyWord, ThirdWord::left, make<ReplaceBookCmd>},
    {'r', 'g', anyWord, ThirdWord::left, make<ReplaceGroupCmd>},
    {'r', 'p', anyWord, ThirdWord::left, make<ReplaceProgramCmd>},
    {'r', 'l', anyWord, ThirdWord::left, make<ReplaceLinkCmd>},
    {'r', 'c', anyWord, ThirdWord::left, make<ReplaceCategoryCmd>},
    {'r', 'e', 'g', ThirdWord::consumed, make<ReplaceExtractGroupCmd>},
    {'r', 'e', anyWord, ThirdWord::left, make<ReplaceExtractSingleCmd>},

    {'d', 'b', anyWord, ThirdWord::left, make<DeleteBookCmd>},
    {'d', 's', anyWord, ThirdWord::left, make<DeleteBookshelfCmd>},
    {'d', 'g', anyWord, ThirdWord::left, make<DeleteGroupCmd>},
    {'d', 'p', anyWord, ThirdWord::left, make<DeleteProgramCmd>},
    {'d', 'f', anyWord, ThirdWord::left, make<DeleteFileCmd>},
    {'d', 'l', anyWord, ThirdWord::left, make<DeleteLinkCmd>},
    {'d', 'i', anyWord, ThirdWord::left, make<DeleteBookshelfForeverCmd>},
    // "Delete E...": the words Delete Extract read as Delete Entry too.
    {'d', 'e', anyWord, ThirdWord::left, make<DeleteEntryCmd>},
    {'d', 'c', anyWord, ThirdWord::left, make<DeleteCategoryCmd>},
    {'d', 'x', anyWord, ThirdWord::left, make<DeleteSearchIndexCmd>},
    {'d', 'v', anyWord, ThirdWord::left, make<DeleteChangeIDCmd>},

    {'e', 'e', anyWord, ThirdWord::left, make<EditLBSEntryCmd>},
    {'e', 'i', anyWord, ThirdWord::left, make<EditIniIndexCmd>},
    {'e', 'h', anyWord, ThirdWord::left, make<EditIniHeaderCmd>},
    {'e', 'c', anyWord, ThirdWord::left, make<CopyLBSEntryCmd>},

    {'f', 'r', anyWord, ThirdWord::left, make<FileRenameCmd>},
    {'f', 'c', anyWord, ThirdWord::left, make<FileCopyCmd>},

    // "Search Add ..." and "Search Delete ...": the third word picks the
    // command, and is consumed whether it names one or not.
    {'s', 'a', 'e', ThirdWord::consumedWithSpace, make<SearchAddEntryCmd>},
    {'s', 'a', 's', ThirdWord::consumedWithSpace, make<SearchAddStringsCmd>},
    {'s', 'a', 'k', ThirdWord::consumedWithSpace, make<SearchAddKeysCmd>},
    {'s', 'a', anyWord, ThirdWord::consumedWithSpace, nullptr},
    {'s', 'd', 's', ThirdWord::consumedWithSpace, make<SearchDeleteStringsCmd>},
    {'s', 'd', 'k', ThirdWord::consumedWithSpace, make<SearchDeleteKeysCmd>},
    {'s', 'd', anyWord, ThirdWord::consumedWithSpace, nullptr},

    // "Other SetSiteID": the first word alone names it.
    {'o', anyWord, anyWord, ThirdWord::left, make<SetFileServerSiteIDCmd>},
};

constexpr bool matches(char wanted, char initial)
{
    return wanted == anyWord || wanted == initial;
}

const KeywordRow* findKeyword(char first, char second, char third)
{
    for (const KeywordRow& row : keywordRows)
        if (row.first == first && matches(row.second, second) && matches(row.third, third))
            return &row;
    return nullptr;
}

// Indexed by character: whether some keyword begins with it.
constexpr std::array<bool, 256> keywordInitials = [] {
    std::array<bool, 256> initials{};
    for (const KeywordRow& row : keywordRows)
        initials[static_cast<unsigned char>(row.first)] = true;
    return initials;
}();

} // namespace

bool isKeywordInitial(char initial)
{
    return keywordInitials[static_cast<unsigned char>(initial)];
}

std::unique_ptr<LIFCommands> createCommandFromKeyword(TextScanner& in)
{
    const int peeked = in.peek();
    if (peeked == '*') {
        // A comment's keyword is the one word "*".
        skipWord(in);
        in.skipWhitespace();
        return make<CommentCmd>();
    }
    const char first = toLowerAscii(static_cast<char>(peeked));
    skipWord(in);
    const char second = nextWordInitial(in);
    skipWord(in);
    const char third = nextWordInitial(in);
    const KeywordRow* row = findKeyword(first, second, third);
    if (!row)
        return nullptr;
    switch (row->thirdWord) {
    case ThirdWord::left: break;
    case ThirdWord::consumed: skipWord(in); break;
    case ThirdWord::consumedWithSpace:
        skipWord(in);
        in.skipWhitespace();
        break;
    }
    return row->make ? row->make() : nullptr;
}

} // namespace libraxis
