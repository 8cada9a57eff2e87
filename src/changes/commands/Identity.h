#pragma once
// The commands on the installation's identity: an installed change ID
// removed, the file server's site ID of a release set.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

class DeleteChangeIDCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteChangeIDCmd, LIF_DELETE_CHANGE_ID);
    std::string changeIDToRemove;
};
class SetFileServerSiteIDCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(SetFileServerSiteIDCmd, LIF_SET_SITE_ID);
    std::string siteID;
    std::string releaseID;
};

} // namespace libraxis
