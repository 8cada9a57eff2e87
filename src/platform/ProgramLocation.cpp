/*
 * Finds the running executable and, from its directory, the program's read-only data and the
 * configured library home; separately, it works out the user's languages from the environment. The
 * variants ending in "For" take the directory as an argument, and the plain ones feed them the
 * real location. A step that finds nothing passes on an empty string, which the next one accepts
 * and answers with nothing.
 */
#include "platform/ProgramLocation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace libraxis::platform {
namespace {

bool isDirectory(const std::string& path)
{
    std::error_code error;
    // A path that cannot be examined counts as no directory instead of throwing.
    return std::filesystem::is_directory(path, error);
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// "de_AT.UTF-8@euro" -> "de_AT"; "C" and "POSIX" -> empty.
std::string languageOf(std::string locale)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX")
        return {};
    return locale;
}

void addWithParent(std::vector<std::string>& languages, const std::string& language)
{
    if (language.empty())
        return;
    // Keeps the first position of a repeated name: "de_AT" followed by "de_DE" gives de_AT, de,
    // de_DE.
    const auto add = [&](const std::string& name) {
        if (std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.push_back(name);
    };
    add(language);
    if (const auto territory = language.find('_'); territory != std::string::npos)
        add(language.substr(0, territory));
}

} // namespace

std::string programPath()
{
    std::error_code error;
    // On Linux this link leads to the executable itself, independent of argv[0] and the working
    // directory.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string programDirectory()
{
    const std::string path = programPath();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string programDataDirectoryFor(const std::string& directory)
{
    if (directory.empty())
        return {};
    // For "/usr/bin" this is "/usr/bin/../share/libraxis", returned as "/usr/share/libraxis". An
    // installed directory takes precedence over the build tree's.
    const std::string installed = directory + "/../share/libraxis";
    if (isDirectory(installed))
        return std::filesystem::path(installed).lexically_normal().string();
#ifdef LIBRAXIS_BUILD_DATA_DIR
    if (isDirectory(LIBRAXIS_BUILD_DATA_DIR))
        return LIBRAXIS_BUILD_DATA_DIR;
#endif
    return {};
}

std::string programDataDirectory()
{
    return programDataDirectoryFor(programDirectory());
}

std::optional<std::string> installedLibraryHomeFor(const std::string& dataDirectory)
{
    if (dataDirectory.empty())
        return std::nullopt;
    std::ifstream file(dataDirectory + "/library-home");
    std::string line;
    if (!file || !std::getline(file, line))
        return std::nullopt;
    // A carriage return or blanks at the end would otherwise become part of the directory name;
    // leading blanks are kept.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty())
        return std::nullopt;
    return line;
}

std::optional<std::string> installedLibraryHome()
{
    return installedLibraryHomeFor(programDataDirectory());
}

std::vector<std::string> preferredLanguages()
{
    // The first variable that is not empty decides; one set to an empty text counts as unset.
    std::string locale = environment("LC_ALL");
    if (locale.empty())
        locale = environment("LC_MESSAGES");
    if (locale.empty())
        locale = environment("LANG");
    const std::string language = languageOf(locale);
    std::vector<std::string> languages;
    if (language.empty())
        return languages; // the C locale reads English, whatever LANGUAGE says
    const std::string list = environment("LANGUAGE");
    // With LANGUAGE "de_AT:fr" the entries span 0 to 5 and 6 to 8, then begin becomes 9 and the
    // loop ends. An empty list makes one pass with an empty entry, which addWithParent ignores.
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t end = std::min(list.find(':', begin), list.size());
        addWithParent(languages, languageOf(list.substr(begin, end - begin)));
        begin = end + 1;
    }
    // The locale's own language comes last, as a fallback: with LANG=en_GB the list above ends as
    // de_AT, de, fr, en_GB, en.
    addWithParent(languages, language);
    return languages;
}

} // namespace libraxis::platform
