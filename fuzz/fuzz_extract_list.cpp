// Reads arbitrary bytes as an extract list and checks the limits the opening
// relies on; every destination goes through the check that keeps it below
// the chosen location.
#include "viewing/ExtractList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace libraxis;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ExtractList list;
    const ExtractListStatus status = readExtractList(text, list);
    if (list.members.size() != list.destinations.size() || list.members.size() > maxExtractListEntries)
        __builtin_trap();
    if (status != ExtractListStatus::Valid && !list.members.empty())
        __builtin_trap(); // a refused list must extract nothing
    for (const auto& destination : list.destinations) {
        if (isDestinationBelowLocation(destination)
            && (destination.find("..\\") == 0 || destination.find("../") == 0 || destination == ".."))
            __builtin_trap();
    }
    return 0;
}
