// Reads arbitrary bytes as an identity file, whole and as the CD look-up's
// distribution list, and checks that whatever was read writes a file that
// reads back without error, and that the second write is a fixed point.
#include "release/VidFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The reader skips white space before an entry and takes a "[" as the next
// section header, so the layout cannot hold a distribution or package whose
// identifier begins with "[" after any white space. Only a damaged version 1
// file yields one: its release line is read without the section's rules.
// Real identifiers never begin so.
bool beginsLikeAHeader(const std::string& id)
{
    const std::size_t first = id.find_first_not_of(" \t\n\v\f\r");
    return first != std::string::npos && id[first] == '[';
}

bool holdsUnwritableEntry(const libraxis::VidFile& vid)
{
    for (const auto& d : vid.distributions())
        if (beginsLikeAHeader(d.releaseID))
            return true;
    for (const auto& p : vid.packages())
        if (beginsLikeAHeader(p.packageID))
            return true;
    return false;
}

} // namespace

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
    if (second.readText(written) != NoError) {
        if (!holdsUnwritableEntry(first))
            __builtin_trap(); // the writer wrote something its reader refuses
        return 0;
    }
    const std::string rewritten = second.toText();
    VidFile third;
    if (third.readText(rewritten) != NoError || third.toText() != rewritten)
        __builtin_trap(); // a file in the current layout does not normalize to itself
    return 0;
}
