/*
 * Converts security levels, file types, protection classes and start-up modes between their stored
 * or typed forms and the enumerations, and decides which levels a mode may see. The functions keep
 * no state and never report an error: input they do not recognise falls back to a fixed default,
 * such as ga, hlp or user. Callers that must tell a default from a real match have to check the
 * text themselves. Security levels are single bits, so they can be combined into the sets that
 * levelsVisibleIn returns.
 */
#include "common/Constants.h"

#include "text/CaseInsensitive.h"

#include <array>
#include <utility>

namespace libraxis {

std::string_view MapSecurityLevelToString(std::uint8_t level)
{
    switch (level) {
    case static_cast<std::uint8_t>(SecurityLevel::distributor): return DISTRIBUTOR_STRING;
    case static_cast<std::uint8_t>(SecurityLevel::internal): return INTERNAL_STRING;
    case static_cast<std::uint8_t>(SecurityLevel::service): return SERVICE_STRING;
    // A byte with several bits set matches no case either: 16 + 32 = 48 gives "ga".
    default: return GA_STRING;
    }
}

std::string_view MapSecurityLevelToString(SecurityLevel level)
{
    return MapSecurityLevelToString(static_cast<std::uint8_t>(level));
}

SecurityLevel MapStringToSecurityLevel(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, SecurityLevel>, 4> keywords{{
        {GA_STRING, SecurityLevel::ga},
        {DISTRIBUTOR_STRING, SecurityLevel::distributor},
        {INTERNAL_STRING, SecurityLevel::internal},
        {SERVICE_STRING, SecurityLevel::service},
    }};
    // The whole text must match a keyword, apart from case, unlike the modes below, where a
    // matching start is enough.
    for (const auto& [keyword, level] : keywords)
        if (iequals(text, keyword))
            return level;
    return SecurityLevel::ga;
}

SecurityLevel MapOldSecurityCode(long code)
{
    switch (code) {
    case 1: return SecurityLevel::service;
    case 2: return SecurityLevel::distributor;
    case 3: return SecurityLevel::internal;
    default: return SecurityLevel::ga;
    }
}

SecurityLevel ReadSecurityLevel(long stored, unsigned fileVersion, unsigned securityVersion)
{
    // With securityVersion 7, a stored 2 in a version 6 file goes through the old codes and gives
    // distributor; from version 7 on the same level is stored as 32.
    if (fileVersion < securityVersion)
        return MapOldSecurityCode(stored);
    // Keeps the low byte without comparing it to the enumerators, so the result may carry several
    // bits or none.
    return static_cast<SecurityLevel>(static_cast<std::uint8_t>(stored));
}

FileType MapStringToFileType(std::string_view text)
{
    // Only the first three characters count, so "document" gives doc; shorter or empty text is
    // allowed and ends as hlp.
    const std::string_view head = text.substr(0, 3);
    if (iequals(head, DOC_TYPE_STRING))
        return FileType::doc;
    if (iequals(head, WINHELP_TYPE_STRING))
        return FileType::win;
    return FileType::hlp;
}

std::string_view MapFileTypeToString(FileType type)
{
    switch (type) {
    case FileType::doc: return DOC_TYPE_STRING;
    case FileType::win: return WINHELP_TYPE_STRING;
    default: return HELP_TYPE_STRING;
    }
}

ProtectionType MapNumberToProtection(long number)
{
    // The range is checked before the cast; otherwise 257 would shrink to 1 in the one-byte type.
    return (number == 1 || number == 2) ? static_cast<ProtectionType>(number) : 0;
}

bool IsInteractiveMode(Mode mode)
{
    return mode != Mode::unattended && mode != Mode::package;
}

std::uint8_t levelsVisibleIn(Mode mode)
{
    constexpr auto bit = [](SecurityLevel level) { return static_cast<std::uint8_t>(level); };
    // The sets come to 48 for distributor, 112 for internal and 240 for service and maint. The
    // other modes, admin included, get only ga (16), so a new guarded mode needs its own case.
    switch (mode) {
    case Mode::distributor:
        return bit(SecurityLevel::ga) | bit(SecurityLevel::distributor);
    case Mode::internal:
        return bit(SecurityLevel::ga) | bit(SecurityLevel::distributor) | bit(SecurityLevel::internal);
    case Mode::service:
    case Mode::maint:
        return bit(SecurityLevel::ga) | bit(SecurityLevel::distributor) | bit(SecurityLevel::internal) |
               bit(SecurityLevel::service);
    default:
        return bit(SecurityLevel::ga);
    }
}

Mode MapStringToMode(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, Mode>, 8> keywords{{
        {"lite", Mode::lite},
        {"distributor", Mode::distributor},
        {"internal", Mode::internal},
        {"service", Mode::service},
        {"admin", Mode::admin},
        {"maint", Mode::maint},
        {"unattended", Mode::unattended},
        {"package", Mode::package},
    }};
    // Text after the keyword is ignored, so "administrator" gives admin. No keyword is the start
    // of another, so the order does not affect the result; a new one such as "service2" would have
    // to come before "service".
    for (const auto& [keyword, mode] : keywords)
        if (istartsWith(text, keyword))
            return mode;
    return Mode::user;
}

Mode MapStringToMode(const char* text)
{
    // A string_view must not be built from a null pointer, hence the test first.
    return text ? MapStringToMode(std::string_view(text)) : Mode::user;
}

std::string_view MapModeToKeyword(Mode mode)
{
    switch (mode) {
    case Mode::unattended: return "unattended";
    case Mode::package: return "package";
    case Mode::admin: return "admin";
    case Mode::lite: return "lite";
    case Mode::distributor: return "distributor";
    case Mode::internal: return "internal";
    case Mode::service: return "service";
    case Mode::maint: return "maint";
    // User mode has no keyword; the empty text maps back to user in MapStringToMode, so every mode
    // survives the round trip.
    default: return "";
    }
}

} // namespace libraxis
