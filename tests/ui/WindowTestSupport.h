#pragma once
// Entering a guarded mode in a window under test: the mode gets a known
// password and the scripted user gives it when asked.

#include "app/Application.h"
#include "support/ScriptedUserInterface.h"

namespace libraxis::test {

inline bool enterMode(Application& app, ScriptedUserInterface& ui, Mode mode)
{
    if (ModePasswords::isGuarded(mode)) {
        if (!app.access().passwords().change(mode, "test password"))
            return false;
        ui.passwordAnswers.push_back(std::string("test password"));
    }
    return app.access().setMode(mode, ui, app.notifier()) == 1;
}

} // namespace libraxis::test
