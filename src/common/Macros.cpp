/*
 * Puts names and paths in place of the macros in texts and stored paths. The replacements all go
 * through replace, which changes one occurrence per call, and the functions differ in which macros
 * they handle and in what order. containsMacro and extractMacro look only at a macro at the very
 * start of a text.
 */
#include "common/Macros.h"

#include "common/Branding.h"
#include "text/CaseInsensitive.h"
#include "common/Constants.h"

namespace libraxis {

// Only the first match is replaced, and the inserted value is not searched again: replacing "%s"
// by "x" in "%s %s" gives "x %s". An empty token leaves the text unchanged.
std::string replace(std::string_view text, std::string_view token, std::string_view value)
{
    const std::size_t pos = token.empty() ? std::string_view::npos : ifind(text, token);
    if (pos == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size() - token.size() + value.size());
    result.append(text.substr(0, pos));
    result.append(value);
    result.append(text.substr(pos + token.size()));
    return result;
}

std::string replaceProductMacro(std::string_view text) { return replace(text, PRODUCTMacro, PRODUCTNAME()); }
std::string replaceProgramMacro(std::string_view text) { return replace(text, PROGRAMMacro, PROGRAMNAME()); }
std::string replaceVendorMacro(std::string_view text) { return replace(text, VENDORMacro, VENDORNAME()); }
std::string replaceOwnerMacro(std::string_view text) { return replace(text, OWNERMacro, OWNERNAME()); }
std::string replaceCompanyMacro(std::string_view text) { return replace(text, COMPANYMacro, COMPANYNAME()); }
std::string replaceContactMacro(std::string_view text) { return replace(text, CONTACTMacro, CONTACTNAME()); }

std::string ReplaceInternalMacros(std::string_view text, unsigned flags)
{
    using Replacer = std::string (*)(std::string_view);
    // The steps run in table order, each on the result of the one before, so a macro inside an
    // inserted name is replaced too if its own step comes later and its flag is set.
    static constexpr struct {
        unsigned flag;
        Replacer apply;
    } steps[] = {
        {REPLACE_PRODUCT_MACRO, replaceProductMacro},
        {REPLACE_PROGRAM_MACRO, replaceProgramMacro},
        {REPLACE_VENDOR_MACRO, replaceVendorMacro},
        {REPLACE_OWNER_MACRO, replaceOwnerMacro},
        {REPLACE_COMPANY_MACRO, replaceCompanyMacro},
        {REPLACE_CONTACT_MACRO, replaceContactMacro},
    };
    std::string result(text);
    for (const auto& step : steps)
        if (flags & step.flag)
            result = step.apply(result);
    return result;
}

std::string replaceMacros(std::string_view text, const MacroPaths& paths)
{
    std::string result = replace(text, CDMacro, paths.cdDrive);
    result = replace(result, HOMEMacro, paths.appBasePath);
    return replace(result, LOCALMacro, paths.localBasePath);
}

bool containsMacro(std::string_view text)
{
    // The dot is searched from index 2, right after "$+": "$+AB.x" counts, while "$+AB" and
    // "x$+AB." do not.
    return text.size() >= 2 && text[0] == '$' && text[1] == '+' && text.find('.', 2) != std::string_view::npos;
}

std::string extractMacro(std::string_view text)
{
    if (!containsMacro(text))
        return {};
    // The closing dot belongs to the macro, so "$+AB.x" gives "$+AB.".
    return std::string(text.substr(0, text.find('.', 2) + 1));
}

} // namespace libraxis
