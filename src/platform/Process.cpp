/*
 * Starts other programs from an argument vector, through QProcess for detached and blocking runs
 * and through posix_spawn where an early end has to be noticed. Callers fetch the launcher from
 * processLauncher, which hands out a replacement if one has been set. A watched start leaves a
 * detached thread behind that collects the child's exit status and shares it with the waiting
 * caller. splitCommandLine turns a written command line into words for such a request.
 */
#include "platform/Process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace libraxis::platform {
namespace {

// Not owned: a launcher set here must stay alive until it is replaced and no caller uses it any
// more.
std::atomic<ProcessLauncher*> overrideLauncher{nullptr};

QStringList toQStringList(const std::vector<std::string>& words)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(words.size()));
    for (const std::string& word : words)
        list << QString::fromStdString(word);
    return list;
}

void prepare(QProcess& process, const ProcessRequest& request)
{
    process.setProgram(QString::fromStdString(request.program));
    process.setArguments(toQStringList(request.arguments));
    if (!request.workingDirectory.empty())
        process.setWorkingDirectory(QString::fromStdString(request.workingDirectory));
    // Without variables of its own the request sets no environment, and QProcess lets the child
    // inherit this program's.
    if (!request.environment.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : request.environment)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(environment);
    }
}

} // namespace

std::int64_t SystemProcessLauncher::startDetached(const ProcessRequest& request)
{
    QProcess process;
    prepare(process, request);
    qint64 pid = -1;
    return process.startDetached(&pid) ? pid : -1;
}

int SystemProcessLauncher::run(const ProcessRequest& request)
{
    QProcess process;
    prepare(process, request);
    // The child writes straight to this program's output and error streams, so nothing has to be
    // read from pipes while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // The -1 switches off the default time limit of waitForFinished, so this call blocks as long
    // as the child runs.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

// The environment of a child: the program's own with the request's variables on top.
std::vector<std::string> childEnvironment(const ProcessRequest& request)
{
    // The map finds a variable by name while the vector keeps the original order. With PATH=/bin
    // and LANG=C inherited and LANG=de requested, the result is PATH=/bin, LANG=de.
    std::map<std::string, std::string> variables;
    std::vector<std::string> order;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        // If the inherited environment names a variable twice, the first entry wins; among the
        // request's own duplicates the last one does.
        if (variables.emplace(name, text).second)
            order.push_back(name);
    }
    for (const auto& [name, value] : request.environment) {
        if (variables.find(name) == variables.end())
            order.push_back(name);
        variables[name] = name + "=" + value;
    }
    std::vector<std::string> result;
    result.reserve(order.size());
    for (const std::string& name : order)
        result.push_back(variables[name]);
    return result;
}

// Shared by the caller and the reaping thread. Each holds a shared_ptr to it, so it survives
// whichever finishes first; the mutex guards exitStatus.
struct WatchedEnd {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> exitStatus;
};

} // namespace

StartOutcome SystemProcessLauncher::startWatched(const ProcessRequest& request, std::chrono::milliseconds grace)
{
    if (request.program.empty())
        return {};
    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    // The pointers lead into the strings of words, so that vector must be complete before this
    // loop and unchanged until the spawn is done. The same holds for variables and envp below.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = childEnvironment(request);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The directory change happens in the child only; this process keeps its working directory,
    // which its other threads share.
    if (!request.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory.c_str());
    pid_t pid = -1;
    // No shell: the program is looked up in PATH only when it names no directory.
    const bool searchPath = request.program.find('/') == std::string::npos;
    const int error = searchPath ? ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                                 : ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number itself instead of setting errno.
    if (error != 0)
        return {};

    // A thread of its own reaps the child whenever it ends, also after this
    // call has returned; it touches nothing but the shared state.
    auto end = std::make_shared<WatchedEnd>();
    // Creating a thread can fail, but by then the child is running, so its process id is still
    // reported.
    try {
        std::thread([pid, end] {
            int status = 0;
            pid_t waited;
            // A signal can interrupt waitpid before the child has ended; giving up then would
            // leave it unreaped.
            do
                waited = ::waitpid(pid, &status, 0);
            while (waited == -1 && errno == EINTR);
            std::lock_guard lock(end->mutex);
            // A child that exits with 3 gives 3; one ended by a signal has no exit code and gives
            // -1.
            end->exitStatus = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            end->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {pid, std::nullopt}; // unwatched: it runs, and is reaped when the program ends
    }
    std::unique_lock lock(end->mutex);
    // The condition is tested before waiting, so a child that ended before the lock was taken is
    // not missed, and a spurious wake-up does not end the wait. When the grace time runs out,
    // exitStatus is still empty, which tells the caller that the program runs on.
    end->ended.wait_for(lock, grace, [&] { return end->exitStatus.has_value(); });
    return {pid, end->exitStatus};
}

ProcessLauncher& processLauncher()
{
    static SystemProcessLauncher systemLauncher;
    ProcessLauncher* launcher = overrideLauncher.load();
    return launcher ? *launcher : systemLauncher;
}

void setProcessLauncher(ProcessLauncher* launcher)
{
    overrideLauncher.store(launcher);
}

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text so that an empty pair of quotes still yields an empty word.
    // The line a "b c"d "" gives three words: a, b cd and an empty one.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < commandLine.size()
                       && std::string_view("\"`$\\").find(commandLine[i + 1]) != std::string_view::npos) {
                // Takes the escaped character and steps past it. Before other characters the
                // backslash stays, so "C:\dir" in quotes keeps its own; outside quotes it is
                // always an ordinary character.
                word += commandLine[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Adds the last word, which no blank follows; an unclosed quote simply runs to the end of the
    // line.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace libraxis::platform
