#pragma once
// The desktop's default application for a file type, found the way xdg-mime
// finds it: the MIME type of the extension, the [Default Applications] of the
// mimeapps.list files (then the mimeinfo.cache files), and the Exec line of
// the chosen desktop file. Reads XDG_CONFIG_HOME, XDG_CONFIG_DIRS,
// XDG_DATA_HOME and XDG_DATA_DIRS, so tests can point it at a fixture.

#include <optional>
#include <string>
#include <string_view>

namespace libraxis::platform {

// The MIME type for a file extension (with or without the leading point);
// nothing for an unknown extension.
std::optional<std::string> mimeTypeForExtension(std::string_view extension);

// The desktop file id (e.g. org.gnome.Evince.desktop) of the default
// application for a MIME type.
std::optional<std::string> defaultDesktopFile(const std::string& mimeType);

// The Exec line of a desktop file id, with its field codes removed; nothing
// when the desktop file or its Exec line is missing.
std::optional<std::string> desktopFileCommand(const std::string& desktopId);

// The command that opens files of the extension; nothing when the desktop
// names no application for it.
std::optional<std::string> defaultApplicationCommand(std::string_view extension);

// Removes the field codes (%f, %U, ...) of a desktop Exec line and turns %%
// into %.
std::string removeFieldCodes(std::string_view exec);

} // namespace libraxis::platform
