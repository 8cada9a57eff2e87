/*
 * Keeps a five-line text file that outlives a stopped installation. InstallationInProgress writes
 * the lines in a fixed order (signature, kind, source, final or preliminary, start time) and
 * readInstallationRecord takes them back by position, so writer and reader must change together.
 * What was read can then be turned into words for people by describe().
 */
#include "changes/InstallationRun.h"

#include "common/Branding.h"
#include "text/LineReader.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace libraxis {
namespace {

constexpr std::string_view signature = "libraxis installation in progress 1";
constexpr std::size_t maxRecordBytes = 64 * 1024;

const char* kindName(InstallationRecord::Kind kind)
{
    switch (kind) {
    case InstallationRecord::Kind::Release: return "release";
    case InstallationRecord::Kind::Packages: return "packages";
    case InstallationRecord::Kind::ChangeFile: break;
    }
    // The reader has no test for this word: a change file is the kind it keeps when the line is
    // neither "release" nor "packages".
    return "changefile";
}

std::string now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local));
}

// A line break inside the source would push the later lines down, and the reader would take the
// rest of the source for the final or preliminary line.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

std::string InstallationRecord::describe() const
{
    switch (kind) {
    case Kind::Release: return "the release from " + source;
    case Kind::Packages: return source.empty() ? std::string("the package update") : "the packages listed in " + source;
    case Kind::ChangeFile: break;
    }
    if (source.empty())
        return "an installation";
    return std::string("the change file ") + source + (final ? "" : " (as a package)");
}

std::string installationRecordPath(const std::string& nativeDataDirectory)
{
    std::string path = nativeDataDirectory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + std::string(PROGRAMNAME()) + ".run";
}

std::optional<InstallationRecord> readInstallationRecord(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    // From here on a record exists, so damage no longer gives nullopt: a wrong type, size or
    // signature returns these defaults, and lines missing at the end leave theirs in place.
    InstallationRecord record;
    std::string text;
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxRecordBytes ||
        platform::readWholeFile(path, text, maxRecordBytes) != 0)
        return record;
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line) || line != signature)
        return record;
    if (lines.next(line)) {
        if (line == "release")
            record.kind = InstallationRecord::Kind::Release;
        else if (line == "packages")
            record.kind = InstallationRecord::Kind::Packages;
    }
    if (lines.next(line))
        record.source = std::string(line);
    if (lines.next(line))
        record.final = line != "preliminary";
    if (lines.next(line))
        record.started = std::string(line);
    return record;
}

InstallationInProgress::InstallationInProgress(std::string path, InstallationRecord record) : path_(std::move(path))
{
    if (record.started.empty())
        record.started = now();
    std::string text(signature);
    text += '\n';
    text += kindName(record.kind);
    text += '\n' + oneLine(record.source) + '\n';
    text += record.final ? "final\n" : "preliminary\n";
    text += oneLine(record.started) + '\n';
    // Remembers whether this object wrote the file, so that ended() removes nothing after a failed
    // write or on a second call.
    recorded_ = platform::fileSystem().writeFileAtomically(path_, text) == 0;
}

void InstallationInProgress::ended()
{
    if (recorded_)
        std::remove(path_.c_str());
    recorded_ = false;
}

} // namespace libraxis
