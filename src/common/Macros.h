#pragma once
// Expansion of the macro tokens that stored paths and texts may contain.

#include <string>
#include <string_view>

namespace libraxis {

// Flags of ReplaceInternalMacros, one per branding token.
inline constexpr unsigned REPLACE_PRODUCT_MACRO = 16;
inline constexpr unsigned REPLACE_PROGRAM_MACRO = 32;
inline constexpr unsigned REPLACE_VENDOR_MACRO = 64;
inline constexpr unsigned REPLACE_OWNER_MACRO = 128;
inline constexpr unsigned REPLACE_COMPANY_MACRO = 256;
inline constexpr unsigned REPLACE_CONTACT_MACRO = 512;

// The paths that the path macros stand for; the application object owns them.
struct MacroPaths {
    std::string cdDrive;       // $+CD.
    std::string appBasePath;   // $+HOME.
    std::string localBasePath; // $+LOCAL.
};

// A copy of `text` with the first occurrence of `token`, found without regard
// to case, replaced by `value`; later occurrences stay as they are.
std::string replace(std::string_view text, std::string_view token, std::string_view value);

std::string replaceProductMacro(std::string_view text);
std::string replaceProgramMacro(std::string_view text);
std::string replaceVendorMacro(std::string_view text);
std::string replaceOwnerMacro(std::string_view text);
std::string replaceCompanyMacro(std::string_view text);
std::string replaceContactMacro(std::string_view text);

// Applies the branding replacements whose flags are set, always in the order
// product, program, vendor, owner, company, contact.
std::string ReplaceInternalMacros(std::string_view text, unsigned flags);

// The path macros: $+CD., then $+HOME., then $+LOCAL.
std::string replaceMacros(std::string_view text, const MacroPaths& paths);

// True when the text begins with "$+" and a "." follows somewhere after it.
bool containsMacro(std::string_view text);

// The leading token, from "$" up to and including the first "."; empty when
// the text does not begin with a macro.
std::string extractMacro(std::string_view text);

} // namespace libraxis
