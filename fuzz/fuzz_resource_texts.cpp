// Feeds arbitrary bytes to the reader of the numbered-text file, which a user
// may place beside the program.
#include "common/ResourceTexts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto texts = libraxis::ResourceTexts::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [id, text] : texts.all())
        (void)texts.text(id + 1);
    return 0;
}
