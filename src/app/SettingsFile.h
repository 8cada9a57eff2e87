#pragma once
// The settings file (the settings file name text 10302 in the bin directory):
//
//   Version 9
//   WELCOME=<welcome file>          header lines, any order, each optional
//   INIT=<splash text>
//   MODE=<mode text>
//   SEARCH=<path>|<name>|T|         one per PDF search index (T/F: enabled)
//   VERIFY=<off|warn|require>       how installers treat media and packages by their signatures
//   TRUSTKEY=<name>|<public key>|   one per trusted signing key (Ed25519, base64)
//   [Categories]
//   <the library section>
//
// Files of versions 5 to 9 are read; older ones have no header lines and are
// refused by the library section; newer ones are refused. Lines end in a line
// feed, a carriage return and a line feed, or (files of old Macintosh tools)
// a carriage return alone.
//
// A library section whose reading stops at a line that cannot be read leaves
// the settings damaged: the categories and bookshelves after that line are
// missing, so the file must not be written back until it is repaired.

#include "common/Constants.h"
#include "common/ErrorCodes.h"
#include "common/FileDamage.h"
#include "common/OwnedList.h"
#include "library/BookshelfManager.h"
#include "library/SearchIndexFileRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class SettingsFile {
public:
    static constexpr unsigned currentVersion = INI_INIT_LINE;
    static constexpr std::size_t maxHeaderLine = 259;

    // Reads the whole settings file from text: the header lines into this
    // object (a MODE line also sets `mode`), the library section into `library`.
    // `damage` tells where the reading stopped early (its path is the caller's).
    ErrorCodes read(std::string_view text, Mode& mode, BookshelfManager& library);
    // The whole settings file in the current format. `modeText` is the text
    // the MODE line is written with (AccessControl::getModeAsString).
    std::string write(const BookshelfManager& library, const std::string& modeText) const;

    std::string welcomeFile;
    int welcomeSet = 0;
    std::string initText;
    int initSet = 0;
    Mode settingsMode = Mode::user;
    int modeSet = 0;
    OwnedList<SearchIndexFileRecord> searchIndexes;
    // The signature policy as written (empty: not set, which is "off") and
    // the trusted keys as written; app/SignatureSettings gives them meaning.
    struct TrustedKeyLine {
        std::string name;
        std::string key;
    };
    std::string signaturePolicy;
    int signaturePolicySet = 0;
    std::vector<TrustedKeyLine> trustedKeys;
    unsigned settingsVersion = currentVersion;
    FileDamage damage;

private:
    void readHeaderLine(std::string_view line, Mode& mode);
};

} // namespace libraxis
