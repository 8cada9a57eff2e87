/*
 * Declares the commands that add, replace and delete a category. Add and Replace inherit the same
 * CategoryLineFields, so one helper can list their appearance fields and another fill in defaults
 * for older lines; Delete needs just the ID.
 */
#pragma once
// The commands on categories.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

// Categories.
struct CategoryLineFields {
    std::string categoryName;
    std::int32_t categoryID = 0;
    std::string description;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    SecurityLevel securityLevel = SecurityLevel::ga;
};
class AddCategoryCmd final : public AddCommands, public CategoryLineFields {
    LIBRAXIS_LIF_COMMAND(AddCategoryCmd, LIF_ADD_CATEGORY);
};
class ReplaceCategoryCmd final : public LIFCommands, public CategoryLineFields {
    LIBRAXIS_LIF_COMMAND(ReplaceCategoryCmd, LIF_REPLACE_CATEGORY);
};
class DeleteCategoryCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteCategoryCmd, LIF_DELETE_CATEGORY);
    std::int32_t categoryID = 0;
};

} // namespace libraxis
