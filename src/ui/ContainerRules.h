#pragma once
// What the two item views of the main window show and in which order: the
// visibility rule, the security filters, the sort orders and the texts of the
// detail columns. Kept apart from the widgets so that it can be checked alone.

#include "common/Constants.h"
#include "common/Macros.h"
#include "common/ViewChoices.h"

#include <QHash>

#include <cstdint>
#include <string>

namespace libraxis {

class BookshelfManager;
class BookshelfRecord;
class CategoryRecord;
class DBRecord;


// Filter 5 matches every level; 1 to 4 exactly their one level; others nothing.
bool levelMatchesFilter(SecurityLevel level, AccessType filter);

// The security filter the views apply: the chosen AccessType within the
// levels the mode sees. "All documents" thus means all that the mode may see.
struct LevelFilter {
    LevelFilter(AccessType accessType = customerDocuments, std::uint8_t visibleLevels = 0xff)
        : accessType(accessType), visibleLevels(visibleLevels)
    {
    }
    LevelFilter(AccessType accessType, Mode mode) : LevelFilter(accessType, levelsVisibleIn(mode)) {}

    bool matches(SecurityLevel level) const;
    bool isAll() const { return accessType == allDocuments; }

    AccessType accessType;
    std::uint8_t visibleLevels;
};

// Whether a mode offers the filter: "all documents", and each single level the mode sees.
bool isFilterOffered(AccessType accessType, Mode mode);

// The category exists and its level matches the filter.
bool isValidCategory(const CategoryRecord* category, LevelFilter filter);
// Whether the entry gets an object in the views: not deleted; a group with a
// valid member, any other entry of the active category; and the filter.
bool isValidForContainer(const DBRecord* entry, const BookshelfManager& library, LevelFilter filter);
// The same without the rule that a group needs a valid member.
bool isValidApartFromMembers(const DBRecord* entry, const BookshelfManager& library, LevelFilter filter);

// The columns of the details view, named after the fields they show.
enum class Column { icon, Title, Description, PubNumber, Revision, FileType, SecurityLevel, FileName, Directory,
                    ChangeID };

// The text an entry shows in a column.
std::string columnText(Column column, const DBRecord& entry, const BookshelfManager& library,
                       const MacroPaths* paths);
std::string fileTypeText(const DBRecord& entry);
std::string securityLevelText(SecurityLevel level);
// The label under an icon: title (0 and others), description (1) or document number (2; empty for groups).
std::string labelText(const DBRecord& entry, int iconTitleType);

// The sort order of both views; negative, zero or positive as in strcmp.
// Texts compare byte-wise, so upper case sorts before lower case. No sort
// (compareNone) is the order of the data file; when every list of the
// bookshelf already follows it, all entries compare equal and a stable sort
// leaves them as listed.
class EntryComparator {
public:
    EntryComparator(CompareType type, const BookshelfRecord* shelf, const BookshelfManager& library,
                    const MacroPaths* paths);
    int compare(const DBRecord* a, const DBRecord* b) const;
    bool operator()(const DBRecord* a, const DBRecord* b) const { return compare(a, b) < 0; }
    CompareType type() const { return type_; }

private:
    CompareType type_;
    const BookshelfManager& library_;
    const MacroPaths* paths_;
    // Qt's hash keeps its entries in blocks, not one allocation per entry:
    // a comparator is made for every fill of a bookshelf of any size.
    QHash<const DBRecord*, int> positions_;
};

} // namespace libraxis
