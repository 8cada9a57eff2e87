// Feeds arbitrary bytes to the readers of a release medium's installation
// data file and of a package update list: they never fail, and what they
// return keeps within the lengths the formats allow.
#include "installation/PackageInstaller.h"
#include "installation/ReleaseInstaller.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const libraxis::InstallationData install = libraxis::parseInstallationData(text);
    if (install.versionLine.size() > 255 || install.modeWord.size() > 255 || install.scrambledPassword.size() > 254)
        __builtin_trap();
    (void)libraxis::VersionFields::of(install.versionLine);
    for (const libraxis::PackageListLine& line : libraxis::parsePackageList(text))
        if (line.releaseID.size() > 254 || line.archive.size() > 254 || line.archive.find('\n') != std::string::npos)
            __builtin_trap();
    return 0;
}
