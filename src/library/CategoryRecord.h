#pragma once
// A category of the library: a tab of the main window that filters entries.
// Kept as one line in the library section of the settings file.

#include "common/Constants.h"
#include "text/TextScanner.h"

#include <cstdint>
#include <string>

namespace libraxis {

class CategoryRecord {
public:
    // Reads a category line of a settings file of `version`; true when complete.
    bool read(TextScanner& in, unsigned version);
    // Appends the line in the current format.
    void write(std::string& out) const;

    std::uint32_t id = 0;
    std::string name;
    std::string description;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    SecurityLevel securityLevel = SecurityLevel::ga;

private:
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);
};

} // namespace libraxis
