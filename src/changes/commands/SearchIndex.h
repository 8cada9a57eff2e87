#pragma once
// The commands on the PDF search indexes of the settings file.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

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

} // namespace libraxis
