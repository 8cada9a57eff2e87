/*
 * Names the temporary files a write goes through and clears away those whose writer has ended.
 * partialFileName puts this process's id into the name, and isStalePartialFile reads it back and
 * asks the system whether that process still runs. The two must agree on the layout, because the
 * clean-up deletes whatever the test accepts.
 */
#include "platform/PartialFiles.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <unistd.h>

namespace libraxis::platform {
namespace {

constexpr std::string_view marker = ".lxpart-";
// Leaves room in a 255-byte name for the dot, the process id, the marker and the unique part.
constexpr std::size_t maxTargetPart = 180;

bool processRunning(long pid)
{
    // kill gives zero and negative ids a different meaning, addressing process groups, so they
    // never reach it.
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    // Signal 0 delivers nothing and only checks the target; EPERM means the process exists but
    // belongs to another user, so it counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::string uniqueSuffix(std::size_t length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // The bounds are inclusive: sizeof counts 36 characters and the ending null, so the last index
    // is 37 - 2 = 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string suffix(length, ' ');
    for (char& c : suffix)
        c = alphabet[pick(generator)];
    return suffix;
}

std::string partialFileName(std::string_view targetName, std::string_view unique)
{
    std::string name = ".";
    name += targetName.substr(0, maxTargetPart);
    name += '.';
    name += std::to_string(::getpid());
    name += marker;
    name += unique;
    return name;
}

bool isStalePartialFile(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return false;
    const std::size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0)
        return false;
    // Searching backwards from the marker lets the target name hold dots of its own: in
    // ".a.txt.123.lxpart-X" this finds the dot before 123.
    const std::size_t dot = name.rfind('.', at - 1);
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= at)
        return false;
    long pid = 0;
    const char* first = name.data() + dot + 1;
    const char* last = name.data() + at;
    const auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end != last)
        return false;
    return !processRunning(pid);
}

void removeStalePartialFiles(int directoryFd)
{
    // closedir also closes the descriptor its stream was built on, so the stream gets a duplicate
    // and the caller's descriptor stays open.
    const int own = ::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (isStalePartialFile(entry->d_name))
            ::unlinkat(directoryFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void removeStalePartialFiles(const std::string& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeStalePartialFiles(fd);
    ::close(fd);
}

} // namespace libraxis::platform
