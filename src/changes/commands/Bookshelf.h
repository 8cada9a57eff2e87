#pragma once
// The commands on bookshelves: added, deleted (or removed for ever), their
// settings-file header edited, one of their containers moved.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

class AddBookshelfCmd final : public AddCommands {
    LIBRAXIS_LIF_COMMAND(AddBookshelfCmd, LIF_ADD_BOOKSHELF);
    std::string dataFileName;
    std::string bitmapFileName;
    std::string description;
    std::int32_t bookshelfNumber = 0;
};
class DeleteBookshelfCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteBookshelfCmd, LIF_DELETE_BOOKSHELF);
};
class DeleteBookshelfForeverCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteBookshelfForeverCmd, LIF_DELETE_BOOKSHELF_FOREVER);
};
class EditIniHeaderCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditIniHeaderCmd, LIF_EDIT_INI_HEADER);
    std::string fieldName;
    std::string newValue;
};
// `entryNumber` holds the directory index.
class EditIniIndexCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditIniIndexCmd, LIF_EDIT_INI_INDEX);
    std::string newPath;
    bool archive = false;
};

} // namespace libraxis
