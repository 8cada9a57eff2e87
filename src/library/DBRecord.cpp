/*
 * Turns the entries of a bookshelf into text lines and back. Each record class lists its fields
 * once in a fields template, which readEntryLine runs with a FieldReader and writeEntryLine with a
 * FieldWriter. createEntryForTag makes the object for a tag letter, and its read takes the rest of
 * the line. DBRecord::write calls the virtual writeLine and walks the members of groups itself.
 * The free functions near the end switch on recordType to reach fields outside the common base.
 */
#include "library/DBRecord.h"

#include "common/Wildcard.h"
#include "library/BookshelfRecord.h"
#include "library/EntryFields.h"

#include <ostream>
#include <utility>
#include <vector>

namespace libraxis {

namespace {

// The line of an entry whose fields need nothing beyond their list.
template <typename Entry>
bool readEntryLine(Entry& entry, TextScanner& in, unsigned version)
{
    // An entry with a shelf passes on the shelf's text writer, so that long texts can share
    // blocks; without a shelf each long text gets its own allocation.
    FieldReader reader(in, version, entry.bookshelf ? entry.bookshelf->textBlocks() : nullptr);
    Entry::fields(reader, entry);
    in.ignore(10, endOfLine); // the rest of the line, as much as the format allows
    return !in.failed();
}

template <typename Entry>
void writeEntryLine(const Entry& entry, std::string& out)
{
    out += entry.tag();
    out += tab;
    FieldWriter writer(out);
    Entry::fields(writer, entry);
    out += endOfLine;
}

} // namespace

bool matchesPattern(std::string_view text, std::string_view pattern, int caseSensitive)
{
    return wildcardMatch(text, pattern, caseSensitive != 0);
}

bool DBRecord::matchesTitle(std::string_view pattern, int caseSensitive) const
{
    return matchesPattern(title, pattern, caseSensitive);
}

bool DBRecord::matchesDescription(std::string_view pattern, int caseSensitive) const
{
    return matchesPattern(description, pattern, caseSensitive);
}

// The version has no effect: FieldWriter treats every field as present, so the output is in the
// current format whatever the caller passes.
void DBRecord::write(std::string& out, unsigned /*version*/) const
{
    writeLine(out);
    if (!isGroup())
        return;
    // Walked with an explicit stack: groups may nest thousands deep.
    std::vector<std::pair<const GroupRecord*, std::uint32_t>> open{{static_cast<const GroupRecord*>(this), 0}};
    // A group with a book and a subgroup holding one book gives: group, book, subgroup, book, E,
    // E. Each stack element is an open group with the index of its next member; an empty group
    // meets 0 >= 0 at once and still gets its end line.
    while (!open.empty()) {
        auto& [group, next] = open.back();
        if (next >= group->members().size()) {
            out += 'E';
            out += endOfLine;
            open.pop_back();
            continue;
        }
        // The index must advance before the push below: emplace_back may move the stack elements,
        // leaving group and next dangling, so neither may be used after it.
        const DBRecord* member = group->members()[next++];
        member->writeLine(out);
        if (member->isGroup())
            open.emplace_back(static_cast<const GroupRecord*>(member), 0);
    }
}

void DBRecord::write(std::ostream& out, unsigned version) const
{
    std::string text;
    write(text, version);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Book line: B, number, category, container, file, title, description, last
// change, document number, revision, CD label, level, protection, compressed,
// file type, status, link, maintain, extra-text flag [, extra text].
template <typename Visitor, typename Self>
void BookRecord::fields(Visitor& v, Self& self)
{
    // A field newer than the file is skipped and the member keeps its earlier value.
    // BookRecord::read depends on that for the entry number.
    v.number(self.entryNumber, LBS_GROUPS_LINKS_ETC_VERSION);
    v.number(self.category, LBS_CATEGORY_VERSION);
    v.number(self.containerIndex);
    v.text(self.fileName);
    v.text(self.title);
    v.text(self.description);
    v.text(self.lastChangeID, LBS_LAST_CHANGE_ID_VERSION);
    v.text(self.pubNumber, LBS_GROUPS_LINKS_ETC_VERSION);
    v.text(self.revision, LBS_GROUPS_LINKS_ETC_VERSION);
    v.text(self.cdromLabel, LBS_CDROM_LABEL_VERSION);
    v.security(self.securityLevel, LBS_SECURITY_LEVELS);
    v.protection(self.protection, LBS_PROTECTED_FLAG_VERSION);
    v.flag(self.compressed, LBS_PROTECTED_FLAG_VERSION);
    v.fileType(self.fileType);
    v.status(self.status);
    v.flag(self.isLink, LBS_GROUPS_LINKS_ETC_VERSION);
    v.flag(self.maintain, LBS_GROUPS_LINKS_ETC_VERSION);
    v.flag(self.hasExtraText, LBS_GROUPS_LINKS_ETC_VERSION);
    // The flag has to be listed before this test, since reading decides here whether another text
    // follows. In files too old for the flag, a new record keeps 0 and no text is looked for.
    if (self.hasExtraText == 1)
        v.text(self.extraText, LBS_GROUPS_LINKS_ETC_VERSION);
}

std::uint32_t BookRecord::iconFor(FileType type)
{
    switch (type) {
    case FileType::doc: return 9;
    case FileType::win: return 12;
    default: return 5;
    }
}

bool BookRecord::read(TextScanner& in, unsigned version, int)
{
    // Files before entry numbers were kept number their books in reading order.
    if (version < LBS_GROUPS_LINKS_ETC_VERSION && bookshelf)
        entryNumber = bookshelf->highestEntryNumber + 1;
    // With 41 as the highest number so far, a book of an old file was given 42 above. The highest
    // is not raised here: two such books get different numbers only if it grows between the reads.
    const bool complete = readEntryLine(*this, in, version);
    // The line does not store the icon, so it is derived again once the file type is known.
    icon = iconFor(fileType);
    return complete;
}

void BookRecord::writeLine(std::string& out) const
{
    writeEntryLine(*this, out);
    // The number ends the line without a tab, hence appendNumber and not number: a link to 17
    // gives L, tab, 17.
    if (isLink == 1) {
        out += 'L';
        out += tab;
        FieldWriter(out).appendNumber(linkNumber);
        out += endOfLine;
    }
}

void BookRecord::setLink(std::int32_t number)
{
    // Numbers below 1 clear the flag but are stored all the same. Reading the book line can set
    // the flag but never the number, which has to arrive through here before the book is written
    // again.
    isLink = number >= 1 ? 1 : 0;
    linkNumber = number;
}

bool BookRecord::matchesPubNumber(std::string_view pattern, int caseSensitive) const
{
    return matchesPattern(pubNumber, pattern, caseSensitive);
}

bool BookRecord::matchesRevision(std::string_view pattern, int caseSensitive) const
{
    return matchesPattern(revision, pattern, caseSensitive);
}

// Program line: P, number, category, container, file, parameters, title,
// description, last change, document number, revision, CD label, level,
// protection, compressed, status, maintain.
template <typename Visitor, typename Self>
void ProgramRecord::fields(Visitor& v, Self& self)
{
    v.number(self.entryNumber);
    v.number(self.category, LBS_CATEGORY_VERSION);
    v.number(self.containerIndex);
    v.text(self.fileName);
    v.text(self.parameters, LBS_PROGRAM_PARAMETERS);
    v.text(self.title);
    v.text(self.description);
    v.text(self.lastChangeID, LBS_LAST_CHANGE_ID_VERSION);
    v.text(self.pubNumber);
    v.text(self.revision);
    v.text(self.cdromLabel, LBS_CDROM_LABEL_VERSION);
    v.security(self.securityLevel, LBS_SECURITY_LEVELS);
    v.protection(self.protection, LBS_PROTECTED_FLAG_VERSION);
    v.flag(self.compressed, LBS_PROTECTED_FLAG_VERSION);
    v.status(self.status);
    v.flag(self.maintain);
}

bool ProgramRecord::read(TextScanner& in, unsigned version, int)
{
    if (version < LBS_GROUPS_LINKS_ETC_VERSION) {
        in.fail(); // programs came with entry numbers
        return false;
    }
    return readEntryLine(*this, in, version);
}

void ProgramRecord::writeLine(std::string& out) const
{
    writeEntryLine(*this, out);
}

// Group line: G, number, category, name, title, description, last change,
// level, protection, status (no tab after it).
template <typename Visitor, typename Self>
void GroupRecord::fields(Visitor& v, Self& self)
{
    v.number(self.entryNumber);
    v.number(self.category, LBS_CATEGORY_VERSION);
    v.text(self.fileName);
    v.text(self.title);
    v.text(self.description);
    v.text(self.lastChangeID, LBS_LAST_CHANGE_ID_VERSION);
    v.security(self.securityLevel, LBS_SECURITY_LEVELS);
    v.protection(self.protection, LBS_PROTECTED_FLAG_VERSION);
    // Only the writer uses the second argument. A number added after the status would need the tab
    // back, or -1 and 5 would run together as -15.
    v.status(self.status, true);
}

bool GroupRecord::read(TextScanner& in, unsigned version, int)
{
    return readEntryLine(*this, in, version);
}

void GroupRecord::writeLine(std::string& out) const
{
    writeEntryLine(*this, out);
}

// Extract lines have no version conditions; the level is always the value.
// X/Y, number, category, container, file, [target (X only),] title,
// description, last change, document number, revision, CD label, level,
// protection, compressed, file type, status, maintain.
template <bool withTarget, typename Visitor, typename Self>
void extractFields(Visitor& v, Self& self)
{
    v.number(self.entryNumber);
    v.number(self.category);
    v.number(self.containerIndex);
    v.text(self.fileName);
    // ExtractGroupRecord has no targetName, so a plain if would not compile for it.
    if constexpr (withTarget)
        v.text(self.targetName);
    v.text(self.title);
    v.text(self.description);
    v.text(self.lastChangeID);
    v.text(self.pubNumber);
    v.text(self.revision);
    v.text(self.cdromLabel);
    v.security(self.securityLevel, 0);
    v.protection(self.protection);
    v.flag(self.compressed);
    v.fileType(self.fileType);
    v.status(self.status);
    v.flag(self.maintain);
}

template <typename Visitor, typename Self>
void ExtractSingleRecord::fields(Visitor& v, Self& self)
{
    extractFields<true>(v, self);
}

bool ExtractSingleRecord::read(TextScanner& in, unsigned version, int)
{
    return readEntryLine(*this, in, version);
}

void ExtractSingleRecord::writeLine(std::string& out) const
{
    writeEntryLine(*this, out);
}

template <typename Visitor, typename Self>
void ExtractGroupRecord::fields(Visitor& v, Self& self)
{
    extractFields<false>(v, self);
}

bool ExtractGroupRecord::read(TextScanner& in, unsigned version, int)
{
    return readEntryLine(*this, in, version);
}

void ExtractGroupRecord::writeLine(std::string& out) const
{
    writeEntryLine(*this, out);
}

ContainedFile* containedFile(DBRecord* entry)
{
    if (!entry)
        return nullptr;
    // ContainedFile is a second base unrelated to DBRecord, so the pointer must first be cast to
    // the concrete class; the compiler then adjusts it to that part of the object. The result
    // points into the entry and must not be deleted.
    switch (entry->recordType) {
    case DBRecord::book: return static_cast<BookRecord*>(entry);
    case DBRecord::program: return static_cast<ProgramRecord*>(entry);
    case DBRecord::extractSingle: return static_cast<ExtractSingleRecord*>(entry);
    case DBRecord::extractGroup: return static_cast<ExtractGroupRecord*>(entry);
    default: return nullptr;
    }
}

bool hasFileType(const DBRecord& entry)
{
    return entry.recordType == DBRecord::book || entry.recordType == DBRecord::extractSingle ||
           entry.recordType == DBRecord::extractGroup;
}

FileType fileTypeOf(const DBRecord& entry)
{
    // The kinds here have to match hasFileType. Since doc is also a real file type, ask that
    // function first where the difference matters.
    switch (entry.recordType) {
    case DBRecord::book: return static_cast<const BookRecord&>(entry).fileType;
    case DBRecord::extractSingle: return static_cast<const ExtractSingleRecord&>(entry).fileType;
    case DBRecord::extractGroup: return static_cast<const ExtractGroupRecord&>(entry).fileType;
    default: return FileType::doc;
    }
}

const ContainedFile* containedFile(const DBRecord* entry)
{
    return containedFile(const_cast<DBRecord*>(entry));
}

DBRecord* createEntryForTag(char tag, BookshelfRecord* shelf)
{
    // The letters must agree with each class's tag(), or written lines would not read back. The
    // new entry remembers the shelf but is not added to it here, so the caller has to take charge
    // of it. Link and end lines, L and E, give null.
    switch (toUpperAscii(tag)) {
    case 'B': return new BookRecord(shelf);
    case 'P': return new ProgramRecord(shelf);
    case 'G': return new GroupRecord(shelf);
    case 'X': return new ExtractSingleRecord(shelf);
    case 'Y': return new ExtractGroupRecord(shelf);
    default: return nullptr;
    }
}

} // namespace libraxis
