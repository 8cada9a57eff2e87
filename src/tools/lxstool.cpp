// lxstool: the command-line companion of Libraxis, for scripts, administrators
// and acceptance tests. Exit status 0 on success; 1 when an operation fails
// (an error code is printed as "error CODE: TEXT"); 2 for a usage error.

#include "platform/HeapPages.h"
#include "tools/Commands.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Room for a 200,000-entry bookshelf and its rewritten text.
    libraxis::platform::reserveHeapInLargePages(256 * 1024 * 1024);
    std::vector<std::string> args(argv + 1, argv + argc);
    return libraxis::tools::runCommand(args);
}
