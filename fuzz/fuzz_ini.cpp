// Reads arbitrary bytes as an ini file (the IPF viewer's ipf.ini), reads the
// document colours from it, changes a value and checks that the value reads
// back and that writing is a fixed point.
#include "platform/IniFile.h"
#include "viewing/DocumentColors.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace libraxis;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = platform::IniFile::fromText(text);
    for (const auto key : docColorKeys)
        if (const auto value = file.value(docColorsSection, key))
            parseColor(*value);
    const std::string written = file.toText();
    if (platform::IniFile::fromText(written).toText() != written)
        __builtin_trap(); // writing is not a fixed point
    file.setValue(docColorsSection, "HyperText", "1 2 3");
    if (file.value(docColorsSection, "hypertext") != "1 2 3")
        __builtin_trap(); // a value written does not read back
    return 0;
}
