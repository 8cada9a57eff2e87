#pragma once
// The full-text index built from the window: a progress window that names the
// book being read and stops the run with its Cancel button, then a message
// that says what was done and which books could not be read.

#include "indexing/LibraryIndexer.h"
#include "port/UserInterface.h"

namespace libraxis {

// Runs the indexer behind a progress window; the summary, or nothing when the
// search database failed (the user was told why).
std::optional<IndexingSummary> indexWithProgress(UserInterface& ui, LibraryIndexer& indexer);

} // namespace libraxis
