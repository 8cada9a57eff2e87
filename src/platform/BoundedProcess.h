#pragma once
// A helper program run with bounds on its memory and processor time, its
// standard output read through a pipe. The program reads untrusted input:
// whatever that input makes it do, it cannot take the memory or the time of
// the process that started it, and the caller can end it at any moment (a
// wall-clock limit, a cancel).

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace libraxis::platform {

struct ProcessBounds {
    // The most memory (its heap and private writable mappings, RLIMIT_DATA)
    // the program may hold; 0 for no bound. Programs built with the address
    // sanitizer reserve terabytes of shadow memory, so there the bound is not
    // set (memoryBoundsApply() says whether it is).
    std::size_t memoryBytes = 0;
    // The most processor time (RLIMIT_CPU); 0 for no bound. The kernel stops
    // the program with SIGXCPU, then SIGKILL a second later.
    unsigned cpuSeconds = 0;
};

// False in builds whose programs cannot live under a memory bound (the
// address sanitizer's).
bool memoryBoundsApply();

// How a program ended.
struct ProcessEnding {
    bool exited = false; // ended by itself with `code`
    int code = 0;
    int signal = 0; // the signal that ended it, when it did not exit
};

class BoundedProcess {
public:
    BoundedProcess() = default;
    // Kills the program when it is still running, and reaps it.
    ~BoundedProcess();
    BoundedProcess(const BoundedProcess&) = delete;
    BoundedProcess& operator=(const BoundedProcess&) = delete;

    // Starts the program (a path; no PATH look-up, no shell) with the
    // arguments, standard input and error on /dev/null, no other file of this
    // process open, the environment of this process. 0, or the system's error
    // number when it could not be started (a program that cannot be executed
    // starts and ends at once with status 127).
    int start(const std::string& program, const std::vector<std::string>& arguments, const ProcessBounds& bounds);

    enum class Read { data, end, waiting, failed };
    // Reads at most `size` bytes of the program's output into `buffer`,
    // waiting at most `wait` for them: `data` with `got` bytes, `end` when the
    // program closed its output, `waiting` when nothing came in time.
    Read read(char* buffer, std::size_t size, std::size_t& got, std::chrono::milliseconds wait);

    // Ends the program at once (SIGKILL); harmless when it has ended.
    void kill();
    // Waits for the program's end (after its output ended, or after kill()).
    ProcessEnding wait();

private:
    int pid_ = -1;
    int output_ = -1;
    bool reaped_ = false;
    ProcessEnding ending_;
};

} // namespace libraxis::platform
