#pragma once
// Helpers of the viewing tests: viewer programs that record how they were
// started, a desktop without default applications, and a fake launcher.

#include "support/ScriptedUserInterface.h"
#include "platform/Process.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace libraxis::test {

// One start of a recording viewer: its name, its arguments and the two
// variables the IPF viewer's search path goes into.
struct ViewerRecord {
    std::string viewer;
    std::vector<std::string> arguments;
    std::string bookshelf;
    std::string help;
};

// Viewer programs (shell scripts) that write one record file per start.
class RecordingViewers {
public:
    explicit RecordingViewers(const std::string& directory) : directory_(directory)
    {
        makeDirectories(directory_ + "/records");
    }

    // The path of a viewer program named `name`; with `gate`, the viewer waits
    // until the file "gate" exists in the directory before it ends.
    std::string program(const std::string& name, bool gate = false) const
    {
        const std::string path = directory_ + "/" + name;
        std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\nr=" + directory_ + "/records/$$-$(date +%s%N)\n"
                             "{ echo \"" + name + "\"; echo \"B=$BOOKSHELF\"; echo \"H=$HELP\"; "
                             "for a in \"$@\"; do echo \"A=$a\"; done; } > \"$r.tmp\"\n";
        if (gate)
            script += "while [ ! -e " + directory_ + "/gate ]; do sleep 0.02; done\n";
        script += "mv \"$r.tmp\" \"$r.rec\"\n";
        writeFile(path, script);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    void openGate() const { writeFile(directory_ + "/gate", ""); }

    // The records written so far.
    std::vector<ViewerRecord> records() const
    {
        std::vector<ViewerRecord> result;
        for (const auto& file : std::filesystem::directory_iterator(directory_ + "/records")) {
            if (file.path().extension() != ".rec")
                continue;
            std::istringstream in(readFile(file.path().string()));
            ViewerRecord record;
            std::string line;
            std::getline(in, record.viewer);
            while (std::getline(in, line)) {
                if (line.rfind("B=", 0) == 0)
                    record.bookshelf = line.substr(2);
                else if (line.rfind("H=", 0) == 0)
                    record.help = line.substr(2);
                else if (line.rfind("A=", 0) == 0)
                    record.arguments.push_back(line.substr(2));
            }
            result.push_back(record);
        }
        return result;
    }

    // Waits until `count` records exist (a started viewer runs on its own);
    // the records, or fewer when the viewers never came.
    std::vector<ViewerRecord> waitFor(std::size_t count) const
    {
        for (int i = 0; i < 3000; ++i) {
            auto found = records();
            if (found.size() >= count)
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return records();
    }

private:
    std::string directory_;
};

// A registry and desktop in which no extension has an open command and
// xdg-open cannot be found, and a temporary directory of the test's own.
class IsolatedDesktop {
public:
    IsolatedDesktop()
        : configHome_("XDG_CONFIG_HOME", dir_ / "config"), configDirs_("XDG_CONFIG_DIRS", dir_ / "etc"),
          dataHome_("XDG_DATA_HOME", dir_ / "data"), dataDirs_("XDG_DATA_DIRS", dir_ / "share"),
          path_("PATH", dir_ / "bin"), tmp_("TMPDIR", dir_ / "tmp")
    {
        makeDirectories(dir_ / "tmp");
    }

    // Makes the shell's open command for `extension` (".pdf") run `program`.
    void associate(const std::string& extension, const std::string& program)
    {
        const std::string type = "Lx" + extension.substr(1);
        registry_.store().setString(platform::RegistryRoot::ClassesRoot, extension, "", type);
        registry_.store().setString(platform::RegistryRoot::ClassesRoot, type + "\\shell\\open\\command", "",
                                    "\"" + program + "\" \"%1\"");
    }

    std::string temporaryDirectory() const { return dir_ / "tmp"; }

private:
    TempDir dir_;
    ScopedRegistry registry_;
    ScopedEnv configHome_, configDirs_, dataHome_, dataDirs_, path_, tmp_;
};

// A launcher that records requests instead of starting programs.
class FakeLauncher final : public platform::ProcessLauncher {
public:
    FakeLauncher() { platform::setProcessLauncher(this); }
    ~FakeLauncher() override { platform::setProcessLauncher(nullptr); }
    std::int64_t startDetached(const platform::ProcessRequest& request) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        return result;
    }
    int run(const platform::ProcessRequest& request) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        return static_cast<int>(result);
    }
    platform::StartOutcome startWatched(const platform::ProcessRequest& request, std::chrono::milliseconds) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        return {result, earlyExit};
    }
    std::mutex mutex;
    std::vector<platform::ProcessRequest> requests;
    std::int64_t result = 4242;
    std::optional<int> earlyExit; // a watched start that ended at once with this status
};

// A user interface that runs an action when a message is shown (the user
// inserting a CD before answering), then answers from the script.
class HookedUserInterface final : public UserInterface {
public:
    MessageResult showMessage(const MessageRequest& request) override
    {
        if (onMessage)
            onMessage(request);
        return script.showMessage(request);
    }
    std::optional<std::string> askLine(const LineRequest& r) override { return script.askLine(r); }
    std::optional<std::string> askLocation(const LocationRequest& r) override { return script.askLocation(r); }
    std::optional<ListAnswer> chooseFromList(const ListRequest& r) override { return script.chooseFromList(r); }
    int askTwoButtons(const TwoButtonRequest& r) override { return script.askTwoButtons(r); }
    std::unique_ptr<ProgressWindow> openProgress(const std::string& t) override { return script.openProgress(t); }
    std::optional<std::string> findBookshelfFile(const BookshelfFileRequest& r) override
    {
        return script.findBookshelfFile(r);
    }
    std::optional<std::string> askPassword() override { return script.askPassword(); }
    std::optional<std::string> askNewPassword() override { return script.askNewPassword(); }
    std::optional<bool> askLiteStartup(bool d) override { return script.askLiteStartup(d); }

    ScriptedUserInterface script;
    std::function<void(const MessageRequest&)> onMessage;
};

} // namespace libraxis::test
