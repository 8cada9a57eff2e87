/*
 * Works out the longer rules for enabling and checking the main window's commands. The selection
 * rules ask the window callback anew on each call and give false when nothing is selected; no
 * answer is stored, so callers must ask again after a change.
 */
#include "app/WindowCommandState.h"

#include "common/FileUtil.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace libraxis {

bool WindowCommandState::canOpenSelection() const
{
    const DBRecord* entry = selection();
    return entry && !entry->isGroup() && !entry->isDeleted();
}

bool WindowCommandState::isMaintainChecked() const
{
    const DBRecord* entry = selection();
    return entry && entry->maintain != 0;
}

bool WindowCommandState::canAddFavorite() const
{
    const DBRecord* entry = selection();
    return entry && entry->recordType == DBRecord::book;
}

bool WindowCommandState::canEditComment() const
{
    const DBRecord* entry = selection();
    return entry && (entry->recordType == DBRecord::book || entry->recordType == DBRecord::program);
}

bool WindowCommandState::canViewNotes() const
{
    const DBRecord* entry = selection();
    return entry && (entry->recordType == DBRecord::book || entry->recordType == DBRecord::program ||
                     entry->isGroup());
}

bool WindowCommandState::hasDeletedBookshelf() const
{
    // An inactive shelf with an empty system name does not count as deleted.
    return std::ranges::any_of(library_.shelves(),
                               [](const BookshelfRecord& shelf) { return !shelf.active && !shelf.systemName.empty(); });
}

// Gives false when no shelf is active, which is why canEditShelf tests for a shelf separately.
bool WindowCommandState::activeShelfIsDamaged() const
{
    const BookshelfRecord* shelf = library_.getActiveBookshelf();
    return shelf && shelf->isDamaged();
}

bool WindowCommandState::canChangeSelection() const
{
    const DBRecord* entry = selection();
    return entry && canEditShelf() &&
           (entry->recordType == DBRecord::book || entry->recordType == DBRecord::program || entry->isGroup());
}

bool WindowCommandState::updateProgramAvailable() const
{
    // The update program keeps its Windows name in the settings; the same name without ".exe" also counts.
    const std::string program = paths_.nativePath(paths_.getBinPath() + "lum.exe");
    // Cutting four characters removes ".exe", so this relies on nativePath keeping that ending.
    if (!exists(program) && !exists(program.substr(0, program.size() - 4)))
        return false;
    return std::ranges::any_of(vid_.distributions(), [](const DistributionID& distribution) {
        // strtol reads leading digits and gives 0 when there are none: "12A" counts as 12, while
        // "", "000" and "abc" offer no site.
        return std::strtol(distribution.siteID.c_str(), nullptr, 10) > 0;
    });
}

} // namespace libraxis
