// Reads arbitrary bytes as a comment file; what was read must write a file
// that reads back to the same text.
#include "viewing/Annotations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using libraxis::CommentInfo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommentInfo comment;
    if (comment.readText(text) != 1)
        return 0;
    const std::string written = comment.toText();
    CommentInfo again;
    if (again.readText(written) != 1 || again.toText() != written)
        __builtin_trap(); // a written comment file does not read back
    return 0;
}
