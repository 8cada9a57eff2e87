#pragma once
// Small pieces the release and package workflows share.

#include <string>

namespace libraxis {

// Today's date in the locale's short form, as installations are dated.
std::string today();
// The text in capitals, as paths are named in the installation messages.
std::string upper(std::string text);
// Whether the last installation ended well: its status is "OK" or text 10329.
bool isOkStatus(const std::string& status);
// A directory path with one "/" at its end.
std::string withTrailingSlash(std::string directory);

} // namespace libraxis
