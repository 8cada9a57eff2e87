/*
 * Builds the notes directory path and fills the placeholders of numbered texts for message boxes.
 */
#include "viewing/ViewingContext.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

std::string ViewingContext::notesPath() const
{
    std::string path = paths.nativePath(paths.getNotesPath());
    // An empty path stays empty: a slash added to it would name the root directory.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

MessageResult showText(UserInterface& ui, TextId id, MessageStyle style,
                       std::initializer_list<std::pair<const char*, std::string>> values)
{
    // Qualified, because the local variable hides the function.
    std::string text = libraxis::text(id);
    for (const auto& [token, value] : values)
        text = replace(text, token, value);
    return ui.showMessage({messageBoxTitle(), text, style, id});
}

} // namespace libraxis
