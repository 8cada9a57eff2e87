/*
 * Decides which entries pass the filter text by testing an entry's own fields first and then
 * climbing its chain of parent groups. Nothing is cached, so a new text takes effect on the next
 * call.
 */
#include "ui/QuickFilter.h"

#include "library/DBRecord.h"
#include "text/CaseInsensitive.h"

namespace libraxis {

namespace {

bool contains(const std::string& field, const std::string& text)
{
    return ifind(field, text) != std::string_view::npos;
}

// recordType must name the object's real class, since static_cast checks nothing; the return then
// converts to the ContainedFile base. Other kinds have no document number and give null.
const ContainedFile* containedFileOf(const DBRecord& entry)
{
    switch (entry.recordType) {
    case DBRecord::book:
        return static_cast<const BookRecord*>(&entry);
    case DBRecord::program:
        return static_cast<const ProgramRecord*>(&entry);
    case DBRecord::extractSingle:
        return static_cast<const ExtractSingleRecord*>(&entry);
    case DBRecord::extractGroup:
        return static_cast<const ExtractGroupRecord*>(&entry);
    default:
        return nullptr;
    }
}

} // namespace

bool QuickFilter::matchesOwnFields(const DBRecord& entry) const
{
    if (!isActive())
        return true;
    if (contains(entry.title, text_) || contains(entry.fileName, text_) || contains(entry.description, text_))
        return true;
    const ContainedFile* file = containedFileOf(entry);
    return file && contains(file->pubNumber, text_);
}

bool QuickFilter::matches(const DBRecord& entry) const
{
    if (!isActive())
        return true;
    // The walk starts at the entry itself, so a match in any enclosing group is enough.
    for (const DBRecord* at = &entry; at; at = at->parentGroup)
        if (matchesOwnFields(*at))
            return true;
    return false;
}

bool QuickFilter::keeps(const DBRecord& entry) const { return entry.isGroup() || matches(entry); }

} // namespace libraxis
