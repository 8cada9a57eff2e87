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

} // namespace libraxis
