// Reads arbitrary bytes as a release description file and checks that
// whatever was read writes a file that reads back without error, and that
// the second write is a fixed point. Also walks prerequisite chains through
// the records read, which must end whatever they hold.
#include "release/ReleaseFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using libraxis::NoError;
    using libraxis::ReleaseFile;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ReleaseFile first;
    if (first.readText(text) != NoError)
        return 0;
    const std::string written = first.toText();

    ReleaseFile second;
    if (second.readText(written) != NoError)
        __builtin_trap(); // the writer wrote something its reader refuses
    const std::string rewritten = second.toText();
    ReleaseFile third;
    if (third.readText(rewritten) != NoError || third.toText() != rewritten)
        __builtin_trap(); // a file in the current layout does not normalize to itself

    ReleaseFile installed;
    for (const auto& record : first.records())
        installed.addRelease(&record, first);
    return 0;
}
