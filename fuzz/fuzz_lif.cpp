// Feeds arbitrary bytes to the change-information file reader, then checks
// that the normalized file reads back without error and that a second
// normalization changes nothing more. (The first one may change the commands:
// it drops what a reader skipped or ignored, and a command whose missing
// fields ran into the following lines is written with those lines inside its
// fields.)
#include "changes/ChangeInfoMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    libraxis::ChangeInfoMgr changes;
    const libraxis::ErrorCodes result =
        changes.readFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result != libraxis::NoError && result != libraxis::LifSignatureError &&
        result != libraxis::LifReadError && result != libraxis::LifVersionError)
        std::abort();
    std::ostringstream dump;
    changes.dump(dump);
    for (const libraxis::LIFCommands& command : changes.commands()) {
        (void)command.GetCmdString();
        (void)command.getEntryNumber();
    }
    if (result != libraxis::NoError)
        return 0;

    const std::string first = changes.normalized();
    libraxis::ChangeInfoMgr again;
    if (again.readFromText(first) != libraxis::NoError || again.commands().size() != changes.commands().size())
        std::abort();
    const std::string second = again.normalized();
    libraxis::ChangeInfoMgr third;
    if (third.readFromText(second) != libraxis::NoError || third.normalized() != second)
        std::abort();
    changes.reset();
    return 0;
}
