#pragma once
// Result codes of every operation that reads or writes one of the program's
// files. 0 means success. Codes are grouped by hundreds, one group per file
// kind: wrong signature, read failure, write failure, newer version.

#include "common/TextId.h"

#include <cstdint>
#include <string>

namespace libraxis {

enum ErrorCodes : std::uint16_t {
    NoError = 0,

    VidSignatureError = 200,
    VidReadError = 201,
    VidWriteError = 202,
    VidVersionError = 203,

    ReleaseSignatureError = 300,
    ReleaseReadError = 301,
    ReleaseWriteError = 302,
    ReleaseVersionError = 303,

    LbsSignatureError = 400,
    LbsTagError = 401,
    LbsWriteError = 402,
    LbsVersionError = 403,
    OldVersionError = 404,

    LifSignatureError = 500,
    LifReadError = 501,
    LifWriteError = 502,
    LifVersionError = 503,
    LifReleaseNotNewer = 504, // the change file's release is installed or older (where signatures are checked)

    IniUnusedError = 600,
    IniSignatureError = 601,
    IniWriteError = 602,
    IniVersionError = 603,

    LcpSignatureError = 700,
    LcpReadError = 701,
    LcpWriteError = 702,
    LcpVersionError = 703,
    LcpNotFoundError = 704,
    LcpCreateError = 705,
    LcpChangeFileMissing = 706,
    LcpUnusedError = 707,
    LcpArchiveFull = 708,

    FavSignatureError = 800,
    FavReadError = 801,
    FavWriteError = 802,
    FavVersionError = 803,

    // The search database (the embedded file or the ODBC data source).
    SearchDatabaseOpenError = 900,
    SearchDatabaseError = 901,
    SearchDatabaseBusy = 902,
    SearchDatabaseFull = 903,

    UnexpectedEndOfFile = 10000,
    OutOfMemory = 10001,
    MissingMemberRecord = 10002,
    FileNotFound = 10003,
    // Another process is changing the installation (its lock was not had in time).
    InstallationBusy = 10004,
};

inline int IsError(const ErrorCodes& code) { return code != NoError; }
inline int IsNoError(const ErrorCodes& code) { return code == NoError; }

// The message text of a code, with the macros its text carries replaced;
// "Not implemented yet" for a code the program does not define. The text of
// FileNotFound holds "%s", which the caller replaces by the file's path.
std::string ErrorAsString(const ErrorCodes& code);

// The numbered text the message of `code` is kept under, or 0 when none.
TextId ErrorTextId(const ErrorCodes& code);

} // namespace libraxis
