#pragma once
// The viewer registry: the external programs that show documents, help files
// and programs, each found by a file extension.
//
// Threads. Viewers of temporary copies run in viewer threads (ThreadedViewer)
// while the interface thread opens other documents, so three things are
// shared and protected here:
//  - the registry list, which a look-up may extend: every access goes through
//    the manager, under its mutex; viewers are never removed during a run, so
//    a Viewer* stays valid for the manager's life;
//  - the viewer's environment and the start of its process: SetEnvironment
//    and the building of the process request happen as one step under the
//    manager's start mutex, and the environment travels inside the request
//    into the child only. The program's own environment is never changed
//    here, because setenv() races with getenv() in every other thread;
//  - the viewer count: an atomic, with a condition variable for those who
//    wait for the count to fall to zero.

#include "common/OwnedList.h"
#include "platform/Process.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace libraxis {

class Viewer {
public:
    Viewer(std::string extension, std::string command) : extension(std::move(extension)), command(std::move(command)) {}
    virtual ~Viewer() = default;

    // The IPF viewer takes the book search path from here; other viewers ignore it.
    virtual void SetEnvironment(const std::string& env);
    // Starts the viewer with the file: non-zero when the process was created.
    // With `wait` the calling thread waits until the viewer ends.
    virtual std::int64_t ViewFile(const std::string& file, int wait);
    // Document viewers take no parameters; the launcher passes them on.
    virtual std::int64_t ViewFile(const std::string& file, const std::string& params, int wait);

    // What ViewFile starts: the program, its arguments and the environment
    // set by the last SetEnvironment. Used by the manager to start the
    // process outside its locks.
    virtual platform::ProcessRequest processRequest(const std::string& file, const std::string& params) const;
    // True for the launcher: its result is the program's, not whether a viewer started.
    virtual bool runsFileItself() const { return false; }

    // The directory a relative command (".\iview.exe") is found in: the program directory.
    void setProgramDirectory(std::string directory) { programDirectory_ = std::move(directory); }

    std::string extension; // lower case as registered, or "ext-local"
    std::string command;   // the program, possibly followed by its own arguments

protected:
    std::string programDirectory_;
};

// The IPF book viewer: the book search path goes into BOOKSHELF and HELP of
// the viewer's environment.
class InfHlpViewer final : public Viewer {
public:
    using Viewer::Viewer;
    void SetEnvironment(const std::string& env) override;
    platform::ProcessRequest processRequest(const std::string& file, const std::string& params) const override;

    // The base help path (help and data directories, ";"-separated with a
    // final ";") put in front of every environment text.
    static void setBaseHelpPath(const std::string& path);
    static std::string baseHelpPath();

private:
    std::string searchPath_;
};

class PdfViewer final : public Viewer {
public:
    using Viewer::Viewer;
};

// Runs the file itself as a program; its command is empty.
class Launcher final : public Viewer {
public:
    explicit Launcher(std::string extension) : Viewer(std::move(extension), std::string()) {}
    void SetEnvironment(const std::string&) override {}
    std::int64_t ViewFile(const std::string& file, int wait) override;
    std::int64_t ViewFile(const std::string& file, const std::string& params, int wait) override;
    platform::ProcessRequest processRequest(const std::string& file, const std::string& params) const override;
    // ViewFile gives a process id when not waiting, the exit status when
    // waiting, -1 when the program cannot be started.
    bool runsFileItself() const override { return true; }

    // At most five words of the parameters, split at runs of blanks.
    static std::vector<std::string> parameterWords(const std::string& params);
};

// Runs a script that may not be executed itself through the interpreter its
// first line names ("#!/bin/sh"), with the program's parameters.
class ScriptLauncher final : public Viewer {
public:
    ScriptLauncher() : Viewer("#!", std::string()) {}
    platform::ProcessRequest processRequest(const std::string& file, const std::string& params) const override;
    bool runsFileItself() const override { return true; }

    // The interpreter and its optional argument named by the first line of
    // the file; nothing when the file does not begin with "#!" followed by the
    // absolute path of an executable file.
    static std::optional<std::vector<std::string>> interpreterOf(const std::string& nativePath);
};

// A viewer or program that could not show its file: not started, or ended at
// once with an error status.
struct ViewerFailure {
    std::string file;    // as the viewer got it
    std::string command; // the program and its arguments
    int exitStatus = -1; // -1: not started (or crashed)
};

class ViewerManager {
public:
    ViewerManager() = default;
    // Waits for viewer threads created on this registry that have not yet
    // started their viewer; threads that wait for their viewer process need it no more.
    ~ViewerManager();
    ViewerManager(const ViewerManager&) = delete;
    ViewerManager& operator=(const ViewerManager&) = delete;

    // Shows a document: the viewer's result, or -1 when no viewer can be found.
    // A document viewer started without waiting gives 1 when it runs (or
    // ended well within a moment) and 0 when it could not be started or ended
    // at once with an error status; a waiting one gives 1 or 0 by its exit
    // status. Every failure is recorded (takeFailures).
    int ViewFile(const std::string& env, const std::string& file, int wait, int local, Viewer* viewer);
    int ViewFile(const std::string& env, const std::string& file, const std::string& params, int wait, int local,
                 Viewer* viewer);

    // The first viewer whose extension equals `ext` without regard to case; null when none.
    Viewer* FindViewer(const std::string& ext) const;
    // Appends a viewer; the registry owns it from now on.
    void add(std::unique_ptr<Viewer> viewer);
    std::size_t count() const;
    // The registered extensions in order, for display and tests.
    std::vector<std::string> extensions() const;
    // Shell look-ups made by ViewFile (the cached viewers make later ones unnecessary).
    unsigned shellLookups() const;

    // The failures recorded since the last call, and those of one file.
    std::vector<ViewerFailure> takeFailures();
    std::vector<ViewerFailure> takeFailures(const std::string& file);
    // Called, in the thread that met it, after each failure is recorded: a
    // viewer of an extracted copy fails in a viewer thread, and the window
    // queues its report to its own thread. An empty function removes it; once
    // this returns, no call of the listener it replaced runs any more.
    void setFailureListener(std::function<void()> listener);

    // How long a viewer started without waiting is watched for an at-once failure.
    static constexpr std::chrono::milliseconds startGrace{1000};

    // The extension ViewFile looks a file up by: the characters after the
    // last "." of its name, in lower case; empty without one.
    static std::string extensionOf(const std::string& path);

private:
    friend class ThreadedViewer;
    // A caller that will use the registry from another thread holds a
    // reservation from its creation until its viewer has started.
    void reserve();
    void releaseReservation();
    int viewReserved(const std::string& env, const std::string& file, const std::string& params, int wait, int local,
                     Viewer* viewer);
    Viewer* findLocked(const std::string& ext) const;
    Viewer* chooseViewer(const std::string& extension, int local);

    mutable std::mutex mutex_;       // the list and the shell-look-up count
    std::mutex startMutex_;          // SetEnvironment and the request built from it
    std::condition_variable idle_;
    unsigned busy_ = 0;              // reservations: callers that have not yet started their viewer
    OwnedList<Viewer> viewers_;
    unsigned shellLookups_ = 0;
    std::vector<ViewerFailure> failures_;
    std::mutex listenerMutex_;       // the listener and every call of it
    std::function<void()> failureListener_;
};

// A viewer of a temporary copy, run in a thread of its own so that the
// program knows (through the viewer count) that the copy is still shown.
class ThreadedViewer {
public:
    ThreadedViewer(ViewerManager* manager, std::string env, std::string file, std::string params, int local,
                   Viewer* viewer);
    ThreadedViewer(ViewerManager* manager, std::string env, std::string file, int local, Viewer* viewer)
        : ThreadedViewer(manager, std::move(env), std::move(file), std::string(), local, viewer)
    {
    }
    ~ThreadedViewer();
    ThreadedViewer(const ThreadedViewer&) = delete;
    ThreadedViewer& operator=(const ThreadedViewer&) = delete;

    // Shows the file with wait = 1, then lowers the viewer count.
    void run();

    // Creates a viewer and runs it in a new thread that is not waited for.
    static void start(ViewerManager* manager, const std::string& env, const std::string& file,
                      const std::string& params, int local, Viewer* viewer);

    // The number of viewers created whose viewer has not yet ended.
    static int GetViewerCount();
    // Waits until no viewer thread runs, at most `limit`; true when none runs.
    static bool waitForViewers(std::chrono::milliseconds limit);

private:
    ViewerManager* manager_;
    std::string environment_;
    std::string file_;
    std::string params_;
    int local_;
    Viewer* viewer_;
    bool ran_ = false;
    bool counted_ = true;
};

} // namespace libraxis
