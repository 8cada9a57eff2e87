#pragma once
// What an operation costs: the CPU time of the process (user and system) and
// the wall-clock time, in seconds. The figures the benchmarks compare with
// their floors; a Cost can sum the operations of several iterations.

#include <chrono>
#include <ctime>

namespace libraxis::bench {

inline double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Cost {
    double cpu = 0;
    double wall = 0;

    // Runs `work` and adds what it cost.
    template <typename Work>
    void measure(Work&& work)
    {
        const double cpuStart = processCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        work();
        cpu += processCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }

    Cost& operator+=(const Cost& other)
    {
        cpu += other.cpu;
        wall += other.wall;
        return *this;
    }
};

// The cost of one operation.
template <typename Operation>
Cost costOf(Operation&& operation)
{
    Cost cost;
    cost.measure(operation);
    return cost;
}

} // namespace libraxis::bench
