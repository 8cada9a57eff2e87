#include "app/RegistryKey.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

std::string programRegistryKey()
{
    const std::string key = "Software\\" + LoadStringA(10222) + "\\" + LoadStringA(10221);
    return replaceCompanyMacro(replaceProgramMacro(key));
}

} // namespace libraxis
