/*
 * Makes several file replacements take effect as one step. Writes are first held in memory;
 * commit() then records the target and staged names in a journal, writes the staged files beside
 * their targets, rewrites the journal as committed and renames each staged file into place. The
 * journal's state decides what recoverFileTransaction() does after an interruption: a prepared one
 * is rolled back by deleting the staged files, a committed one is completed by repeating the
 * renames. That order of steps must be kept, because recovery relies on it.
 */
#include "platform/FileTransaction.h"

#include "platform/PartialFiles.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace libraxis::platform {
namespace {

constexpr std::string_view journalSignature = "libraxis file transaction 1\n";
constexpr std::string_view preparedState = "prepared\n";
constexpr std::string_view committedState = "committed\n";
// 16 MiB; recovery answers Failed for a larger journal without reading it.
constexpr std::size_t maxJournalBytes = 16 << 20;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The staged file shares its target's directory so that the later rename stays within one file
// system. Cutting the name to 200 bytes leaves room for the added parts under the usual 255-byte
// limit on names.
std::string stagingName(const std::string& target)
{
    const std::string unique = uniqueSuffix(8);
    const std::size_t slash = target.rfind('/');
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return prefix + "." + name + ".lxstage-" + unique;
}

// Each entry is "<target length> <staged length> <target><staged>\n", so
// that any byte of a path reads back as it was.
std::string journalText(std::string_view state, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text(journalSignature);
    text += "writer " + std::to_string(::getpid()) + '\n';
    text += state;
    for (const auto& [target, staged] : entries) {
        // Target "/d/a" with staged "/d/.a.lxstage-x" gives "4 15 /d/a/d/.a.lxstage-x".
        text += std::to_string(target.size()) + ' ' + std::to_string(staged.size()) + ' ';
        text += target;
        text += staged;
        text += '\n';
    }
    // The end marker lets parseJournal reject a journal that was cut short.
    text += "end\n";
    return text;
}

// Takes a decimal number and the single space after it off the front of `rest`. A sign, an
// overflow or a missing space gives false and leaves `rest` as it was.
bool readNumber(std::string_view& rest, std::size_t& value)
{
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ')
        return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return true;
}

struct Journal {
    long writer = 0; // the process that wrote it
    bool committed = false;
    std::vector<std::pair<std::string, std::string>> entries;
};

// On false, `journal` may already be partly filled and must not be used.
bool parseJournal(std::string_view text, Journal& journal)
{
    if (text.substr(0, journalSignature.size()) != journalSignature)
        return false;
    text.remove_prefix(journalSignature.size());
    constexpr std::string_view writerField = "writer ";
    if (text.substr(0, writerField.size()) != writerField)
        return false;
    text.remove_prefix(writerField.size());
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), journal.writer);
    if (error != std::errc() || end == text.data() + text.size() || *end != '\n')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    if (text.substr(0, committedState.size()) == committedState) {
        journal.committed = true;
        text.remove_prefix(committedState.size());
    } else if (text.substr(0, preparedState.size()) == preparedState) {
        text.remove_prefix(preparedState.size());
    } else {
        return false;
    }
    // The remainder must be exactly the end marker, so bytes after it fail too. An entry starts
    // with a digit and cannot be mistaken for it.
    while (text != "end\n") {
        std::size_t targetLength = 0, stagedLength = 0;
        if (!readNumber(text, targetLength) || !readNumber(text, stagedLength))
            return false;
        if (targetLength == 0 || stagedLength == 0 || text.size() < targetLength + stagedLength + 1 ||
            text[targetLength + stagedLength] != '\n')
            return false;
        journal.entries.emplace_back(std::string(text.substr(0, targetLength)),
                                     std::string(text.substr(targetLength, stagedLength)));
        text.remove_prefix(targetLength + stagedLength + 1);
    }
    return true;
}

void syncDirectories(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // A set, so a directory holding several targets is flushed once. Targets suffice because each
    // staged file lies beside its own.
    std::set<std::string> directories;
    for (const auto& entry : entries)
        directories.insert(directoryOf(entry.first));
    for (const std::string& directory : directories) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

// Renames every staged file that is still there over its target.
int finishRenames(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The first error is kept while the remaining renames are still tried. Running this again is
    // harmless, as files already renamed no longer have a staged name.
    int error = 0;
    for (const auto& [target, staged] : entries) {
        struct stat info;
        if (::lstat(staged.c_str(), &info) != 0)
            continue; // renamed before the process was stopped
        if (::rename(staged.c_str(), target.c_str()) != 0 && !error)
            error = errno;
    }
    syncDirectories(entries);
    return error;
}

} // namespace

FileTransaction::FileTransaction(std::string journalPath, FileSystem& inner)
    : journalPath_(std::move(journalPath)), inner_(inner)
{
}

FileTransaction::~FileTransaction() = default;

// For a regular or new file, 0 means only that the bytes are held; disk errors surface in
// commit().
int FileTransaction::writeFileAtomically(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    struct stat info;
    // A rename onto a link would replace the link itself, so the file it leads to becomes the
    // target. A dangling link cannot be resolved and is written at once, outside the transaction.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            return inner_.writeFileAtomically(path, bytes); // its rule decides
        target = resolved;
    }
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return inner_.writeFileAtomically(target, bytes);
    // A second write to the same target replaces the held bytes and keeps the staging name, so the
    // last write wins.
    for (HeldFile& file : files_) {
        if (file.target == target) {
            file.bytes.assign(bytes);
            return 0;
        }
    }
    files_.push_back({target, stagingName(target), std::string(bytes)});
    return 0;
}

std::size_t FileTransaction::heldBytes() const
{
    std::size_t bytes = 0;
    for (const HeldFile& file : files_)
        bytes += file.bytes.size();
    return bytes;
}

void FileTransaction::removeStaged(std::size_t count)
{
    for (std::size_t i = 0; i < count && i < files_.size(); ++i)
        ::unlink(files_[i].staged.c_str());
}

// The held files are dropped whatever the result. Until the committed journal is written, an error
// leaves every target untouched; after that, some targets may already be replaced.
int FileTransaction::commit()
{
    if (files_.empty())
        return 0;
    // A separate copy of the names, since files_ is cleared before the renames use them.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const HeldFile& file : files_)
        entries.emplace_back(file.target, file.staged);

    // Written before any staged file exists, so that an interruption never leaves one that the
    // journal does not name.
    if (int error = inner_.writeFileAtomically(journalPath_, journalText(preparedState, entries))) {
        files_.clear();
        return error;
    }
    // `written` counts the files staged so far: a failure at index 2 removes files 0 and 1.
    auto giveUp = [&](std::size_t written, int error) {
        removeStaged(written);
        ::unlink(journalPath_.c_str());
        files_.clear();
        return error;
    };
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const HeldFile& file = files_[i];
        if (int error = inner_.writeFileAtomically(file.staged, file.bytes))
            return giveUp(i, error);
        // The new file keeps the permissions of the one it replaces.
        struct stat info;
        if (::stat(file.target.c_str(), &info) == 0)
            ::chmod(file.staged.c_str(), info.st_mode & 07777);
    }
    // The staged names must reach the disk before the journal says committed, since finishRenames
    // skips a staged file it cannot find.
    syncDirectories(entries);
    if (int error = inner_.writeFileAtomically(journalPath_, journalText(committedState, entries)))
        return giveUp(files_.size(), error);
    files_.clear();
    if (int error = finishRenames(entries))
        return error; // the committed journal stays for the next recovery
    ::unlink(journalPath_.c_str());
    return 0;
}

// Failed and InUse leave the journal in place. One bearing the caller's own process id is
// recovered, so this must not run during a commit() on the same journal in this process.
TransactionRecovery recoverFileTransaction(const std::string& journalPath)
{
    struct stat info;
    if (::lstat(journalPath.c_str(), &info) != 0)
        return TransactionRecovery::None;
    std::string text;
    Journal journal;
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxJournalBytes ||
        readWholeFile(journalPath, text, maxJournalBytes) != 0 || !parseJournal(text, journal))
        return TransactionRecovery::Failed;
    // Another process on this machine is in the middle of the step: it ends it.
    if (journal.writer > 0 && journal.writer != static_cast<long>(::getpid()) &&
        (::kill(static_cast<pid_t>(journal.writer), 0) == 0 || errno == EPERM))
        return TransactionRecovery::InUse;
    if (journal.committed) {
        if (finishRenames(journal.entries) != 0)
            return TransactionRecovery::Failed;
        ::unlink(journalPath.c_str());
        return TransactionRecovery::Completed;
    }
    // No target was touched in this state, and unlinking a staged file not yet written does
    // nothing.
    for (const auto& entry : journal.entries)
        ::unlink(entry.second.c_str());
    ::unlink(journalPath.c_str());
    return TransactionRecovery::RolledBack;
}

} // namespace libraxis::platform
