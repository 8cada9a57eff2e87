/*
 * Wraps a text, numbered text or error code in a message request with the standard title and
 * returns the user interface's answer unchanged; a separate check finds the first required entry
 * field left empty.
 */
#include "port/UserInterface.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

std::string messageBoxTitle()
{
    return replaceProgramMacro(libraxis::text(TextId::MessageBoxTitle));
}

MessageResult messageBox(UserInterface& ui, const std::string& text, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), text, style, TextId::None});
}

MessageResult messageBox(UserInterface& ui, TextId textId, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), libraxis::text(textId), style, textId});
}

MessageResult messageBox(UserInterface& ui, ErrorCodes code, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), ErrorAsString(code), style, ErrorTextId(code)});
}

MessageResult messageBox(UserInterface& ui, ErrorCodes code, unsigned macroFlags, MessageStyle style)
{
    // The text number comes from the code itself, so it still identifies the message after macro
    // replacement has changed the wording.
    return ui.showMessage(
        {messageBoxTitle(), ReplaceInternalMacros(ErrorAsString(code), macroFlags), style, ErrorTextId(code)});
}

// Stops at the first gap: a book lacking both file name and title reports only fileName. Only
// empty strings count, so a single blank passes.
MissingField firstMissingField(EntryKind kind, const EntryFormValues& values)
{
    const bool hasFile = kind != EntryKind::group;
    if (hasFile && values.fileName.empty())
        return {EntryField::fileName, TextId::EnterFileName};
    if (values.title.empty())
        return {EntryField::title, TextId::EnterTitle};
    if (values.description.empty())
        return {EntryField::description, TextId::EnterDescription};
    if (hasFile && values.category.empty())
        return {EntryField::category, TextId::EnterCategoryNumber};
    // The defaults, EntryField::none and TextId::None, mean nothing is missing.
    return {};
}

} // namespace libraxis
