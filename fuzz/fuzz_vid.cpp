// Reads arbitrary bytes as an identity file, whole and as the CD look-up's
// distribution list, and checks that whatever was read writes a file that
// reads back without error and writes the same bytes again.
#include "release/VidFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using libraxis::NoError;
    using libraxis::VidFile;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    VidFile list;
    list.readText(text, VidFile::ReadScope::DistributionList);

    VidFile first;
    if (first.readText(text) != NoError)
        return 0;
    first.isChangeIDInList("C1");
    const std::string written = first.toText();

    VidFile second;
    if (second.readText(written) != NoError)
        __builtin_trap(); // the writer wrote something its reader refuses
    if (second.toText() != written)
        __builtin_trap(); // normalizing twice changed the file again
    return 0;
}
