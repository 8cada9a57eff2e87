/*
 * Resolves a file extension to the command line of the desktop's default application. The
 * extension becomes a MIME type, the type is looked up in the association lists for a desktop id,
 * and the Exec line of that id's desktop file, stripped of field codes, is the result. Files are
 * read anew on each call and nothing is cached. A step that finds nothing ends the chain with an
 * empty optional, while an unreadable list or an application that is not installed merely moves
 * the search to the next candidate.
 */
#include "platform/XdgApplications.h"

#include "text/LineReader.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace libraxis::platform {
namespace {

// Empty pieces are dropped, so "/a::/b" gives two directories; a kept empty one would turn into
// "/applications" at the file system root once the callers append their suffix.
std::vector<std::string> splitDirs(const std::string& list)
{
    std::vector<std::string> dirs;
    std::stringstream in(list);
    std::string dir;
    while (std::getline(in, dir, ':'))
        if (!dir.empty())
            dirs.push_back(dir);
    return dirs;
}

std::string homeDir()
{
    return environmentValue("HOME").value_or("");
}

std::string configHome()
{
    return environmentValue("XDG_CONFIG_HOME").value_or(homeDir() + "/.config");
}

std::string dataHome()
{
    return environmentValue("XDG_DATA_HOME").value_or(homeDir() + "/.local/share");
}

std::vector<std::string> configDirs()
{
    return splitDirs(environmentValue("XDG_CONFIG_DIRS").value_or("/etc/xdg"));
}

std::vector<std::string> dataDirs()
{
    return splitDirs(environmentValue("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share"));
}

std::vector<std::string> applicationDirs()
{
    // The user's own directory comes first, so a desktop file there hides one with the same id in
    // the system directories.
    std::vector<std::string> dirs{dataHome() + "/applications"};
    for (const std::string& dir : dataDirs())
        dirs.push_back(dir + "/applications");
    return dirs;
}

// The desktop's files are small; a larger one (or one that never ends) is not read.
constexpr std::size_t maxDesktopFileBytes = std::size_t(1) << 20;

bool isRegularFile(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a desktop file counts, while directories, pipes
    // and dangling links do not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The value of `key` in `section` of a desktop-entry style file.
std::optional<std::string> iniValue(const std::string& path, std::string_view section, std::string_view key)
{
    std::string content;
    // A failed read gives the same result as an absent key, which lets callers walk a list of
    // candidate files without checking each one first.
    if (readWholeFile(path, content, maxDesktopFileBytes) != 0)
        return std::nullopt;
    LineReader lines(content);
    std::string_view text;
    bool inSection = false;
    while (lines.next(text)) {
        const std::string line(text);
        if (!line.empty() && line.front() == '[') {
            // Each header line sets this again, so a later section such as "[Desktop Action new]"
            // ends the match and its own Exec is not taken for the main one.
            inSection = line == "[" + std::string(section) + "]";
            continue;
        }
        if (!inSection)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Splitting at the first '=' leaves later ones in the value: "Exec = app --x=1" gives the
        // name "Exec" and the value "app --x=1" after trimming. A commented line like "#Exec=app"
        // yields the name "#Exec" and does not match.
        std::string name = line.substr(0, eq);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name == key) {
            std::string value = line.substr(eq + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(value.begin());
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> findDesktopFilePath(const std::string& desktopId)
{
    // An id is a bare file name; refusing slashes keeps the lookup from leaving the application
    // directories through "../".
    if (desktopId.find('/') != std::string::npos || desktopId.empty())
        return std::nullopt;
    // Both spellings are tried in one directory before the next, so a nested file in an earlier
    // directory wins over a flat one in a later directory.
    for (const std::string& dir : applicationDirs()) {
        const std::string path = dir + "/" + desktopId;
        if (isRegularFile(path))
            return path;
        // A desktop id a-b.desktop may also live at a/b.desktop.
        std::string nested = desktopId;
        for (char& c : nested)
            if (c == '-')
                c = '/';
        if (nested != desktopId && isRegularFile(dir + "/" + nested))
            return dir + "/" + nested;
    }
    return std::nullopt;
}

// The first installed desktop id of a `;`-separated list.
std::optional<std::string> firstInstalled(const std::string& list)
{
    std::stringstream in(list);
    std::string id;
    // The list is in order of preference, so ids whose desktop file is absent are passed over
    // rather than ending the search.
    while (std::getline(in, id, ';'))
        if (!id.empty() && findDesktopFilePath(id))
            return id;
    return std::nullopt;
}

} // namespace

std::optional<std::string> mimeTypeForExtension(std::string_view extension)
{
    while (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    if (extension.empty())
        return std::nullopt;
    const QMimeDatabase db;
    // MatchExtension judges by the name alone, so the made-up "file.pdf" need not exist.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("file.") + QString::fromUtf8(extension.data(), qsizetype(extension.size())),
                                              QMimeDatabase::MatchExtension);
    // Qt answers an unknown extension with its default type, application/octet-stream, which is
    // valid but says nothing about the file; it is treated as no match.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name().toStdString();
}

std::optional<std::string> defaultDesktopFile(const std::string& mimeType)
{
    // The order is the precedence: the user's configuration, the system configuration, then the
    // data directories. A list whose entry names only missing applications does not stop the
    // search.
    std::vector<std::string> lists{configHome() + "/mimeapps.list"};
    for (const std::string& dir : configDirs())
        lists.push_back(dir + "/mimeapps.list");
    lists.push_back(dataHome() + "/applications/mimeapps.list");
    for (const std::string& dir : dataDirs())
        lists.push_back(dir + "/applications/mimeapps.list");
    for (const std::string& list : lists)
        if (auto value = iniValue(list, "Default Applications", mimeType))
            if (auto id = firstInstalled(*value))
                return id;
    // The caches are consulted only after every mimeapps.list has failed, since they record which
    // applications can open a type, not which one was chosen.
    for (const std::string& dir : applicationDirs())
        if (auto value = iniValue(dir + "/mimeinfo.cache", "MIME Cache", mimeType))
            if (auto id = firstInstalled(*value))
                return id;
    return std::nullopt;
}

// Works in two passes, first codes and then blanks: "viewer %U --zoom 100%%" becomes "viewer
// --zoom 100%" with two blanks, then "viewer --zoom 100%".
std::string removeFieldCodes(std::string_view exec)
{
    std::string out;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        // A '%' at the very end has no code letter after it and is kept as it stands; testing for
        // it here also keeps the ++i below within the string.
        if (exec[i] != '%' || i + 1 == exec.size()) {
            out += exec[i];
            continue;
        }
        const char code = exec[++i];
        if (code == '%')
            out += '%';
        // Every other field code (%f %F %u %U %i %c %k and the deprecated ones) is dropped.
    }
    // Dropping a code leaves blanks behind.
    std::string collapsed;
    for (char c : out)
        if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' ')))
            collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return collapsed;
}

std::optional<std::string> desktopFileCommand(const std::string& desktopId)
{
    const auto path = findDesktopFilePath(desktopId);
    if (!path)
        return std::nullopt;
    const auto exec = iniValue(*path, "Desktop Entry", "Exec");
    if (!exec)
        return std::nullopt;
    std::string command = removeFieldCodes(*exec);
    // An Exec line holding only field codes, such as "%f", is empty by now and counts as no
    // command.
    if (command.empty())
        return std::nullopt;
    return command;
}

std::optional<std::string> defaultApplicationCommand(std::string_view extension)
{
    const auto mime = mimeTypeForExtension(extension);
    if (!mime)
        return std::nullopt;
    const auto id = defaultDesktopFile(*mime);
    if (!id)
        return std::nullopt;
    // The id was found installed a step earlier, but without a usable Exec line the answer is
    // nothing; no second application is tried.
    return desktopFileCommand(*id);
}

} // namespace libraxis::platform
