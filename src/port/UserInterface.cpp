#include "port/UserInterface.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

std::string messageBoxTitle()
{
    return replaceProgramMacro(LoadStringA(10265));
}

MessageResult messageBox(UserInterface& ui, const std::string& text, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), text, style, 0});
}

MessageResult messageBox(UserInterface& ui, unsigned long textId, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), LoadStringA(textId), style, textId});
}

MessageResult messageBox(UserInterface& ui, ErrorCodes code, MessageStyle style)
{
    return ui.showMessage({messageBoxTitle(), ErrorAsString(code), style, ErrorTextId(code)});
}

MessageResult messageBox(UserInterface& ui, ErrorCodes code, unsigned macroFlags, MessageStyle style)
{
    return ui.showMessage(
        {messageBoxTitle(), ReplaceInternalMacros(ErrorAsString(code), macroFlags), style, ErrorTextId(code)});
}

MissingField firstMissingField(EntryKind kind, const EntryFormValues& values)
{
    const bool hasFile = kind != EntryKind::group;
    if (hasFile && values.fileName.empty())
        return {EntryField::fileName, 10226};
    if (values.title.empty())
        return {EntryField::title, 10228};
    if (values.description.empty())
        return {EntryField::description, 10229};
    if (hasFile && values.category.empty())
        return {EntryField::category, 10330};
    return {};
}

} // namespace libraxis
