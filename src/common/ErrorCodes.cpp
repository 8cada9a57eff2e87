/*
 * Turns a result code into the numbered text that describes it and into the finished message shown
 * to the user. ErrorTextId and ErrorAsString share one linear search of a constant table, so the
 * id and the message of a code come from the same row. The row also says which name macros the
 * message needs replaced. A code without a row gives TextId::None from the one and a fixed
 * sentence from the other.
 */
#include "common/ErrorCodes.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

namespace libraxis {
namespace {

struct ErrorText {
    ErrorCodes code;
    TextId textId;
    // With 0 the text comes out as stored, so a macro added to such a text would appear literally
    // until its flag is set here.
    unsigned macros; // ReplaceInternalMacros flags
};

constexpr unsigned program = REPLACE_PROGRAM_MACRO;
constexpr unsigned product = REPLACE_PRODUCT_MACRO;

// A new code in ErrorCodes needs a row here as well; the compiler does not notice when it is
// missing. The search stops at the first match, so a second row for the same code would have no
// effect.
constexpr ErrorText errorTexts[] = {
    {VidSignatureError, TextId::InstallationIdentityFileNotValid, program},
    {VidReadError, TextId::InstallationIdentityFileDamaged, program},
    {VidWriteError, TextId::InstallationIdentityFileNotWritten, program},
    {VidVersionError, TextId::InstallationIdentityFileNewer, product | program},
    {ReleaseSignatureError, TextId::ReleaseDescriptionFileNotValid, 0},
    {ReleaseReadError, TextId::ReleaseDescriptionFileNotRead, 0},
    {ReleaseWriteError, TextId::ReleaseDescriptionFileNotWritten, 0},
    {ReleaseVersionError, TextId::ReleaseDescriptionFileNewer, product},
    {LbsSignatureError, TextId::BookshelfDataFileNotValid, 0},
    {LbsTagError, TextId::BookshelfDataFileBadLine, 0},
    {LbsWriteError, TextId::BookshelfDataFileNotWritten, 0},
    {LbsVersionError, TextId::BookshelfDataFileNewer, product},
    {OldVersionError, TextId::FileOfOldFormat, 0},
    {LifSignatureError, TextId::ChangeInformationFileNotValid, 0},
    {LifReadError, TextId::ChangeInformationFileDamaged, 0},
    {LifWriteError, TextId::ChangeInformationFileNotWritten, 0},
    {LifVersionError, TextId::ChangeInformationFileNewer, product},
    {LifReleaseNotNewer, TextId::ChangeFileOfInstalledRelease, 0},
    {IniUnusedError, TextId::SettingsFileNotValid, 0},
    {IniSignatureError, TextId::SettingsFileMissing, 0},
    {IniWriteError, TextId::SettingsFileNotWritten, 0},
    {IniVersionError, TextId::SettingsFileNewer, product},
    {LcpSignatureError, TextId::PackageArchiveNotValid, 0},
    {LcpReadError, TextId::PackageArchiveNotRead, 0},
    {LcpWriteError, TextId::PackageArchiveNotWritten, 0},
    {LcpVersionError, TextId::PackageArchiveNewer, product},
    {LcpNotFoundError, TextId::FileNotInPackageArchive, 0},
    {LcpCreateError, TextId::ExtractTargetNotCreated, 0},
    {LcpChangeFileMissing, TextId::PackageArchiveWithoutChangeFile, 0},
    {LcpUnusedError, TextId::PackageNotProcessed, 0},
    {LcpArchiveFull, TextId::PackageArchiveFull, 0},
    {FavSignatureError, TextId::FavoritesFileNotValid, program},
    {FavReadError, TextId::FavoritesFileDamaged, program},
    {FavWriteError, TextId::FavoritesFileNotSaved, program},
    {FavVersionError, TextId::FavoritesFileNewer, product | program},
    {SearchDatabaseOpenError, TextId::SearchDatabaseNotOpened, 0},
    {SearchDatabaseError, TextId::SearchDatabaseError, 0},
    {SearchDatabaseBusy, TextId::SearchDatabaseBusy, 0},
    {SearchDatabaseFull, TextId::SearchDatabaseFull, 0},
    // The end-of-file and out-of-memory texts are crossed on purpose.
    {UnexpectedEndOfFile, TextId::UnexpectedEndOfFile, 0},
    {OutOfMemory, TextId::OutOfMemory, 0},
    {MissingMemberRecord, TextId::InternalError, 0},
    {FileNotFound, TextId::FileNotFoundError, 0},
    {InstallationBusy, TextId::InstallationBusy, 0},
};

// The pointer refers to the constant table and stays valid for the whole run. NoError has no row,
// so success gives null just as an unknown code does.
const ErrorText* findErrorText(ErrorCodes code)
{
    for (const ErrorText& entry : errorTexts)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

TextId ErrorTextId(const ErrorCodes& code)
{
    const ErrorText* entry = findErrorText(code);
    return entry ? entry->textId : TextId::None;
}

// For example, VidVersionError finds the flags product | program, so both names are put into its
// text, while LbsTagError has 0 and its text is returned as it is.
std::string ErrorAsString(const ErrorCodes& code)
{
    const ErrorText* entry = findErrorText(code);
    // NoError ends here too, so test with IsError before showing the result.
    if (!entry)
        return "Not implemented yet";
    return ReplaceInternalMacros(text(entry->textId), entry->macros);
}

} // namespace libraxis
