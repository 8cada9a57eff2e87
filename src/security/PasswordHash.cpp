#include "security/PasswordHash.h"

#include <sodium.h>

#include <array>

namespace libraxis {
namespace {

// libsodium must be initialised once before use; the function-local static
// runs sodium_init once, also when several threads ask at the same time.
// It fails only when the system gives no random numbers; nothing is hashed or
// verified then.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr std::string_view hashPrefix = "$argon2";

} // namespace

PasswordHashLimits PasswordHashLimits::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashLimits PasswordHashLimits::minimum()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::optional<std::string> hashPassword(std::string_view password, const PasswordHashLimits& limits)
{
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (!sodiumReady() ||
        crypto_pwhash_str(out.data(), password.data(), password.size(), limits.opsLimit, limits.memLimit) != 0)
        return std::nullopt;
    return std::string(out.data());
}

bool isPasswordHash(std::string_view stored)
{
    return stored.substr(0, hashPrefix.size()) == hashPrefix;
}

bool verifyPasswordHash(std::string_view stored, std::string_view password)
{
    // libsodium reads the stored text up to its terminating zero, within
    // crypto_pwhash_STRBYTES bytes.
    if (!isPasswordHash(stored) || stored.size() >= crypto_pwhash_STRBYTES ||
        stored.find('\0') != std::string_view::npos || !sodiumReady())
        return false;
    const std::string terminated(stored);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

} // namespace libraxis
