// lxstool password-hash: the stored form of a mode password, so that an
// administrator can fill the installation's default passwords (the registry
// key DefaultPasswords under the program's key) without the password ever
// standing on a command line.

#include "security/PasswordHash.h"
#include "common/ErrorCodes.h"
#include "tools/Commands.h"

#include <iostream>
#include <string>

namespace libraxis::tools {
namespace {

int run(const Args& args)
{
    if (!args.empty())
        return usageError({"password-hash", "", "", nullptr});
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    // An empty stored password is how a mode is locked; a hash of the empty
    // text would instead let an empty entry in.
    if (password.empty()) {
        std::cerr << "lxstool: the password is empty; leave the value out to lock the mode\n";
        return exitFailed;
    }
    const std::optional<std::string> hash = hashPassword(password);
    if (!hash)
        return reportError(OutOfMemory);
    std::cout << *hash << '\n';
    return exitOk;
}

static const libraxis::tools::CommandRegistration registration{
    {"password-hash", "", "read a password from standard input and print its stored form", run}};

} // namespace
} // namespace libraxis::tools
