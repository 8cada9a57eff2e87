/*
 * Picks a viewer by file extension, turns its command into a process request and starts it.
 * ViewerManager::ViewFile takes a reservation and hands over to viewReserved, which chooses the
 * viewer, builds the request under the start mutex, gives the reservation back and calls
 * startRequest outside the registry's locks. ThreadedViewer follows the same path from a detached
 * thread, reserving in its constructor so that the manager's destructor waits for it. The virtual
 * processRequest is where the viewer kinds differ; startRequest alone decides what counts as a
 * failure.
 */
#include "viewing/ViewerManager.h"

#include "text/CaseInsensitive.h"
#include "common/FileUtil.h"
#include "platform/NativePath.h"

#include <atomic>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace libraxis {
namespace {

// An empty path, a missing file and a directory all give false; a symbolic link counts as what it
// points to, since stat follows links.
bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A stored path (`\` separators, any case) as the real path of this system;
// the text itself when it cannot be mapped (an unmapped drive).
std::string realPath(const std::string& path)
{
    const std::string native = platform::toNativePath(path);
    return native.empty() ? path : native;
}

// The program a command word names: an existing file (also relative to the
// program directory, also without ".exe"), otherwise the word for a look-up in PATH.
std::string resolveProgram(const std::string& word, const std::string& programDirectory)
{
    std::vector<std::string> candidates{realPath(word)};
    // A copy, not a reference: the push_back below may move the vector's elements.
    const std::string native = candidates.front();
    // Only a relative word gets a second candidate. It comes after the word itself, so a match
    // from the current directory wins over one in the program directory.
    if (!native.empty() && native.front() != '/' && !programDirectory.empty())
        candidates.push_back(realPath(programDirectory + (programDirectory.back() == '/' ? "" : "/") + native));
    for (const std::string& candidate : candidates) {
        if (isRegularFile(candidate))
            return candidate;
        // More than four characters, so the name left without the ending is never empty:
        // "iview.exe" is tried as "iview", but a bare ".exe" is not shortened.
        if (candidate.size() > 4 && iequals(std::string_view(candidate).substr(candidate.size() - 4), ".exe")) {
            const std::string bare = candidate.substr(0, candidate.size() - 4);
            if (isRegularFile(bare))
                return bare;
        }
    }
    return native;
}

// A viewer command is a program path (which may hold blanks) or, as the
// desktop's default applications give it, a program followed by arguments.
platform::ProcessRequest commandRequest(const std::string& command, const std::string& programDirectory)
{
    platform::ProcessRequest request;
    if (command.empty())
        return request;
    // The whole command is tested before it is split; otherwise "/opt/my viewer/show" would become
    // the program "/opt/my" with the argument "viewer/show". An empty command or one without words
    // leaves the program empty, which startRequest reports as a failure.
    if (isRegularFile(realPath(command))) {
        request.program = realPath(command);
        return request;
    }
    std::vector<std::string> words = platform::splitCommandLine(command);
    if (words.empty())
        return request;
    request.program = resolveProgram(words.front(), programDirectory);
    request.arguments.assign(words.begin() + 1, words.end());
    return request;
}

std::mutex baseHelpPathMutex;
// Returns a reference to the shared text, so callers hold baseHelpPathMutex while they use it. The
// static is built on first use, whatever the order in which other globals are initialised.
std::string& baseHelpPathValue()
{
    static std::string value;
    return value;
}

// Raised in the ThreadedViewer constructor and lowered through lowerViewerCount. Being atomic, it
// can be read by GetViewerCount without the mutex.
std::atomic<int> viewerCount{0};

// Never destroyed: a detached viewer thread may still signal while the program ends.
std::mutex& viewerCountMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& viewerCountChanged()
{
    static auto* changed = new std::condition_variable;
    return *changed;
}

void lowerViewerCount()
{
    // Signalled under the lock, so a waiter that wakes finds the signal complete.
    std::lock_guard lock(viewerCountMutex());
    // Lowered under the same lock the waiter tests the count with: without it, the change and its
    // signal could fall between the waiter's test and its sleep, and the wake-up would be lost.
    --viewerCount;
    viewerCountChanged().notify_all();
}

} // namespace

// Viewer ---------------------------------------------------------------------

void Viewer::SetEnvironment(const std::string&) {}

// The parameters are ignored here. The file goes last, behind the arguments the command brings
// along: "show -f" with /tmp/a.txt gives the program show with "-f" and "/tmp/a.txt".
platform::ProcessRequest Viewer::processRequest(const std::string& file, const std::string&) const
{
    platform::ProcessRequest request = commandRequest(command, programDirectory_);
    request.arguments.push_back(realPath(file));
    return request;
}

namespace {

// Joined with single blanks and without quotes, so an argument holding a blank can't be told apart
// again: text for a report, not for starting anything.
std::string commandText(const platform::ProcessRequest& request)
{
    std::string text = request.program;
    for (const std::string& argument : request.arguments)
        text += " " + argument;
    return text;
}

// What one start gives: the number ViewFile returns and, separately, the failure to record. A
// result of 0 may be a failed viewer or a program that ended well, so only `failure` tells them
// apart.
struct Started {
    std::int64_t result = 0;
    std::optional<ViewerFailure> failure;
};

// The two kinds of viewer read an exit status differently. When waiting, status 3 from a program
// run as the file itself gives result 3 and no failure; status 3 from a document viewer gives
// result 0 and a failure holding 3.
Started startRequest(const platform::ProcessRequest& request, const std::string& file, int wait, bool runsFileItself)
{
    auto& launcher = platform::processLauncher();
    const auto failed = [&](std::int64_t result, int exitStatus) {
        return Started{result, ViewerFailure{file, commandText(request), exitStatus}};
    };
    if (runsFileItself) {
        if (request.program.empty())
            return failed(-1, -1);
        const std::int64_t result = wait ? launcher.run(request) : launcher.startDetached(request);
        // Only -1 is a failure here; any other number, a process id or an exit status, goes to the
        // caller unchanged.
        return result == -1 ? failed(-1, -1) : Started{result, std::nullopt};
    }
    if (request.program.empty())
        return failed(0, -1);
    if (wait) {
        const int status = launcher.run(request);
        return status == 0 ? Started{1, std::nullopt} : failed(0, status);
    }
    // Watched for a moment: a viewer that cannot show the file (xdg-open
    // finding no application) ends at once with an error status.
    const platform::StartOutcome outcome = launcher.startWatched(request, ViewerManager::startGrace);
    if (outcome.pid == -1)
        return failed(0, -1);
    // A viewer still running after the grace time has no exit status yet and counts as shown, as
    // does one that already ended with 0.
    if (outcome.exitStatus && *outcome.exitStatus != 0)
        return failed(0, *outcome.exitStatus);
    return {1, std::nullopt};
}

} // namespace

// A direct call keeps only the result and drops the failure; recording and the listener belong to
// ViewerManager::viewReserved.
std::int64_t Viewer::ViewFile(const std::string& file, int wait)
{
    return startRequest(processRequest(file, std::string()), file, wait, runsFileItself()).result;
}

std::int64_t Viewer::ViewFile(const std::string& file, const std::string& params, int wait)
{
    return startRequest(processRequest(file, params), file, wait, runsFileItself()).result;
}

// InfHlpViewer ---------------------------------------------------------------

void InfHlpViewer::SetEnvironment(const std::string& env)
{
    // Set anew on each call, never added to. The base path brings its own final ";", so
    // "/a/help;/a/data;" and "/b" join to "/a/help;/a/data;/b".
    searchPath_ = baseHelpPath() + env;
}

platform::ProcessRequest InfHlpViewer::processRequest(const std::string& file, const std::string& params) const
{
    platform::ProcessRequest request = Viewer::processRequest(file, params);
    // Without an earlier SetEnvironment the viewer still gets the base path.
    const std::string value = searchPath_.empty() ? baseHelpPath() : searchPath_;
    request.environment.emplace_back("BOOKSHELF", value);
    request.environment.emplace_back("HELP", value);
    return request;
}

void InfHlpViewer::setBaseHelpPath(const std::string& path)
{
    std::lock_guard lock(baseHelpPathMutex);
    // Search paths already built keep the old base; the new one takes effect at the next
    // SetEnvironment.
    baseHelpPathValue() = path;
}

std::string InfHlpViewer::baseHelpPath()
{
    std::lock_guard lock(baseHelpPathMutex);
    return baseHelpPathValue();
}

// Launcher -------------------------------------------------------------------

std::vector<std::string> Launcher::parameterWords(const std::string& params)
{
    // Cut before splitting, so a word that crosses the 259th character is shortened, not dropped.
    const std::string copy = params.substr(0, 259);
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (words.size() < 5) {
        pos = copy.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            break;
        const std::size_t end = copy.find(' ', pos);
        words.push_back(copy.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // After the last word this is npos, and the next search from there finds nothing and ends
        // the loop. "a  b" gives "a" and "b"; a sixth word is ignored.
        pos = end;
    }
    return words;
}

platform::ProcessRequest Launcher::processRequest(const std::string& file, const std::string& params) const
{
    platform::ProcessRequest request;
    request.program = realPath(file);
    request.arguments = parameterWords(params);
    return request;
}

std::int64_t Launcher::ViewFile(const std::string& file, int wait)
{
    return startRequest(processRequest(file, std::string()), file, wait, true).result;
}

std::int64_t Launcher::ViewFile(const std::string& file, const std::string& params, int wait)
{
    return startRequest(processRequest(file, params), file, wait, true).result;
}

// ScriptLauncher -------------------------------------------------------------

std::optional<std::vector<std::string>> ScriptLauncher::interpreterOf(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    char buffer[256] = {};
    // A file shorter than the buffer sets the stream's fail state, but gcount still holds the
    // bytes read. A file that can't be opened gives 0 bytes and so no interpreter.
    in.read(buffer, sizeof buffer - 1);
    const std::string head(buffer, static_cast<std::size_t>(in.gcount()));
    // With start position 0, rfind compares only the beginning of the text and doesn't search
    // further.
    if (head.rfind("#!", 0) != 0)
        return std::nullopt;
    // A carriage return ends the line too; otherwise "#!/bin/sh" with a DOS line end would name
    // the program "sh" plus a stray character.
    const std::size_t lineEnd = head.find_first_of("\r\n");
    if (lineEnd == std::string::npos)
        return std::nullopt; // no line end within the limit: not an interpreter line
    const std::string line = head.substr(2, lineEnd - 2);
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::nullopt;
    const std::size_t end = line.find_first_of(" \t", begin);
    std::vector<std::string> words{line.substr(begin, end == std::string::npos ? std::string::npos : end - begin)};
    // As the system reads the line: the rest, trimmed, is one argument.
    if (end != std::string::npos) {
        // "#! /bin/sh -e x" gives "/bin/sh" and the single argument "-e x". If only blanks follow
        // the interpreter, `first` is npos and no argument is added.
        const std::size_t first = line.find_first_not_of(" \t", end);
        const std::size_t last = line.find_last_not_of(" \t");
        if (first != std::string::npos)
            words.push_back(line.substr(first, last - first + 1));
    }
    const std::string& interpreter = words.front();
    struct stat info {};
    // front() is allowed, as the word starts at a character found not to be blank. Any one of the
    // three execute bits is enough.
    if (interpreter.front() != '/' || ::stat(interpreter.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || (info.st_mode & 0111) == 0)
        return std::nullopt;
    return words;
}

platform::ProcessRequest ScriptLauncher::processRequest(const std::string& file, const std::string& params) const
{
    platform::ProcessRequest request;
    const std::string script = realPath(file);
    const auto interpreter = interpreterOf(script);
    if (!interpreter)
        return request; // no program: the start fails and is reported
    request.program = interpreter->front();
    request.arguments.assign(interpreter->begin() + 1, interpreter->end());
    // The script stands between the interpreter's own argument and the parameters: "#!/bin/sh -e"
    // in /x/run with "a b" starts /bin/sh with "-e", "/x/run", "a", "b".
    request.arguments.push_back(script);
    for (std::string& word : Launcher::parameterWords(params))
        request.arguments.push_back(std::move(word));
    return request;
}

// ViewerManager --------------------------------------------------------------

ViewerManager::~ViewerManager()
{
    std::unique_lock lock(mutex_);
    // No time limit: a reservation that is never given back would block here for good.
    idle_.wait(lock, [this] { return busy_ == 0; });
}

std::string ViewerManager::extensionOf(const std::string& path)
{
    // The directory is cut off first, so a dot in it doesn't count: "a.b/readme" gives an empty
    // extension, "Book.INF" gives "inf", and "name." is empty as well.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = toLowerAscii(c);
    return extension;
}

// The caller holds mutex_, which isn't recursive, so this must not lock it again. With duplicate
// extensions the one registered first wins.
Viewer* ViewerManager::findLocked(const std::string& ext) const
{
    for (const auto& viewer : viewers_)
        if (iequals(viewer->extension, ext))
            return viewer.get();
    return nullptr;
}

Viewer* ViewerManager::FindViewer(const std::string& ext) const
{
    std::lock_guard lock(mutex_);
    return findLocked(ext);
}

void ViewerManager::add(std::unique_ptr<Viewer> viewer)
{
    // Keeps null out of the list; findLocked uses each entry without a test.
    if (viewer == nullptr)
        return;
    std::lock_guard lock(mutex_);
    viewers_.push_back(std::move(viewer));
}

std::size_t ViewerManager::count() const
{
    std::lock_guard lock(mutex_);
    return viewers_.size();
}

unsigned ViewerManager::shellLookups() const
{
    std::lock_guard lock(mutex_);
    return shellLookups_;
}

std::vector<std::string> ViewerManager::extensions() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& viewer : viewers_)
        result.push_back(viewer->extension);
    return result;
}

// Tries the "-local" viewer if asked for, then the exact extension, its first three letters and
// last the shell. For "jpeg" with `local` that is "jpeg-local", "jpeg", "jpe" and the shell's
// ".jpeg". A shell look-up that finds nothing isn't remembered, so the next such file asks again.
Viewer* ViewerManager::chooseViewer(const std::string& extension, int local)
{
    if (extension.empty())
        return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (local)
            if (Viewer* viewer = findLocked(extension + "-local"))
                return viewer;
        if (Viewer* viewer = findLocked(extension))
            return viewer;
        // A longer extension also finds the viewer of its first three letters,
        // as the short names of other systems made it (page.html → "htm").
        if (extension.size() > 3)
            if (Viewer* viewer = findLocked(extension.substr(0, 3)))
                return viewer;
    }
    // The shell look-up reads files; the list stays open to other threads meanwhile.
    std::string command;
    if (!FindShellCommand("." + extension, command))
        return nullptr;
    std::lock_guard lock(mutex_);
    // Counts a successful look-up even if its command is then dropped for a viewer another thread
    // added.
    ++shellLookups_;
    if (Viewer* viewer = findLocked(extension)) // another thread cached it first
        return viewer;
    return viewers_.emplace_back(std::make_unique<Viewer>(extension, command)).get();
}

int ViewerManager::ViewFile(const std::string& env, const std::string& file, int wait, int local, Viewer* viewer)
{
    return ViewFile(env, file, std::string(), wait, local, viewer);
}

int ViewerManager::ViewFile(const std::string& env, const std::string& file, const std::string& params, int wait,
                            int local, Viewer* viewer)
{
    reserve();
    return viewReserved(env, file, params, wait, local, viewer);
}

void ViewerManager::reserve()
{
    std::lock_guard lock(mutex_);
    ++busy_;
}

void ViewerManager::releaseReservation()
{
    // Signalled under the lock: the destructor may run as soon as it sees no reservation.
    std::lock_guard lock(mutex_);
    --busy_;
    idle_.notify_all();
}

// The caller must have called reserve() once for this call, which gives that reservation back on
// every way out.
int ViewerManager::viewReserved(const std::string& env, const std::string& file, const std::string& params, int wait,
                                int local, Viewer* viewer)
{
    // The destructor covers the early return and exceptions. `done` prevents a second release:
    // busy_ is unsigned, and going below 0 would wrap it to a huge number that keeps the manager's
    // destructor waiting.
    struct Release {
        ViewerManager& manager;
        bool done = false;
        void operator()()
        {
            if (!done)
                manager.releaseReservation();
            done = true;
        }
        ~Release() { (*this)(); }
    } release{*this};

    // A viewer handed in skips the look-up. When none is found the result is -1, with no failure
    // recorded and no call of the listener.
    if (!viewer)
        viewer = chooseViewer(extensionOf(file), local);
    if (!viewer)
        return -1;
    platform::ProcessRequest request;
    {
        // The environment and the request built from it are one step, so a
        // viewer thread never starts its viewer with another caller's environment.
        std::lock_guard lock(startMutex_);
        viewer->SetEnvironment(env);
        request = viewer->processRequest(file, params);
    }
    // The registry is needed no more: a waiting start may outlive it.
    const bool runsFileItself = viewer->runsFileItself();
    release();
    const Started started = startRequest(request, realPath(file), wait, runsFileItself);
    if (started.failure) {
        {
            std::lock_guard lock(mutex_); // the manager outlives every start (see the reservation)
            failures_.push_back(*started.failure);
        }
        std::lock_guard lock(listenerMutex_);
        if (failureListener_)
            failureListener_();
    }
    return static_cast<int>(started.result);
}

std::vector<ViewerFailure> ViewerManager::takeFailures()
{
    std::lock_guard lock(mutex_);
    // Leaves an empty list behind, so each failure is handed out once.
    return std::exchange(failures_, {});
}

std::vector<ViewerFailure> ViewerManager::takeFailures(const std::string& file)
{
    // viewReserved records failures under the mapped path, so the name asked for is mapped the
    // same way before the exact comparison.
    const std::string native = realPath(file);
    std::lock_guard lock(mutex_);
    std::vector<ViewerFailure> taken;
    for (auto it = failures_.begin(); it != failures_.end();) {
        if (it->file == native) {
            taken.push_back(*it);
            it = failures_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void ViewerManager::setFailureListener(std::function<void()> listener)
{
    // The listener runs with this mutex held, so it must not call setFailureListener itself;
    // takeFailures uses another mutex and may be called from it.
    std::lock_guard lock(listenerMutex_);
    failureListener_ = std::move(listener);
}

// ThreadedViewer -------------------------------------------------------------

ThreadedViewer::ThreadedViewer(ViewerManager* manager, std::string env, std::string file, std::string params,
                               int local, Viewer* viewer)
    : manager_(manager), environment_(std::move(env)), file_(std::move(file)), params_(std::move(params)),
      local_(local), viewer_(viewer)
{
    // Counted at creation, not when the thread begins to run, so there is no gap in which the copy
    // seems unused.
    ++viewerCount;
    // The registry must outlive the thread until the thread has started its viewer.
    if (manager_)
        manager_->reserve();
}

ThreadedViewer::~ThreadedViewer()
{
    // Not run means the reservation was never passed to viewReserved and must be given back here.
    if (manager_ && !ran_)
        manager_->releaseReservation();
    if (counted_)
        lowerViewerCount();
}

void ThreadedViewer::run()
{
    if (manager_ && !ran_) {
        // Set before the call, since viewReserved gives the reservation back even if it throws;
        // the destructor would otherwise release it twice. A second run() does nothing.
        ran_ = true;
        manager_->viewReserved(environment_, file_, params_, 1, local_, viewer_);
    }
    if (counted_) {
        counted_ = false;
        lowerViewerCount();
    }
}

void ThreadedViewer::start(ViewerManager* manager, const std::string& env, const std::string& file,
                           const std::string& params, int local, Viewer* viewer)
{
    // Shared by this function and the thread's callable. If no thread can be created, the last
    // reference goes here and the destructor returns both the reservation and the count.
    auto threaded = std::make_shared<ThreadedViewer>(manager, env, file, params, local, viewer);
    try {
        std::thread([threaded] { threaded->run(); }).detach();
    } catch (const std::system_error&) {
        // No thread: the destructor lowers the count again.
    }
}

int ThreadedViewer::GetViewerCount()
{
    return viewerCount.load();
}

bool ThreadedViewer::waitForViewers(std::chrono::milliseconds limit)
{
    std::unique_lock lock(viewerCountMutex());
    // The count is tested before the first sleep and after each wake-up, so a limit of 0 simply
    // asks whether any viewer is left. On a timeout the result is that of a last test.
    return viewerCountChanged().wait_for(lock, limit, [] { return viewerCount.load() <= 0; });
}

} // namespace libraxis
