// Feeds arbitrary bytes to the reader of an installation lock's holder record
// (the lock file lies in a shared data directory that others may write) and
// checks that a record read back writes the same record again.
#include "platform/InstallationLock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<libraxis::platform::LockHolder> holder = libraxis::platform::LockHolder::fromText(text);
    if (!holder)
        return 0;
    const std::optional<libraxis::platform::LockHolder> again = libraxis::platform::LockHolder::fromText(holder->toText());
    if (!again || again->program != holder->program || again->command != holder->command ||
        again->host != holder->host || again->since != holder->since || again->processId != holder->processId)
        std::abort();
    return 0;
}
