#pragma once
// The I/O floor the readers and writers are measured against: the same file
// read line by line, every line into a string of its own, and those lines
// written back; and the same as a program of its own, for the commands of
// lxstool that are measured as programs.

#include "Cost.h"

#include <fstream>
#include <string>
#include <vector>

namespace libraxis::bench {

inline std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline void writeLines(const std::vector<std::string>& lines, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << '\n';
}

// The floor of rewriting: the lines read, then written to a new file.
inline void readAndWriteLines(const std::string& path, const std::string& target)
{
    writeLines(readLines(path), target);
}

// Runs a program to its end and adds its cost to `cost` (its own CPU time,
// user and system, and the wall-clock time). False when it could not be run
// or failed.
bool runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                Cost& cost);

// readAndWriteLines as a program of its own (the benchmark program in a
// second role), timed as runProgram does.
bool runFloorProgram(const std::string& path, const std::string& target, Cost& cost);

} // namespace libraxis::bench
