/*
 * Small helpers for the installers that date an installation, capitalise a text, judge a status
 * and complete a directory path. They keep no state.
 */
#include "installation/InstallationSupport.h"

#include "text/CaseInsensitive.h"
#include "common/ResourceTexts.h"

#include <cctype>
#include <ctime>

namespace libraxis {

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return std::strftime(text, sizeof text, "%x", &local) ? std::string(text) : std::string();
}

std::string upper(std::string text)
{
    // toupper is undefined for negative values, so the char goes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isOkStatus(const std::string& status)
{
    return iequals(status, "OK") || iequals(status, libraxis::text(TextId::InstallationNotComplete));
}

std::string withTrailingSlash(std::string directory)
{
    // An empty path becomes "/", the root directory.
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

} // namespace libraxis
