#include "release/ReleaseFile.h"

#include "common/FileUtil.h"
#include "release/TextFileAccess.h"
#include "text/CaseInsensitive.h"
#include "text/TextScanner.h"

#include <memory>

namespace libraxis {
namespace {

constexpr std::string_view signature = "lxsviewreleasefile";
// Every field is read into a buffer of this many characters; a longer one
// makes the file unreadable.
constexpr std::size_t fieldLimit = 260;
// Only this much of the rest of a line is skipped; anything beyond it is
// read as the start of the next record.
constexpr std::size_t restOfLineLimit = 10;

void appendField(std::string& out, const std::string& field)
{
    out += field;
    out += '|';
}

} // namespace

ErrorCodes ReleaseFile::read(const std::string& path)
{
    std::string text;
    switch (loadTextFile(path, maxFileBytes, text)) {
    case TextFileLoad::Missing:
        return FileNotFound;
    case TextFileLoad::Unreadable:
        return ReleaseReadError;
    case TextFileLoad::Loaded:
        break;
    }
    return readText(text);
}

ErrorCodes ReleaseFile::readText(std::string_view text)
{
    const std::string lfText = withLfLineEnds(text);
    TextScanner in(lfText);
    // A word longer than the signature is no signature; it need not be read whole.
    std::string word;
    in.readWord(word, signature.size() + 1);
    if (toLowerAscii(word) != signature)
        return ReleaseSignatureError;
    // Versions up to 1 (0 and negative ones included) have the six fields of version 1.
    std::int32_t version = 0;
    in.readSaturatingNumber(version);
    if (version > formatVersion)
        return ReleaseVersionError;
    in.ignore(restOfLineLimit, '\n');

    records_.clear();
    while (in.good()) {
        auto record = std::make_unique<ReleaseInfoRecord>();
        // Once the text has ended, the remaining fields are left empty.
        const auto field = [&in](std::string& value) {
            if (in.good())
                in.readField(value, '|', fieldLimit);
        };
        field(record->releaseID);
        field(record->releaseDate);
        field(record->prerequisiteID);
        if (version >= 3)
            field(record->upgradeChangeFile);
        field(record->fullChangeFile);
        if (record->upgradeChangeFile.empty())
            record->upgradeChangeFile = record->fullChangeFile;
        field(record->name);
        if (version >= 2)
            field(record->cdLocation);
        field(record->volumeLabel);
        if (version >= 4)
            field(record->siteID);
        if (record->cdLocation.empty())
            record->cdLocation = record->volumeLabel;
        // A record whose last field has no "|" before the end of the text is dropped.
        if (in.good())
            records_.push_back(std::move(record));
        in.ignore(restOfLineLimit, '\n');
    }
    return in.failedBeforeEnd() ? ReleaseReadError : NoError;
}

std::string ReleaseFile::toText() const
{
    std::string out;
    out += signature;
    out += '\t';
    out += std::to_string(formatVersion);
    out += '\n';
    for (const auto& r : records_) {
        appendField(out, r->releaseID);
        appendField(out, r->releaseDate);
        appendField(out, r->prerequisiteID);
        appendField(out, r->upgradeChangeFile);
        appendField(out, r->fullChangeFile);
        appendField(out, r->name);
        appendField(out, r->cdLocation);
        appendField(out, r->volumeLabel);
        appendField(out, r->siteID);
        out += '\n';
    }
    return out;
}

ErrorCodes ReleaseFile::write(const std::string& path) const
{
    return saveFileAtomically(path, toText()) ? NoError : ReleaseWriteError;
}

ReleaseFile::ReleaseInfoRecord* ReleaseFile::findReleaseId(std::string_view id) const
{
    for (const auto& r : records_)
        if (StringsMatch(r->releaseID, id))
            return r.get();
    return nullptr;
}

ReleaseFile::ReleaseInfoRecord* ReleaseFile::findPreReqId(std::string_view id) const
{
    for (const auto& r : records_)
        if (StringsMatch(r->prerequisiteID, id))
            return r.get();
    return nullptr;
}

int ReleaseFile::addRelease(const ReleaseInfoRecord* record, const ReleaseFile& other)
{
    if (record == nullptr || findReleaseId(record->releaseID) != nullptr)
        return 0;
    ReleaseInfoRecord* added =
        records_.insert(records_.begin(), std::make_unique<ReleaseInfoRecord>(*record))->get();

    // Each step copies a record of `other` that matches no record here, and
    // the copy then stops any later step at that release, so the walk ends
    // even when `other` holds a cycle; the bound only makes that plain.
    ReleaseInfoRecord* last = added;
    std::string prerequisite = record->prerequisiteID;
    for (std::uint32_t step = 0; step < other.records().size() && !prerequisite.empty(); ++step) {
        if (findReleaseId(prerequisite) != nullptr)
            break;
        const ReleaseInfoRecord* base = other.findReleaseId(prerequisite);
        if (base == nullptr)
            break;
        const auto after = records_.begin() + static_cast<std::ptrdiff_t>(positionOf(records_, last)) + 1;
        last = records_.insert(after, std::make_unique<ReleaseInfoRecord>(*base))->get();
        prerequisite = base->prerequisiteID;
    }
    return 1;
}

} // namespace libraxis
