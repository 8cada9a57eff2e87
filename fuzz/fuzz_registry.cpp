// Reads arbitrary bytes as a registry file, writes the result, and checks
// that what the writer writes reads back whole and writes the same bytes.
#include "platform/RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using libraxis::platform::RegistryStore;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    RegistryStore first{std::string()};
    first.loadFromText(text);
    const std::string written = first.toText();

    RegistryStore second{std::string()};
    if (!second.loadFromText(written))
        __builtin_trap(); // the writer wrote something its reader refuses
    if (second.toText() != written)
        __builtin_trap(); // a second save is not byte-stable
    return 0;
}
