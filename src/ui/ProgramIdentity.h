#pragma once
// The program as the desktop sees it: its name in window titles and task
// bars, its desktop entry, its window icon and its version.

#include <QIcon>

namespace libraxis {

// The desktop entry the program is installed with (libraxis.desktop).
inline constexpr const char* desktopFileName = "libraxis";

// The window icon, at the sizes desktops ask for (a resource of the program).
QIcon programIcon();

// Gives the running application the program's name (the display name that
// ends every window title), its desktop entry, its icon and `version`.
// Needs the QApplication.
void presentProgramToDesktop(const char* version);

} // namespace libraxis
