#pragma once
// Starting other programs. Programs are always started from an argument
// vector, never through a shell, so no file name can change what runs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace libraxis::platform {

struct ProcessRequest {
    std::string program;             // path or name looked up in PATH
    std::vector<std::string> arguments;
    std::string workingDirectory;    // empty: the current one
    // Variables set in the child's environment on top of the program's own;
    // the program's environment itself is left as it is.
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// How a watched start went: the process id (-1 when the program could not be
// started) and, when the program ended within the time given, its exit status
// (-1 when it crashed).
struct StartOutcome {
    std::int64_t pid = -1;
    std::optional<int> exitStatus;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program and returns at once; the process id, or -1 when it
    // could not be started.
    virtual std::int64_t startDetached(const ProcessRequest& request) = 0;
    // Starts the program and waits for it; its exit status, or -1 when it
    // could not be started or crashed.
    virtual int run(const ProcessRequest& request) = 0;
    // Starts the program and waits at most `grace` for it to end, so that a
    // program that fails at once (a viewer that finds nothing to show the
    // file with) can be told from one that runs. A program still running then
    // runs on unwatched.
    virtual StartOutcome startWatched(const ProcessRequest& request, std::chrono::milliseconds grace)
    {
        (void)grace;
        return {startDetached(request), std::nullopt};
    }
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    std::int64_t startDetached(const ProcessRequest& request) override;
    int run(const ProcessRequest& request) override;
    StartOutcome startWatched(const ProcessRequest& request, std::chrono::milliseconds grace) override;
};

// The process-wide launcher; tests replace it (nullptr restores it).
ProcessLauncher& processLauncher();
void setProcessLauncher(ProcessLauncher* launcher);

// Splits a command line into its words: blanks separate words, double quotes
// group them, and a backslash inside double quotes escapes ", `, $ and \.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

} // namespace libraxis::platform
