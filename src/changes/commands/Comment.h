#pragma once
// A comment line of a change file.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

// Comment "* ": the text up to the line end.
class CommentCmd final : public LIFCommands {
    LIBRAXIS_LIF_COMMAND(CommentCmd, LIF_COMMENT);
    std::string comment;
};

} // namespace libraxis
