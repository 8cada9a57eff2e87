/*
 * Joins the two name texts into one path, then replaces the program macro before the company
 * macro.
 */
#include "app/RegistryKey.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {

std::string programRegistryKey()
{
    const std::string key = "Software\\" + text(TextId::RegistryKeyCompany) + "\\" + text(TextId::RegistryKeyProgram);
    return replaceCompanyMacro(replaceProgramMacro(key));
}

} // namespace libraxis
