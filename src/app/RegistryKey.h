#pragma once
// The program's key in the registry emulation, under HKEY_LOCAL_MACHINE:
// "Software\<company>\<program>" from texts 10222 and 10221.

#include <string>

namespace libraxis {

std::string programRegistryKey();

} // namespace libraxis
