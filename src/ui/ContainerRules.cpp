/*
 * Decides which records the views show, which text a column holds for a record and how two records
 * are ordered. A record is tested for deletion, category and level before a group's members are
 * looked at, and the first failed test settles the answer. Sorting by document number goes through
 * the column text, so the order follows what that column displays. The library is only read; a
 * comparator's table of positions reflects the bookshelf at the moment the comparator was made.
 */
#include "ui/ContainerRules.h"

#include "common/ResourceTexts.h"
#include "library/BookshelfManager.h"

#include <algorithm>
#include <unordered_map>

namespace libraxis {

bool levelMatchesFilter(SecurityLevel level, AccessType filter)
{
    switch (filter) {
    case customerDocuments:
        return level == SecurityLevel::ga;
    case serviceDocuments:
        return level == SecurityLevel::service;
    case distributorDocuments:
        return level == SecurityLevel::distributor;
    case internalDocuments:
        return level == SecurityLevel::internal;
    case allDocuments:
        return true;
    default:
        return false;
    }
}

bool LevelFilter::matches(SecurityLevel level) const
{
    const auto bits = static_cast<std::uint8_t>(level);
    // A level passes the mask only when all of its bits are set there. With a mask of 5, a level
    // of value 4 passes, while a level of value 6 also leaves 4 and fails. The chosen filter can
    // then narrow what the mode sees but never widen it.
    return (visibleLevels & bits) == bits && levelMatchesFilter(level, accessType);
}

bool isFilterOffered(AccessType accessType, Mode mode)
{
    switch (accessType) {
    case customerDocuments:
        return true;
    case serviceDocuments:
        return isLevelVisibleIn(SecurityLevel::service, mode);
    case distributorDocuments:
        return isLevelVisibleIn(SecurityLevel::distributor, mode);
    case internalDocuments:
        return isLevelVisibleIn(SecurityLevel::internal, mode);
    case allDocuments:
        return true;
    default:
        return false;
    }
}

bool isValidCategory(const CategoryRecord* category, LevelFilter filter)
{
    return category && filter.matches(category->securityLevel);
}

bool isValidApartFromMembers(const DBRecord* entry, const BookshelfManager& library, LevelFilter filter)
{
    if (!entry || entry->isDeleted())
        return false;
    // Groups skip the category comparison; their members face it themselves when
    // isValidForContainer reaches them.
    if (!entry->isGroup() && entry->category != library.getActiveCategoryID())
        return false;
    // Entries of a category the library does not define show only under "all documents".
    const CategoryRecord* category = library.getActiveCategory();
    if (category ? !isValidCategory(category, filter) : !filter.isAll())
        return false;
    // A group's own level is not tested. Other entries must match even under "all documents",
    // where the mask of visible levels still counts.
    return entry->isGroup() || filter.matches(entry->securityLevel);
}

bool isValidForContainer(const DBRecord* entry, const BookshelfManager& library, LevelFilter filter)
{
    if (!isValidApartFromMembers(entry, library, filter))
        return false;
    if (!entry->isGroup())
        return true;
    // The cast relies on the isGroup test above. Member groups are judged by the same rule, so an
    // empty group is hidden, since any_of over nothing is false, and so is a group that holds only
    // such groups. The recursion relies on no group containing itself.
    const std::span<DBRecord* const> members = static_cast<const GroupRecord*>(entry)->members();
    return std::any_of(members.begin(), members.end(),
                       [&](const DBRecord* member) { return isValidForContainer(member, library, filter); });
}

std::string securityLevelText(SecurityLevel level)
{
    switch (level) {
    case SecurityLevel::ga:
        return text(TextId::KindCustomer);
    case SecurityLevel::service:
        return text(TextId::KindService);
    case SecurityLevel::internal:
        return text(TextId::KindInternal);
    case SecurityLevel::distributor:
        return text(TextId::KindDistributor);
    }
    return text(TextId::KindUnknown);
}

namespace {

std::string directoryText(const DBRecord& entry, const BookshelfManager& library, const MacroPaths* paths)
{
    const ContainedFile* file = containedFile(&entry);
    // An entry without a file, a library without an active bookshelf and an index without a
    // container all give an empty text.
    if (!file || !library.getActiveBookshelf())
        return {};
    const FileContainerRecord* container = library.getContainer(file->containerIndex);
    if (!container)
        return {};
    return paths ? replaceMacros(container->containerPath(), *paths) : container->containerPath();
}

int compareBytes(const std::string& a, const std::string& b)
{
    // std::string compares as unsigned characters, byte by byte.
    const int result = a.compare(b);
    // The result of compare may have any size, so it is reduced to -1, 0 or 1. "Zebra" against
    // "apple" gives -1, because 0x5A is below 0x61.
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace

std::string fileTypeText(const DBRecord& entry)
{
    if (hasFileType(entry)) {
        switch (fileTypeOf(entry)) {
        case FileType::doc:
            return text(TextId::KindDocument);
        case FileType::hlp:
            return text(TextId::KindHelp);
        case FileType::win:
            return text(TextId::KindWinHelp);
        }
        return text(TextId::KindUnknown);
    }
    switch (entry.recordType) {
    case DBRecord::group:
        return text(TextId::KindGroup);
    case DBRecord::unusedKind:
        return text(TextId::KindLink);
    case DBRecord::program:
        return text(TextId::KindProgram);
    default:
        return text(TextId::KindUnknown);
    }
}

std::string columnText(Column column, const DBRecord& entry, const BookshelfManager& library,
                       const MacroPaths* paths)
{
    const ContainedFile* file = containedFile(&entry);
    switch (column) {
    case Column::icon:
        return {};
    case Column::Title:
        return entry.title;
    case Column::Description:
        return entry.description;
    case Column::PubNumber:
        return file ? file->pubNumber : std::string();
    case Column::Revision:
        return file ? file->revision : std::string();
    case Column::FileType:
        return fileTypeText(entry);
    case Column::SecurityLevel:
        return securityLevelText(entry.securityLevel);
    case Column::FileName:
        return entry.fileName;
    case Column::Directory:
        return directoryText(entry, library, paths);
    case Column::ChangeID:
        return entry.lastChangeID;
    }
    return {};
}

std::string labelText(const DBRecord& entry, int iconTitleType)
{
    if (iconTitleType == 1)
        return entry.description;
    if (iconTitleType == 2) {
        const ContainedFile* file = containedFile(&entry);
        return file ? file->pubNumber : std::string();
    }
    return entry.title;
}

namespace {

// Whether the top level and every group list their members in the order of
// the data file (an entry added before another breaks it until the bookshelf
// is read again). One pass, with a table of groups rather than of entries.
bool membersFollowFileOrder(const BookshelfRecord& shelf)
{
    // Each count is also the index of the next expected member of its list. Take the records A, G,
    // M, B, where M belongs to G: A and G bring the top level to 2, M is checked at index 0 of G,
    // and B resumes the top level at index 2.
    std::unordered_map<const GroupRecord*, std::uint32_t> seen; // members met so far; null: the top level
    const GroupRecord* group = nullptr;
    // The pointer stays valid while groups are added, because an unordered_map does not move its
    // elements when it grows. A run of siblings thus costs one lookup.
    std::uint32_t* cursor = &seen[nullptr];
    for (const DBRecord& entry : shelf.allRecords()) {
        if (entry.parentGroup != group) {
            group = entry.parentGroup;
            cursor = &seen[group];
        }
        const std::span<DBRecord* const> siblings = group ? group->members() : shelf.records();
        if (*cursor >= siblings.size() || siblings[*cursor] != &entry)
            return false;
        ++*cursor;
    }
    // The pass above shows that the records met lead their lists; this finds lists that hold more
    // members than were met.
    for (const auto& [listed, count] : seen)
        if (count != (listed ? listed->members() : shelf.records()).size())
            return false;
    return true;
}

} // namespace

EntryComparator::EntryComparator(CompareType type, const BookshelfRecord* shelf, const BookshelfManager& library,
                                 const MacroPaths* paths)
    : type_(type), library_(library), paths_(paths)
{
    // In file order already: nothing to sort, and no table of every entry's place.
    if (type_ == compareNone && shelf && !membersFollowFileOrder(*shelf)) {
        // Filled only for a compareNone sort of a bookshelf whose lists left the file order. The
        // keys are addresses and the positions are taken now, so later changes to the bookshelf
        // are not reflected.
        positions_.reserve(qsizetype(shelf->entryCount()));
        int position = 0;
        for (const DBRecord& entry : shelf->allRecords())
            positions_.emplace(&entry, position++);
    }
}

int EntryComparator::compare(const DBRecord* a, const DBRecord* b) const
{
    switch (type_) {
    case compareNone: {
        // With positions 7 and 3 the result is 4, so b comes first. An entry missing from the
        // table counts as position 0.
        return positions_.isEmpty() ? 0 : positions_.value(a, 0) - positions_.value(b, 0);
    }
    case compareDescriptions:
        return compareBytes(a->description, b->description);
    case compareFileNames:
        return compareBytes(a->fileName, b->fileName);
    case compareTitles:
        return compareBytes(a->title, b->title);
    case compareDirectories:
        if (a->recordType == DBRecord::book && b->recordType == DBRecord::book)
            return static_cast<const BookRecord*>(a)->containerIndex - static_cast<const BookRecord*>(b)->containerIndex;
        return 0;
    case compareTypes: {
        const int kinds = int(a->recordType) - int(b->recordType);
        // Equal kinds with a being a book mean that b is a book too, which makes both casts below
        // valid.
        if (kinds != 0 || a->recordType != DBRecord::book)
            return kinds;
        return int(static_cast<const BookRecord*>(a)->fileType) - int(static_cast<const BookRecord*>(b)->fileType);
    }
    case compareCategories:
        return int(a->securityLevel) - int(b->securityLevel);
    case comparePubNumbers:
        return compareBytes(columnText(Column::PubNumber, *a, library_, paths_),
                            columnText(Column::PubNumber, *b, library_, paths_));
    default:
        return 0;
    }
}

} // namespace libraxis
