/*
 * Gives tests real files, the id of a finished process and environment settings that are undone at
 * the end of a scope.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace libraxis::test {

// The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
// buffers it inherited. Waiting for it matters too: until it is reaped, its id still belongs to a
// zombie.
long endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string partialNameOf(const std::string& target, long pid)
{
    return "." + target + "." + std::to_string(pid) + ".lxpart-ABC123";
}

void makeDirectories(const std::string& path)
{
    std::filesystem::create_directories(path);
}

void writeFile(const std::string& path, const std::string& content)
{
    // A bare name such as "a.txt" has an empty parent path, and then there is no directory to
    // create.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
{
    // A variable that was set but empty is remembered as an empty string, which the destructor
    // restores instead of unsetting it.
    if (const char* old = std::getenv(name))
        previous_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace libraxis::test
