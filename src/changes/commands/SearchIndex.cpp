// The commands on the PDF search indexes of the settings file: each one's
// line, description and effect.

#include "changes/commands/SearchIndex.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"
#include "text/CaseInsensitive.h"

namespace libraxis {
namespace {

// Compares paths without regard to case. The pointer belongs to the list and stays usable only
// while the record is in it; null means no match.
SearchIndexFileRecord* findIndex(const OwnedList<SearchIndexFileRecord>& indexes, const std::string& path)
{
    for (const auto& index : indexes)
        if (iequals(index->path, path))
            return index.get();
    return nullptr;
}

} // namespace

template <typename Visitor, typename Self>
void AddSearchIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add XSearchIndex ");
    v.text(self.indexPath);
    // The calls set the order of the fields: here the path comes before the change and required
    // fields, while the delete line has it after them.
    changeAndRequired(v, self);
    v.text(self.indexName);
    v.integer(self.enabled);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(AddSearchIndexCmd)
std::string AddSearchIndexCmd::display() const { return "Add SearchIndex " + indexPath + " " + reason; }

LIBRAXIS_LIF_EFFECT(AddSearchIndexCmd)
template <>
CommandResult CommandProcessor::apply(const AddSearchIndexCmd& cmd)
{
    OwnedList<SearchIndexFileRecord>& indexes = context_.searchIndexes;
    // The check comes before any change, so a refused command leaves the list as it was. Paths
    // that differ only in case count as the same index, so adding "DOCS.PDX" next to "docs.pdx"
    // fails.
    if (findIndex(indexes, cmd.indexPath))
        return failed(quotedMessage("SearchIndex ", cmd.indexPath, " already exists"));
    auto index = std::make_unique<SearchIndexFileRecord>();
    index->path = cmd.indexPath;
    index->name = cmd.indexName;
    index->enabled = cmd.enabled;
    index->second = 1;
    indexes.push_back(std::move(index));
    // Reached only once the new record is in the list; a refused duplicate returns earlier and
    // does not mark the settings as changed.
    settingsChanged();
    return succeeded(cmd.display());
}

template <typename Visitor, typename Self>
void DeleteSearchIndexCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete XSearchIndex ");
    changeAndRequired(v, self);
    // Must spell the path as the add command stored it, apart from case, because the path is the
    // only key that findIndex looks at.
    v.text(self.indexPath);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteSearchIndexCmd)
std::string DeleteSearchIndexCmd::display() const { return "Delete SearchIndexID " + indexPath + " " + reason; }

LIBRAXIS_LIF_EFFECT(DeleteSearchIndexCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteSearchIndexCmd& cmd)
{
    OwnedList<SearchIndexFileRecord>& indexes = context_.searchIndexes;
    SearchIndexFileRecord* index = findIndex(indexes, cmd.indexPath);
    if (!index)
        return failed(quotedMessage("SearchIndex ", cmd.indexPath, " not found"));
    // The pointer only tells takeOut which record to remove and is not used afterwards; the result
    // message is built from the command instead.
    takeOut(indexes, index);
    if (deferSaves_)
        settingsPending_ = true; // a run's checkpoint must hold what its identity file records
    return succeeded(cmd.display());
}

} // namespace libraxis
