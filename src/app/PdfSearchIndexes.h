#pragma once
// Keeping the PDF viewer's list of search indexes (its keys under
// HKEY_CURRENT_USER\Software\Adobe\Acrobat) in step with the library's
// search indexes from the settings file.

#include "port/InstallationPaths.h"
#include "app/SettingsFile.h"

namespace libraxis {

// For each index the viewer knows by a title that is also the name of a
// library index, points the viewer's entry at the library index's path and
// enabled state. 1 when the viewer's index list was walked to its end, 0 when
// a key of the viewer is missing.
int synchronizePdfSearchIndexes(const OwnedList<SearchIndexFileRecord>& indexes, const InstallationPaths& paths);

} // namespace libraxis
