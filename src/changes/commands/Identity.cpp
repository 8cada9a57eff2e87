// The commands on the installation's identity: each one's line, description
// and effect. The identity file records the change IDs installed and the
// releases with their site IDs; the release description file lists the
// releases too.

#include "changes/commands/Identity.h"

#include "common/TextId.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "common/FileUtil.h"
#include "release/ReleaseFile.h"

namespace libraxis {

template <typename Visitor, typename Self>
void DeleteChangeIDCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete VIDChangeID ");
    levelAndChange(v, self);
    v.text(self.changeIDToRemove);
    v.text(self.reason);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteChangeIDCmd)
// The opening quote has no closing one.
std::string DeleteChangeIDCmd::display() const { return "Delete VIDChangeID \"" + changeIDToRemove + " " + reason; }

LIBRAXIS_LIF_EFFECT(DeleteChangeIDCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteChangeIDCmd& cmd)
{
    // An ID that is not recorded fails the command here, before the search database is touched.
    if (!context_.vid.removeChangeID(cmd.changeIDToRemove))
        return failed("ChangeID not found");
    // The search database keeps its own list of applied change IDs. If this one stayed there,
    // applySearchData would report a later search command with the same ID as done without reading
    // its lines.
    forgetAppliedSearchChange(cmd.changeIDToRemove);
    return succeeded(cmd.display());
}

// The line carries the site ID before the release ID, while display() puts the release ID first.
template <typename Visitor, typename Self>
void SetFileServerSiteIDCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Other SetSiteID ");
    levelAndChange(v, self);
    v.text(self.siteID);
    v.text(self.releaseID);
    v.text(self.reason);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(SetFileServerSiteIDCmd)
std::string SetFileServerSiteIDCmd::display() const
{
    return "Other SetSiteID \"" + releaseID + " " + siteID + " " + reason;
}

LIBRAXIS_LIF_EFFECT(SetFileServerSiteIDCmd)
template <>
CommandResult CommandProcessor::apply(const SetFileServerSiteIDCmd& cmd)
{
    std::string message;
    // Becomes 1 as soon as either of the two files has been saved with the new site ID; a later
    // error does not set it back.
    int updated = 0;
    const std::string releasePath = context_.paths.getDataPath() + "release.chg";
    if (!exists(releasePath)) {
        message = formatMessage(TextId::FileNotFoundError, releasePath);
    } else {
        ReleaseFile releases;
        if (const ErrorCodes result = releases.read(releasePath); IsError(result)) {
            // A release that is not listed here leaves both `message` and `updated` as they were,
            // and the file is not written.
            message = ErrorAsString(result);
        } else if (ReleaseFile::ReleaseInfoRecord* record = releases.findReleaseId(cmd.releaseID)) {
            record->siteID = cmd.siteID;
            if (const ErrorCodes written = releases.write(releasePath); IsError(written))
                message = ErrorAsString(written);
            else
                updated = 1;
        }
    }
    // The identity file is tried whatever happened to release.chg, and it is read again before the
    // release is looked up in it.
    const std::string vidPath = context_.identityFilePath();
    if (!exists(vidPath)) {
        message = formatMessage(TextId::FileNotFoundError, vidPath);
    } else if (const ErrorCodes result = context_.vid.read(vidPath); IsError(result)) {
        message = ErrorAsString(result);
    } else if (DistributionID* release = context_.vid.findReleaseID(cmd.releaseID)) {
        release->siteID = cmd.siteID;
        if (const ErrorCodes saved = identityFileChanged(); IsError(saved))
            message = ErrorAsString(saved);
        else
            updated = 1;
    }
    // One file is enough. If release.chg is missing but the identity file is saved, `updated` is 1
    // and the display text replaces the "not found" message. With 0, the message is the last one
    // set.
    return outcome(updated, updated ? cmd.display() : message);
}

} // namespace libraxis
