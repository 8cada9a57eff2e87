/*
 * Forks a child that limits itself and then executes the program, while the parent keeps the read
 * end of a pipe from its output. Callers use start(), then read() until it reports the end, then
 * wait(), which collects the status and closes the pipe. pid_ and reaped_ together tell whether a
 * child is left to signal or collect.
 */
#include "platform/BoundedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIBRAXIS_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LIBRAXIS_ADDRESS_SANITIZER 1
#endif

namespace libraxis::platform {
namespace {

void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Between fork and exec only calls that are safe after a fork of a process
// with threads: no allocation, no locks.
[[noreturn]] void becomeChild(const char* program, char* const* argv, int input, int output,
                              const ProcessBounds& bounds)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr); // SIGXCPU must reach it
    // Standard error can share the input descriptor because start() opened /dev/null for reading
    // and writing.
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(input, STDERR_FILENO) < 0)
        ::_exit(127);
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (bounds.memoryBytes && memoryBoundsApply()) {
        const struct rlimit memory {bounds.memoryBytes, bounds.memoryBytes};
        if (::setrlimit(RLIMIT_DATA, &memory) != 0)
            ::_exit(127);
    }
    if (bounds.cpuSeconds) {
        // With cpuSeconds 5 the soft limit is 5 and the hard limit 6.
        const struct rlimit cpu {bounds.cpuSeconds, bounds.cpuSeconds + 1};
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0)
            ::_exit(127);
    }
    ::execve(program, argv, environ);
    ::_exit(127);
}

} // namespace

bool memoryBoundsApply()
{
#ifdef LIBRAXIS_ADDRESS_SANITIZER
    return false;
#else
    return true;
#endif
}

BoundedProcess::~BoundedProcess()
{
    // Without the kill, wait() would block until the program ended by itself.
    if (pid_ > 0 && !reaped_) {
        kill();
        wait();
    }
    closeQuietly(output_);
}

int BoundedProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessBounds& bounds)
{
    // pid_ stays set after wait(), so one object runs one program in its life.
    if (pid_ > 0)
        return EBUSY;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Built before the fork because the child must not allocate; the pointers lead into `words`,
    // which must stay unchanged from here on.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return errno;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        const int error = errno;
        closeQuietly(null);
        return error;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        becomeChild(program.c_str(), argv.data(), null, pipe[1], bounds);
    // Saved first, since the closes below may overwrite errno.
    const int error = errno;
    closeQuietly(null);
    // While the parent held a write end, read() would never see the end of the output.
    closeQuietly(pipe[1]);
    if (pid < 0) {
        closeQuietly(pipe[0]);
        return error;
    }
    pid_ = pid;
    output_ = pipe[0];
    reaped_ = false;
    return 0;
}

BoundedProcess::Read BoundedProcess::read(char* buffer, std::size_t size, std::size_t& got,
                                          std::chrono::milliseconds wait)
{
    got = 0;
    if (output_ < 0)
        return Read::failed;
    struct pollfd ready {output_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
    // An interrupted poll also counts as waiting, so this can come before the full time has
    // passed.
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return Read::waiting;
    if (polled < 0)
        return Read::failed;
    const ssize_t count = ::read(output_, buffer, size);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN ? Read::waiting : Read::failed;
    if (count == 0)
        return Read::end;
    got = static_cast<std::size_t>(count);
    return Read::data;
}

void BoundedProcess::kill()
{
    // Once reaped, the process number may belong to an unrelated process.
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, SIGKILL);
}

ProcessEnding BoundedProcess::wait()
{
    // Repeated calls return the stored ending, and a call before start() the default one.
    if (pid_ <= 0 || reaped_)
        return ending_;
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(pid_, &status, 0);
    while (waited < 0 && errno == EINTR);
    reaped_ = true;
    // Output not read by now is lost, and a later read() returns `failed`.
    closeQuietly(output_);
    // If waitpid itself fails, the ending is given as SIGKILL, so it cannot pass for a normal
    // exit.
    if (waited == pid_ && WIFEXITED(status))
        ending_ = {true, WEXITSTATUS(status), 0};
    else if (waited == pid_ && WIFSIGNALED(status))
        ending_ = {false, 0, WTERMSIG(status)};
    else
        ending_ = {false, 0, SIGKILL};
    return ending_;
}

} // namespace libraxis::platform
