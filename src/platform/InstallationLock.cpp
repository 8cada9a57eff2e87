#include "platform/InstallationLock.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace libraxis::platform {
namespace {

constexpr std::string_view recordSignature = "libraxis installation lock 1\n";
constexpr std::size_t maxRecordBytes = 4096;
constexpr auto pollInterval = std::chrono::milliseconds(250);
constexpr auto holderRecordGrace = std::chrono::milliseconds(1000);

// The locks this process holds: one open file description per lock file,
// counted, so that a writer inside another takes the lock again at once.
struct HeldLock {
    int fd = -1;
    int count = 0;
};

std::mutex heldMutex;
std::map<std::string, HeldLock>& heldLocks()
{
    static std::map<std::string, HeldLock> locks;
    return locks;
}

// One key for one file, however its directory was written.
std::string keyOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(directory.c_str(), resolved))
        return std::string(resolved) + '/' + name;
    return path;
}

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// An exclusive lock on the whole file: 0, EAGAIN when another holds it, or the error.
int lockExclusively(int fd)
{
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    if (errno == EINVAL) {
        // A file system without OFD locks: the classic record lock, which the
        // count above keeps from being lost inside this process.
        lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            return 0;
    }
    return (errno == EACCES || errno == EAGAIN) ? EAGAIN : errno;
}

void writeRecord(int fd, const std::string& text)
{
    // In place: the file is never replaced while others may be waiting on it.
    if (::ftruncate(fd, 0) != 0)
        return;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the record is for people only: the lock holds without it
        written += static_cast<std::size_t>(n);
    }
}

std::string readRecord(int fd)
{
    std::string text(maxRecordBytes, '\0');
    ssize_t n;
    do
        n = ::pread(fd, text.data(), text.size(), 0);
    while (n < 0 && errno == EINTR);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::string field(std::string_view text, std::string_view name)
{
    const std::string key = std::string(name) + '=';
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.substr(0, key.size()) == key)
            return std::string(line.substr(key.size()));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return {};
}

// Keeps a value on its own line of the record.
std::string oneLine(std::string value)
{
    for (char& c : value)
        if (c == '\n' || c == '\r')
            c = ' ';
    return value;
}

} // namespace

LockHolder LockHolder::thisProcess(std::string program, std::string command)
{
    LockHolder me;
    me.program = std::move(program);
    me.command = std::move(command);
    me.processId = static_cast<long>(::getpid());
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        me.host = host;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char since[64];
    me.since = std::string(since, std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local));
    return me;
}

std::string LockHolder::toText() const
{
    std::string text(recordSignature);
    text += "program=" + oneLine(program) + '\n';
    text += "command=" + oneLine(command) + '\n';
    text += "pid=" + std::to_string(processId) + '\n';
    text += "host=" + oneLine(host) + '\n';
    text += "since=" + oneLine(since) + '\n';
    return text;
}

std::optional<LockHolder> LockHolder::fromText(std::string_view text)
{
    if (text.substr(0, recordSignature.size()) != recordSignature)
        return std::nullopt;
    LockHolder holder;
    holder.program = oneLine(field(text, "program"));
    holder.command = oneLine(field(text, "command"));
    holder.host = oneLine(field(text, "host"));
    holder.since = oneLine(field(text, "since"));
    try {
        holder.processId = std::stol(field(text, "pid"));
    } catch (...) {
        holder.processId = 0;
    }
    return holder;
}

std::string InstallationLock::lockFilePath(const std::string& nativeDataDirectory, const std::string& program)
{
    std::string path = nativeDataDirectory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + program + ".lock";
}

InstallationLock::InstallationLock(std::string lockFile) : path_(std::move(lockFile)) {}

InstallationLock::~InstallationLock() { release(); }

InstallationLock::Attempt InstallationLock::attempt(const LockHolder& me)
{
    const std::lock_guard guard(heldMutex);
    auto& locks = heldLocks();
    const std::string key = keyOf(path_);
    if (const auto found = locks.find(key); found != locks.end()) {
        ++found->second.count;
        return Attempt::Taken;
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno;
        return Attempt::Failed;
    }
    if (const int locked = lockExclusively(fd); locked != 0) {
        ::close(fd);
        if (locked == EAGAIN)
            return Attempt::Busy;
        error_ = locked;
        return Attempt::Failed;
    }
    writeRecord(fd, me.toText());
    locks[key] = HeldLock{fd, 1};
    return Attempt::Taken;
}

bool InstallationLock::tryAcquire(const LockHolder& me)
{
    if (held_)
        return true;
    held_ = attempt(me) == Attempt::Taken;
    return held_;
}

InstallationLock::Outcome InstallationLock::acquire(const LockHolder& me, std::chrono::milliseconds timeout,
                                                    const Waiting& waiting)
{
    if (held_)
        return Outcome::Acquired;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        switch (attempt(me)) {
        case Attempt::Taken:
            held_ = true;
            return Outcome::Acquired;
        case Attempt::Failed:
            return Outcome::Failed;
        case Attempt::Busy:
            break;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited >= timeout)
            return Outcome::TimedOut;
        // A holder writes its record just after it takes the lock and empties
        // it just before it lets go, so a held lock without a record is most
        // often one of those moments: the waiting is told of once a holder is
        // known, or when none has been for a while.
        const std::optional<LockHolder> holder = currentHolder(path_);
        const bool named = holder && !holder->program.empty();
        if (waiting && (named || waited >= holderRecordGrace) && !waiting(holder, waited))
            return Outcome::Cancelled;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(pollInterval, timeout - waited));
    }
}

void InstallationLock::release()
{
    if (!held_)
        return;
    held_ = false;
    const std::lock_guard guard(heldMutex);
    auto& locks = heldLocks();
    const auto found = locks.find(keyOf(path_));
    if (found == locks.end() || --found->second.count > 0)
        return;
    // The record goes with the lock: a holder shown later is always a live one.
    if (::ftruncate(found->second.fd, 0) != 0) {
        // Nothing to do: the next holder writes its own record.
    }
    ::close(found->second.fd);
    locks.erase(found);
}

std::optional<LockHolder> InstallationLock::currentHolder(const std::string& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct flock probe = wholeFile(F_WRLCK);
    bool busy = true;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0)
        busy = probe.l_type != F_UNLCK;
    const std::string text = busy ? readRecord(fd) : std::string();
    ::close(fd);
    return busy ? LockHolder::fromText(text) : std::nullopt;
}

} // namespace libraxis::platform
