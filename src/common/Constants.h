#pragma once
// Constants, small enumerations and their text forms shared by every module:
// separators of the line-oriented files, macro tokens, security levels, file
// types, protection classes, start-up modes and the format version numbers.

#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

// Separators of every line-oriented file of the program.
inline constexpr char endOfLine = '\n';
inline constexpr char endOfField = '|';
inline constexpr char tab = '\t';

// Macro tokens that stored paths and texts may contain.
inline constexpr std::string_view CDMacro = "$+CD.";
inline constexpr std::string_view HOMEMacro = "$+HOME.";
inline constexpr std::string_view LOCALMacro = "$+LOCAL.";
inline constexpr std::string_view PRODUCTMacro = "$+PRODUCT.";
inline constexpr std::string_view PROGRAMMacro = "$+PROGRAM.";
inline constexpr std::string_view VENDORMacro = "$+VENDOR.";
inline constexpr std::string_view OWNERMacro = "$+OWNER.";
inline constexpr std::string_view COMPANYMacro = "$+COMPANY.";
inline constexpr std::string_view CONTACTMacro = "$+CONTACT.";

// Access levels: single bits of a one-byte set.
enum class SecurityLevel : std::uint8_t {
    ga = 16,
    distributor = 32,
    internal = 64,
    service = 128,
};

inline constexpr std::string_view GA_STRING = "ga";
inline constexpr std::string_view DISTRIBUTOR_STRING = "distributor";
inline constexpr std::string_view INTERNAL_STRING = "internal";
inline constexpr std::string_view SERVICE_STRING = "service";

// Kind of a document entry.
enum class FileType : std::uint8_t {
    doc = 0,
    hlp = 1,
    win = 2,
};

inline constexpr std::string_view DOC_TYPE_STRING = "doc";
inline constexpr std::string_view HELP_TYPE_STRING = "hlp";
inline constexpr std::string_view WINHELP_TYPE_STRING = "win";

// Protection class of an entry: 0 (not protected), 1 or 2; carried unchanged.
using ProtectionType = std::uint8_t;

// Start-up mode of the program.
enum class Mode : std::uint8_t {
    unattended = 0,
    package = 1,
    user = 2,
    admin = 3,
    lite = 4,
    distributor = 5,
    internal = 6,
    service = 7,
    maint = 8,
};

// Format versions of the bookshelf data file: a field listed for version N is
// present in files of version N and later.
inline constexpr unsigned LBS_GROUPS_LINKS_ETC_VERSION = 3;
inline constexpr unsigned LBS_CDROM_LABEL_VERSION = 4;
inline constexpr unsigned LBS_CATEGORY_VERSION = 5;
inline constexpr unsigned LBS_LAST_CHANGE_ID_VERSION = 6;
inline constexpr unsigned LBS_SECURITY_LEVELS = 7;
inline constexpr unsigned LBS_PROGRAM_PARAMETERS = 8;
inline constexpr unsigned LBS_PROTECTED_FLAG_VERSION = 9;
// Extract entries are recognised by their tags in any accepted file; these two
// name the feature and are never compared.
inline constexpr unsigned LBS_EXTRACT_SINGLE_VERSION = 10;
inline constexpr unsigned LBS_EXTRACT_GROUP_VERSION = 11;
// The version the bookshelf data file is written with, and the newest accepted.
inline constexpr unsigned LBS_CURRENT_VERSION = 9;

// Format versions of the settings file.
inline constexpr unsigned INI_MODE_LINE = 5;
inline constexpr unsigned INI_CATEGORY_DESCRIPTION = 6;
inline constexpr unsigned INI_SECURITY_LEVELS = 7;
inline constexpr unsigned INI_ARCHIVES = 8;
inline constexpr unsigned INI_INIT_LINE = 9;

// Container indexes and identifiers.
inline constexpr int USER_INDEX_OFFSET = 100;
inline constexpr int COPY_INDEX_OFFSET = 500;
inline constexpr int INVALID_DIR_INDEX = -1;
inline constexpr int INVALID_LINK = -1;
inline constexpr unsigned BASE_TOOL_BAR_CMD_ID = 33024;

// Text forms.
std::string_view MapSecurityLevelToString(SecurityLevel level);
std::string_view MapSecurityLevelToString(std::uint8_t level);
SecurityLevel MapStringToSecurityLevel(std::string_view text);
// Files older than the security-level version store an old code instead of the value.
SecurityLevel MapOldSecurityCode(long code);
// Reads a stored level: the old code before `securityVersion`, the value itself from it on.
SecurityLevel ReadSecurityLevel(long stored, unsigned fileVersion, unsigned securityVersion);

FileType MapStringToFileType(std::string_view text);
std::string_view MapFileTypeToString(FileType type);

ProtectionType MapNumberToProtection(long number);

bool IsInteractiveMode(Mode mode);

// The security levels a mode lets its user see, as a set of level bits. An
// entry's level is the lowest access level that sees it, and each guarded
// mode sees its own level and those below: the customer modes only customer
// documents, a distributor also distributor documents, internal staff also
// internal ones, service and maintenance every level.
std::uint8_t levelsVisibleIn(Mode mode);
inline bool isLevelVisibleIn(SecurityLevel level, Mode mode)
{
    return (levelsVisibleIn(mode) & static_cast<std::uint8_t>(level)) == static_cast<std::uint8_t>(level);
}
// A null text gives `user`; otherwise the keywords are matched at the start of
// the text over their own length, in a fixed order.
Mode MapStringToMode(const char* text);
Mode MapStringToMode(std::string_view text);
std::string_view MapModeToKeyword(Mode mode);

} // namespace libraxis
