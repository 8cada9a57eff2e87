#include "release/VidFile.h"

#include "release/TextFileAccess.h"
#include "text/CaseInsensitive.h"
#include "text/TextScanner.h"

#include <memory>

namespace libraxis {
namespace {

constexpr std::string_view signature = "lxsviewvidfile";
// Every field and line is read into a buffer of this many characters; a
// longer one makes the file unreadable.
constexpr std::size_t fieldLimit = 260;
// After the version and after a change identifier's letter, only this much of
// the rest of the line is skipped; anything beyond it is read as the next item.
constexpr std::size_t restOfLineLimit = 10;

void appendField(std::string& out, const std::string& field)
{
    out += field;
    out += '|';
}

// The status and the current release are read as whole lines of at most
// fieldLimit characters. A status such as "Failed: " + a message may hold line
// breaks or be longer; written as it is, it would make the file unreadable
// (201) and lose every record in it. So line breaks become blanks and the
// text is cut to what the reader takes.
void appendLine(std::string& out, std::string_view line)
{
    const std::string_view kept = line.substr(0, fieldLimit);
    for (char c : kept)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
}

// Scans to the next "[NAME]" whose name begins with `name` (without regard to
// case) and skips the rest of its line. False when the text ends first.
bool findSection(TextScanner& in, std::string_view name)
{
    std::string header;
    for (;;) {
        const int c = in.get();
        if (c < 0)
            return false;
        if (c != '[')
            continue;
        in.readField(header, ']', fieldLimit);
        if (in.failed())
            return false;
        if (istartsWith(header, name)) {
            in.skipLine();
            return true;
        }
    }
}

// Reads entry lines until a "[" (the next section) or the end. White space
// between entries is skipped. An entry is kept only when its whole line was
// read; `readEntry` reads the fields of one.
template <typename Entry, typename ReadEntry>
void readEntryLines(TextScanner& in, OwnedList<Entry>& list, ReadEntry readEntry)
{
    while (in.good()) {
        const int c = in.peek();
        if (c < 0 || c == '[')
            return;
        if (isSpace(c)) {
            in.get();
            continue;
        }
        auto entry = std::make_unique<Entry>();
        readEntry(*entry);
        in.skipLine();
        if (in.good())
            list.push_back(std::move(entry));
    }
}

} // namespace

std::size_t VidFile::CaseInsensitiveHash::operator()(std::string_view text) const
{
    // FNV-1a over the lower-cased bytes.
    std::size_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(toLowerAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool VidFile::CaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const
{
    return iequals(a, b);
}

VidFile::VidFile()
{
    // Change identifiers come in thousands; the other lists hold a few entries.
    changeIDs_.reserve(1000);
}

namespace {

// The text of an identity file: 10003 when it does not exist, 201 when it
// cannot be read or is too large.
ErrorCodes loadVidText(const std::string& path, std::string& text)
{
    switch (loadTextFile(path, VidFile::maxFileBytes, text)) {
    case TextFileLoad::Missing:
        return FileNotFound;
    case TextFileLoad::Unreadable:
        return VidReadError;
    case TextFileLoad::Loaded:
        break;
    }
    return NoError;
}

} // namespace

ErrorCodes VidFile::read(const std::string& path)
{
    if (loaded_ && iequals(path, fileName_))
        return NoError;
    loaded_ = false;
    std::string text;
    if (const ErrorCodes loaded = loadVidText(path, text); loaded != NoError)
        return loaded;
    const ErrorCodes result = readText(text, ReadScope::Whole);
    if (result == NoError) {
        fileName_ = path;
        loaded_ = true;
    }
    return result;
}

ErrorCodes VidFile::readDList(const std::string& path)
{
    if (loaded_)
        return NoError;
    std::string text;
    if (const ErrorCodes loaded = loadVidText(path, text); loaded != NoError)
        return loaded;
    const ErrorCodes result = readText(text, ReadScope::DistributionList);
    if (result == NoError)
        fileName_ = path;
    return result;
}

ErrorCodes VidFile::readText(std::string_view text, ReadScope scope)
{
    const bool whole = scope == ReadScope::Whole;
    const std::string lfText = withLfLineEnds(text);
    TextScanner in(lfText);
    // A word longer than the signature is no signature; it need not be read whole.
    std::string word;
    in.readWord(word, signature.size() + 1);
    if (toLowerAscii(word) != signature)
        return VidSignatureError;
    std::uint32_t version = 0;
    in.readSaturatingNumber(version);
    if (version > formatVersion)
        return VidVersionError;
    // No version 0 was ever written: a 0 or a missing number is damage.
    if (version == 0)
        return VidReadError;
    in.ignore(restOfLineLimit, '\n');

    // A read replaces what it reads. (Appending instead would double every
    // entry when the CD look-up's readDList is followed by a read of the
    // same file, and the next save would store the copies.)
    distributions_.clear();
    if (whole)
        packages_.clear();

    if (version == 1) {
        if (!readVersion1Release(in))
            return VidReadError;
    } else if (const ErrorCodes code = readSections(in, version, scope); IsError(code)) {
        return code;
    }
    if (!whole)
        return in.failedBeforeEnd() ? VidReadError : NoError;

    readChangeIDs(in, version);
    return in.failedBeforeEnd() ? VidReadError : NoError;
}

// Versions 2 and later: the status and current release lines, then the
// sections up to the change identifiers' header (only "[DLS]" for the
// distribution list).
ErrorCodes VidFile::readSections(TextScanner& in, unsigned version, ReadScope scope)
{
    const bool whole = scope == ReadScope::Whole;
    in.readField(status_, '\n', fieldLimit);
    in.readField(currentReleaseID_, '\n', fieldLimit);
    std::string header;
    if (in.peek() == '[')
        in.get();
    in.readField(header, ']', fieldLimit);
    if (!in.good() || !istartsWith(header, "DLS"))
        return VidReadError;
    in.skipLine();

    const bool stampLabel = whole && cdUniqueLabelSet_;
    readEntryLines(in, distributions_, [&](DistributionID& entry) {
        in.readField(entry.releaseID, '|', fieldLimit);
        in.readField(entry.installDate, '|', fieldLimit);
        in.readField(entry.cdMacro, '|', fieldLimit);
        in.readField(entry.cdLocation, '|', fieldLimit);
        if (version >= 5) {
            in.readField(entry.cdUniqueLabel, '|', fieldLimit);
            if (stampLabel)
                entry.cdUniqueLabel = cdUniqueLabel_;
        }
        if (version >= 4)
            in.readField(entry.siteID, '|', fieldLimit);
    });
    if (!whole)
        return NoError; // the caller judges how the text ended
    if (in.failed())
        return VidReadError;

    if (version >= 4) {
        if (!findSection(in, "Packages"))
            return VidReadError;
        readEntryLines(in, packages_, [&](PackageID& entry) {
            in.readField(entry.packageID, '|', fieldLimit);
            in.readField(entry.installDate, '|', fieldLimit);
            in.readField(entry.releaseID, '|', fieldLimit);
        });
    }
    if (!findSection(in, "CHANGE_IDS"))
        return VidReadError;
    return NoError;
}

// Version 1 has no sections: "releaseID|installDate|ignored|", then the
// status line. The release is also the current one. A release identifier that
// begins like a section header ("[") is damage: no release was ever so named,
// and the current layout could not hold it (it would read back as a header).
bool VidFile::readVersion1Release(TextScanner& in)
{
    auto entry = std::make_unique<DistributionID>();
    std::string ignored;
    in.readField(entry->releaseID, '|', fieldLimit);
    in.readField(entry->installDate, '|', fieldLimit);
    in.readField(ignored, '|', fieldLimit);
    // A file that ends after its first line has no entry to keep.
    const bool entryRead = !in.failed();
    in.skipLine();
    in.readField(status_, '\n', fieldLimit);
    const std::size_t first = entry->releaseID.find_first_not_of(" \t\n\v\f\r");
    if (first != std::string::npos && entry->releaseID[first] == '[')
        return false;
    currentReleaseID_ = entry->releaseID;
    if (entryRead)
        distributions_.push_back(std::move(entry));
    return true;
}

void VidFile::readChangeIDs(TextScanner& in, unsigned version)
{
    deleteAllChangeIDs();
    std::string id;
    while (in.good()) {
        if (version >= 3) {
            // "id|F|" or "id|I|"; a record cut off before its "|" is dropped.
            in.readField(id, '|', fieldLimit);
            if (!in.good())
                break;
            const int letter = in.get();
            appendChangeID(id, letter == 'i' || letter == 'I' ? 0 : 1);
            in.ignore(restOfLineLimit, '\n');
        } else {
            // One identifier per line, all finalized; a last line without its
            // line end is dropped. An identifier ends at a "|", which the
            // current layout takes for the end of the identifier.
            in.readField(id, '\n', fieldLimit);
            if (in.good())
                appendChangeID(id.substr(0, id.find('|')), 1);
        }
    }
}

std::string VidFile::toText() const
{
    std::string out;
    out.reserve(64 + changeIDs_.size() * 24);
    out += signature;
    out += '\t';
    out += std::to_string(formatVersion);
    out += '\n';
    appendLine(out, status_);
    appendLine(out, currentReleaseID_);
    out += "[DLS]\n";
    for (const auto& d : distributions_) {
        appendField(out, d->releaseID);
        appendField(out, d->installDate);
        appendField(out, d->cdMacro);
        appendField(out, d->cdLocation);
        appendField(out, d->cdUniqueLabel);
        appendField(out, d->siteID);
        out += '\n';
    }
    out += "\n[Packages]\n";
    for (const auto& p : packages_) {
        appendField(out, p->packageID);
        appendField(out, p->installDate);
        appendField(out, p->releaseID);
        out += '\n';
    }
    out += "\n[CHANGE_IDS]\n";
    for (const auto& c : changeIDs_) {
        appendField(out, c->id());
        out += c->finalized() ? "F|\n" : "I|\n";
    }
    return out;
}

ErrorCodes VidFile::write(const std::string& path)
{
    if (!saveFileAtomically(path, toText()))
        return VidWriteError;
    fileName_ = path;
    return NoError;
}

ErrorCodes VidFile::save()
{
    return write(fileName_);
}

void VidFile::setCDUniqueLabel(const std::string& label)
{
    cdUniqueLabel_ = label;
    cdUniqueLabelSet_ = true;
}

int VidFile::addDistribution(const std::string& releaseID, const std::string& prerequisiteID,
                             const std::string& installDate, const std::string& cdMacro,
                             const std::string& cdLocation, const std::string& cdUniqueLabel,
                             const std::string& siteID, const std::string& status)
{
    // An upgrade takes the place of the release it upgrades, so the file keeps
    // one entry per release type.
    DistributionID* entry = nullptr;
    if (!prerequisiteID.empty())
        entry = findReleaseType(prerequisiteID);
    else if (!releaseID.empty())
        entry = findReleaseType(releaseID);
    if (entry == nullptr) {
        entry = distributions_.emplace_back(std::make_unique<DistributionID>()).get();
    }
    *entry = DistributionID{releaseID, installDate, cdMacro, cdLocation, cdUniqueLabel, siteID};
    currentReleaseID_ = releaseID;
    status_ = status;
    return 1;
}

int VidFile::addPackage(const std::string& packageID, const std::string& installDate, const std::string& releaseID)
{
    if (findPackageID(packageID) != nullptr)
        return 1;
    packages_.push_back(std::make_unique<PackageID>(PackageID{packageID, installDate, releaseID}));
    if (DistributionID* release = findReleaseID(releaseID))
        release->installDate = installDate;
    return 1;
}

int VidFile::addChangeID(const std::string& id, int finalized)
{
    if (id.empty())
        return 0;
    if (!isChangeIDInList(id))
        appendChangeID(id, finalized);
    return 1;
}

int VidFile::addChangeIDNoCheck(const std::string& id, int finalized)
{
    if (id.empty())
        return 0;
    appendChangeID(id, finalized);
    return 1;
}

void VidFile::appendChangeID(std::string id, int finalized)
{
    ChangeID* entry = changeIDs_.emplace_back(std::make_unique<ChangeID>(std::move(id), finalized)).get();
    // A duplicate keeps the index on the first entry, which look-ups find.
    changeIDIndex_.try_emplace(std::string_view(entry->id()), entry);
}

void VidFile::deleteAllChangeIDs()
{
    changeIDIndex_.clear(); // first: its keys view the entries' ids
    destroyAll(changeIDs_);
}

ChangeID* VidFile::findChangeID(std::string_view id) const
{
    const auto found = changeIDIndex_.find(id);
    return found == changeIDIndex_.end() ? nullptr : found->second;
}

int VidFile::removeChangeID(std::string_view idToRemove)
{
    // A copy: the caller's text may be the id of the entry about to be destroyed.
    const std::string id(idToRemove);
    const auto found = changeIDIndex_.find(id);
    if (found == changeIDIndex_.end())
        return 0;
    ChangeID* entry = found->second;
    changeIDIndex_.erase(found);
    takeOut(changeIDs_, entry);
    // A later duplicate of the same identifier now answers the look-ups.
    for (const auto& other : changeIDs_) {
        if (iequals(other->id(), id)) {
            changeIDIndex_.emplace(std::string_view(other->id()), other.get());
            break;
        }
    }
    return 1;
}

PackageID* VidFile::findPackageID(std::string_view packageID) const
{
    for (const auto& p : packages_)
        if (iequals(p->packageID, packageID))
            return p.get();
    return nullptr;
}

DistributionID* VidFile::findReleaseID(std::string_view releaseID) const
{
    for (const auto& d : distributions_)
        if (iequals(d->releaseID, releaseID))
            return d.get();
    return nullptr;
}

DistributionID* VidFile::findDistribution(std::string_view cdMacro) const
{
    for (const auto& d : distributions_)
        if (iequals(d->cdMacro, cdMacro))
            return d.get();
    return nullptr;
}

DistributionID* VidFile::findReleaseType(std::string_view id) const
{
    // Identifiers shorter than three characters compare whole.
    const std::string_view type = id.substr(0, 3);
    for (const auto& d : distributions_)
        if (iequals(std::string_view(d->releaseID).substr(0, 3), type))
            return d.get();
    return nullptr;
}

} // namespace libraxis
