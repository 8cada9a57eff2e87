#pragma once
// Starting other programs. Programs are always started from an argument
// vector, never through a shell, so no file name can change what runs.

#include <cstdint>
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

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program and returns at once; the process id, or -1 when it
    // could not be started.
    virtual std::int64_t startDetached(const ProcessRequest& request) = 0;
    // Starts the program and waits for it; its exit status, or -1 when it
    // could not be started or crashed.
    virtual int run(const ProcessRequest& request) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    std::int64_t startDetached(const ProcessRequest& request) override;
    int run(const ProcessRequest& request) override;
};

// The process-wide launcher; tests replace it (nullptr restores it).
ProcessLauncher& processLauncher();
void setProcessLauncher(ProcessLauncher* launcher);

// Splits a command line into its words: blanks separate words, double quotes
// group them, and a backslash inside double quotes escapes ", `, $ and \.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

} // namespace libraxis::platform
