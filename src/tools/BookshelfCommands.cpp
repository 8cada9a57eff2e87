// lxstool bookshelf: normalize a bookshelf data file, or print its entry tree.

#include "library/BookshelfRecord.h"
#include "tools/Commands.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

namespace libraxis::tools {
namespace {

std::string_view kindName(const DBRecord& entry)
{
    switch (entry.recordType) {
    case DBRecord::book: return "Book";
    case DBRecord::group: return "Group";
    case DBRecord::program: return "Program";
    case DBRecord::extractSingle: return "Extract";
    case DBRecord::extractGroup: return "Extract group";
    default: return "Entry";
    }
}

// Two blanks a level up to this depth; deeper entries keep that indentation
// and say their depth as a number ("[70] "), so that every line stays short
// and the output of a deeply nested file grows with its entries, not with
// the square of its depth.
constexpr std::size_t deepestIndentedLevel = 64;

void printIndentation(std::ostream& out, std::size_t depth)
{
    out << std::string(std::min(depth, deepestIndentedLevel) * 2, ' ');
    if (depth > deepestIndentedLevel)
        out << '[' << depth << "] ";
}

void printEntry(std::ostream& out, const DBRecord& entry, std::size_t depth)
{
    printIndentation(out, depth);
    out << kindName(entry) << ' ' << entry.entryNumber << ": " << entry.title << " ["
        << entry.fileName << ']';
    if (entry.recordType == DBRecord::book) {
        const auto& book = static_cast<const BookRecord&>(entry);
        if (book.isLink)
            out << " -> " << book.linkNumber;
    }
    if (entry.isDeleted())
        out << " (deleted)";
    out << '\n';
}

void printTree(std::ostream& out, const BookshelfRecord& shelf)
{
    // (list, next position) per open level; groups may nest deeply.
    std::vector<std::pair<std::span<DBRecord* const>, std::size_t>> levels{{shelf.records(), 0}};
    while (!levels.empty()) {
        auto& [list, next] = levels.back();
        if (next >= list.size()) {
            levels.pop_back();
            continue;
        }
        const DBRecord* entry = list[next++];
        printEntry(out, *entry, levels.size() - 1);
        if (entry->isGroup())
            levels.emplace_back(static_cast<const GroupRecord*>(entry)->members(), 0);
    }
}

// A damaged file is not normalized (the output would lack every entry after
// the damaged line), and its tree is reported as incomplete.
int reportDamageOr(const BookshelfRecord& shelf, ErrorCodes result)
{
    if (!shelf.isDamaged())
        return reportError(result);
    std::cerr << "error " << LbsTagError << ": " << shelf.errorText(LbsTagError) << '\n';
    return exitFailed;
}

int bookshelfCommand(const Args& args);

const CommandRegistration registration{
    {"bookshelf", "normalize IN OUT | tree FILE",
     "rewrite a bookshelf data file in the current format, or print its entries", bookshelfCommand}};

int bookshelfCommand(const Args& args)
{
    const Command usage{"bookshelf", "normalize IN OUT | bookshelf tree FILE", "", nullptr};
    if (args.size() == 3 && args[0] == "normalize") {
        BookshelfRecord shelf;
        shelf.dataFileName = args[1];
        if (const ErrorCodes result = shelf.load(); IsError(result) || shelf.isDamaged())
            return reportDamageOr(shelf, result);
        shelf.dataFileName = args[2];
        if (const ErrorCodes result = shelf.save(); IsError(result))
            return reportError(result);
        return exitOk;
    }
    if (args.size() == 2 && args[0] == "tree") {
        BookshelfRecord shelf;
        shelf.dataFileName = args[1];
        const ErrorCodes result = shelf.load();
        if (IsError(result) && !shelf.isDamaged())
            return reportError(result);
        // Of a damaged file the entries before the damaged line are shown,
        // and the status says that they are not all.
        printTree(std::cout, shelf);
        std::cout.flush();
        if (shelf.isDamaged())
            return reportDamageOr(shelf, result);
        return exitOk;
    }
    return usageError(usage);
}

} // namespace
} // namespace libraxis::tools
