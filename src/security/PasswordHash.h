#pragma once
// The stored form of mode passwords: a salted, deliberately slow hash
// (libsodium's crypto_pwhash_str, Argon2id), kept as text such as
// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>". The text names its own
// algorithm and limits, so hashes made with other limits still verify.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace libraxis {

// The work a hash costs: libsodium's opslimit and memlimit.
struct PasswordHashLimits {
    unsigned long long opsLimit;
    std::size_t memLimit;

    // What a login may cost on a desktop (libsodium's "interactive" limits:
    // 64 MiB, a fraction of a second). Used for every stored password.
    static PasswordHashLimits interactive();
    // The least libsodium allows; for tests, where the cost is not the point.
    static PasswordHashLimits minimum();
};

// The stored form of `password`, with a fresh random salt; nothing when
// libsodium cannot get the memory the limits ask for (or has no source of
// random numbers).
std::optional<std::string> hashPassword(std::string_view password,
                                        const PasswordHashLimits& limits = PasswordHashLimits::interactive());

// True when `stored` has the form hashPassword gives (it begins with
// "$argon2"); older stored forms never do.
bool isPasswordHash(std::string_view stored);

// True when `stored` is a hash of `password`. False for anything else,
// including texts that are not hashes.
bool verifyPasswordHash(std::string_view stored, std::string_view password);

} // namespace libraxis
