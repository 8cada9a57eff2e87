#include "common/ErrorCodes.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {
namespace {

struct ErrorText {
    ErrorCodes code;
    unsigned long textId;
    unsigned macros; // ReplaceInternalMacros flags
};

constexpr unsigned program = REPLACE_PROGRAM_MACRO;
constexpr unsigned product = REPLACE_PRODUCT_MACRO;

constexpr ErrorText errorTexts[] = {
    {VidSignatureError, 11001, program},
    {VidReadError, 11002, program},
    {VidWriteError, 11003, program},
    {VidVersionError, 11004, product | program},
    {ReleaseSignatureError, 11005, 0},
    {ReleaseReadError, 11006, 0},
    {ReleaseWriteError, 11007, 0},
    {ReleaseVersionError, 11008, product},
    {LbsSignatureError, 11009, 0},
    {LbsTagError, 11010, 0},
    {LbsWriteError, 11011, 0},
    {LbsVersionError, 11012, product},
    {OldVersionError, 11013, 0},
    {LifSignatureError, 11014, 0},
    {LifReadError, 11015, 0},
    {LifWriteError, 11016, 0},
    {LifVersionError, 11017, product},
    {LifReleaseNotNewer, 504, 0},
    {IniUnusedError, 11018, 0},
    {IniSignatureError, 11019, 0},
    {IniWriteError, 11020, 0},
    {IniVersionError, 11021, product},
    {LcpSignatureError, 11022, 0},
    {LcpReadError, 11023, 0},
    {LcpWriteError, 11024, 0},
    {LcpVersionError, 11025, product},
    {LcpNotFoundError, 11026, 0},
    {LcpCreateError, 11027, 0},
    {LcpChangeFileMissing, 11034, 0},
    {LcpUnusedError, 11035, 0},
    {LcpArchiveFull, 708, 0},
    {FavSignatureError, 11028, program},
    {FavReadError, 11029, program},
    {FavWriteError, 11030, program},
    {FavVersionError, 11031, product | program},
    {SearchDatabaseOpenError, 11055, 0},
    {SearchDatabaseError, 11056, 0},
    {SearchDatabaseBusy, 11057, 0},
    {SearchDatabaseFull, 11058, 0},
    // The end-of-file and out-of-memory texts are crossed on purpose.
    {UnexpectedEndOfFile, 11033, 0},
    {OutOfMemory, 11032, 0},
    {MissingMemberRecord, 11039, 0},
    {FileNotFound, 11040, 0},
    {InstallationBusy, 11054, 0},
};

const ErrorText* findErrorText(ErrorCodes code)
{
    for (const ErrorText& entry : errorTexts)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

unsigned long ErrorTextId(const ErrorCodes& code)
{
    const ErrorText* entry = findErrorText(code);
    return entry ? entry->textId : 0;
}

std::string ErrorAsString(const ErrorCodes& code)
{
    const ErrorText* entry = findErrorText(code);
    if (!entry)
        return "Not implemented yet";
    return ReplaceInternalMacros(LoadStringA(entry->textId), entry->macros);
}

} // namespace libraxis
