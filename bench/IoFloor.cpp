/*
 * Starts a child process, waits for it and adds its CPU and wall-clock time to a Cost. For the
 * floor, the child is this same executable: the input and output paths travel in two environment
 * variables, and a namespace-scope initializer in the child finds them, does the rewrite and exits
 * before main. Without both variables that initializer yields false and the program starts as
 * usual.
 */
#include "IoFloor.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern "C" char** environ;

namespace libraxis::bench {

namespace {

// Run with these two variables set, the benchmark program is the floor of
// a rewrite as a program of its own.
constexpr const char* floorInputVariable = "LXS_BENCH_FLOOR_IN";
constexpr const char* floorOutputVariable = "LXS_BENCH_FLOOR_OUT";

const bool runAsFloorProgram = [] {
    const char* input = std::getenv(floorInputVariable);
    const char* output = std::getenv(floorOutputVariable);
    if (!input || !output)
        return false;
    // writeLines closes its stream on return, so the output is flushed before _Exit, which skips
    // static destructors.
    readAndWriteLines(input, output);
    std::_Exit(0);
}();

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

} // namespace

bool runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                Cost& cost)
{
    // Both arrays borrow the strings' memory and must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    for (const std::string& variable : extraEnvironment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const auto wallStart = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child, not a total over earlier ones.
    if (::wait4(child, &status, 0, &usage) != child)
        return false;
    // Added before the exit status is checked, so a child that fails still adds its cost.
    cost.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cost.cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runFloorProgram(const std::string& path, const std::string& target, Cost& cost)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return runProgram({self},
                      {std::string(floorInputVariable) + "=" + path, std::string(floorOutputVariable) + "=" + target},
                      cost);
}

} // namespace libraxis::bench
