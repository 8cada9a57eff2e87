// Reads arbitrary bytes as a page-mark file; the marks read must write a file
// that reads back without error, and writing it again is a fixed point.
#include "viewing/Annotations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace libraxis;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PageMarkManager marks;
    marks.readText(text);
    marks.FindPageMark(1, "a");
    for (const PageMarkInfoStruct& mark : marks.marks())
        if (mark.name.size() > PageMarkInfoStruct::maxNameLength)
            __builtin_trap();
    const std::string written = marks.toText();
    PageMarkManager again;
    if (again.readText(written) != NoError)
        __builtin_trap(); // the writer wrote a page-mark file its reader refuses
    const std::string rewritten = again.toText();
    PageMarkManager third;
    if (third.readText(rewritten) != NoError || third.toText() != rewritten)
        __builtin_trap(); // a written page-mark file does not normalize to itself
    return 0;
}
