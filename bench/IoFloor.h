#pragma once
// The I/O floor the readers are measured against: the same file read line by
// line, every line into a string of its own.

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

} // namespace libraxis::bench
