/*
 * Installs the releases of a distribution medium one after another and answers queries about what
 * is installed. newReleaseCmd drives the work: it checks the medium's signature, finds the release
 * description, applies the installation data, orders the releases into a chain by prerequisite,
 * and runs each one's change file before recording it. Helpers end the command by throwing Stop
 * after a failure, or Finished when only the closing saves were left, and newReleaseCmd catches
 * both. Steps share the loaded identity data, the installed release description, the version line
 * and the signature warning, so files must be read before versions are compared or the chain is
 * matched. The view and query methods at the end work without that preparation.
 */
#include "installation/ReleaseInstaller.h"

#include "installation/InstallationSupport.h"
#include "security/Scrambler.h"
#include "installation/SignatureCheck.h"
#include "changes/CommandProcessor.h"
#include "common/Branding.h"
#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/PathNames.h"
#include "platform/Volumes.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace libraxis {

namespace {

// Shown by provideIdentityFile when there is no identity file and the bookshelf holds LXSVCE.PDF;
// the command stops there.
const char* const maintenanceText =
    "Cannot upgrade this maintenance version. Please install customer library first and then use the New Package "
    "to upgrade to the maintenance version.\n\nSee the Maintenance Install notes for directions.";

// One line of at most `limit` characters, without its line end.
bool readLimitedLine(std::istream& in, std::string& line, std::size_t limit)
{
    // Fails only when nothing more can be read. At the end of the text the caller's string then
    // keeps what it held, so fields that start empty stay empty for lines the file lacks.
    if (!std::getline(in, line))
        return false;
    // Removed before the limit is applied, so the carriage return of a CR LF line end does not use
    // up a character of the limit.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The excess is dropped, not handed to the next call: an overlong line still counts as one
    // line, and parseInstallationData depends on that to find fields by line number.
    if (line.size() > limit)
        line.resize(limit);
    return true;
}

// The directory a search "from the root of the drive" starts at: the CD-ROM
// directory for paths in it, else the mount point, never the file-system root.
std::string driveRootOf(const std::string& nativePath, const std::string& fallback)
{
    // The CD-ROM directory is tried first, so a path inside it starts the search there even if the
    // volume lookup would give another root.
    const std::string cd = platform::cdRomDrive();
    if (!cd.empty() && platform::isPathWithin(nativePath, cd))
        return cd;
    // A path on the volume mounted at "/" gets the fallback instead, because a recursive search
    // from there would walk the whole file system.
    if (const auto volume = platform::volumeOf(nativePath); volume && volume->rootPath != "/")
        return volume->rootPath;
    return fallback;
}

} // namespace

InstallationData parseInstallationData(std::string_view text)
{
    std::istringstream in{std::string(text)};
    InstallationData data;
    // Set even for an empty text: it tells that the file was read, not that its fields are filled.
    data.found = true;
    readLimitedLine(in, data.versionLine, 255);
    const Mode versionMode = MapStringToMode(data.versionLine);
    // Any first line that maps to a mode other than user is taken as the short form. "Customer" is
    // compared by name, so it counts as the short form whatever mode it maps to.
    if (iequals(data.versionLine, "Customer") || versionMode != Mode::user) {
        data.modeWord = data.versionLine; // the short form: one line, the mode
        return data;
    }
    readLimitedLine(in, data.modeWord, 255);
    std::string skipped;
    for (int line = 3; line <= 5; ++line)
        readLimitedLine(in, skipped, 1024);
    readLimitedLine(in, data.scrambledPassword, 254);
    return data;
}

// A file that cannot be read is not reported here. The caller gets a default record and looks at
// its found flag to decide whether there is anything to apply.
InstallationData readInstallationData(const std::string& nativePath)
{
    std::string text;
    if (platform::readWholeFile(nativePath, text, fileSizeLimit::installationData) != 0)
        return {};
    return parseInstallationData(text);
}

ReleaseInstaller::ReleaseInstaller(InstallationContext context, CommandProcessor& processor)
    : context_(std::move(context)), processor_(processor)
{
}

bool ReleaseInstaller::interactive() const
{
    return IsInteractiveMode(context_.mode());
}

std::string ReleaseInstaller::nativePath(const std::string& storedPath) const
{
    return context_.paths.nativePath(storedPath);
}

// The description of the installed releases, in the data directory. The medium has a file of the
// same name under \new; readFiles loads the two into separate objects.
std::string ReleaseInstaller::getReleaseFileName() const
{
    return nativePath(context_.paths.getDataPath() + "release.chg");
}

// Does not return: Stop unwinds to newReleaseCmd, which turns it into a false result. Callers
// therefore have no code for going on after it, and it must not be called from methods run outside
// that command.
void ReleaseInstaller::fail(const std::string& text)
{
    messageBox(context_.ui, text, MessageStyle::error());
    throw Stop{};
}

// Fills in the program macro only. A text with a "%s" or "%d" to replace has to go through the
// string overload.
void ReleaseInstaller::fail(TextId textId)
{
    context_.ui.showMessage({messageBoxTitle(), replaceProgramMacro(libraxis::text(textId)), MessageStyle::error(), textId});
    throw Stop{};
}

// NoError still stops the command, but without a message.
void ReleaseInstaller::fail(ErrorCodes code)
{
    if (code != NoError)
        messageBox(context_.ui, code, MessageStyle::error());
    throw Stop{};
}

// Returns true when the whole remaining chain was installed, or when a stopped run needed only its
// closing saves. Cancelling, a refused medium and any failure give false. A failure in the middle
// of the chain does not undo the releases recorded before it.
bool ReleaseInstaller::newReleaseCmd()
{
    counters_ = {};
    const bool windowed = interactive();
    bool installedAll = false;
    signatureWarning_.clear();
    try {
        // The medium is checked before anything is taken from it or changed.
        const SignatureCheck signatures = context_.signatureCheck();
        // Remembers which medium the verdict belongs to, so that a description found inside it is
        // not checked a second time.
        std::string checkedMedium;
        SignatureVerdict signature;
        const std::string drive = context_.paths.getCDRomDrive();
        if (signatures.enabled() && !drive.empty()) {
            checkedMedium = nativePath(drive);
            signature = checkMedium(signatures, checkedMedium);
        }
        // Must come before readFiles, which stops the command when the identity file is missing.
        provideIdentityFile();
        const std::optional<std::string> description = releaseDescriptionPath();
        if (description) {
            std::string native = platform::absolutePath(nativePath(*description));
            native = platform::resolveCaseInsensitive(native);
            std::string releaseDirectory, fileName;
            SplitPathName(native, releaseDirectory, fileName, 1);
            // Reached with an empty checkedMedium when no drive is set. For a description at
            // /mnt/x/new/release.chg the two parentPath calls give /mnt/x, and the new verdict and
            // warning replace those of the first check.
            if (signatures.enabled() && (checkedMedium.empty() || !platform::isPathWithin(native, checkedMedium))) {
                // A release description elsewhere (entered in maintenance mode)
                // lies in "<medium>/new/": that medium is checked instead.
                checkedMedium = platform::parentPath(platform::parentPath(native));
                signature = checkMedium(signatures, checkedMedium);
            }
            // The label is waited for only on a CD-ROM. If the user cancels the wait, the command
            // ends with false and no further message.
            if ((!isCdRomFile(native) || waitForLabel(native))) {
                if (!exists(native))
                    fail(TextId::ReleaseDescriptionFileNotFound);
                applyInstallationData(native);
                // The chain and the record pointers below point into this object, so it has to
                // outlive them and its records must not be changed while they are in use.
                ReleaseFile medium;
                readFiles(medium, native);
                // Read after readFiles, which loads the identity data this status comes from.
                const bool previousOK = isOkStatus(context_.vid.getCurrentStatus());
                if (!medium.records().empty()) {
                    const ReleaseFile::ReleaseInfoRecord& first = medium.records().front();
                    std::vector<const ReleaseFile::ReleaseInfoRecord*> chain = chainOf(medium);
                    // The medium has at least one record here, so an empty chain can only mean a
                    // cycle.
                    if (chain.empty())
                        fail(replace(libraxis::text(TextId::ReleasePrerequisiteCycle), "%s", native));
                    // A stopped run of this medium carried on: the releases it
                    // installed are not installed again, nor held against it.
                    const std::size_t done = installedBefore(chain, medium);
                    // Filled before the erase below, which removes these entries. With a chain A,
                    // B, C and done = 2, ownReleases becomes A, B and the chain keeps C.
                    std::vector<std::string> ownReleases;
                    for (std::size_t i = 0; i < done; ++i)
                        ownReleases.push_back(chain[i]->releaseID);
                    chain.erase(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(done));
                    if (done > 0 && chain.empty()) {
                        // It was stopped after its last release was recorded:
                        // only the saves of its end are left to make.
                        context_.setProcessing(InstallationProcessing::release);
                        InstallationInProgress inProgress(context_.installationRecordPath(),
                                                          {InstallationRecord::Kind::Release, native, true, {}});
                        finish(windowed, {});
                        inProgress.ended();
                        context_.interruptedInstallation.reset();
                        // Leaves the nested blocks at once; the handler below makes the result
                        // true although installChain was not called.
                        throw Finished{};
                    }
                    // Looks only at the first release still to be installed. The emptiness test
                    // has to stay in front, since front() on an empty vector is undefined.
                    if (chain.empty() || context_.vid.findReleaseID(chain.front()->releaseID))
                        fail(TextId::ReleaseAlreadyInstalled);
                    checkVersions(VersionFields::of(versionLine_), ownReleases);

                    // Chooses between the two change files a release names: the upgrade file if
                    // the prerequisite of the medium's first release is installed, otherwise the
                    // full one. The choice holds for the whole chain. It is made from the first
                    // record of the medium, not of the shortened chain, so a resumed run decides
                    // by the same record.
                    bool upgrade = false;
                    // Used only for the "current" side of the confirmation. Taken after
                    // installedBefore, which may have added records to installed_.
                    const ReleaseFile::ReleaseInfoRecord* current = installed_.findReleaseId(context_.vid.getCurrentReleaseID());
                    if (!first.prerequisiteID.empty()) {
                        if (context_.vid.findReleaseID(first.prerequisiteID)) {
                            upgrade = true;
                            current = medium.findReleaseId(first.prerequisiteID);
                        } else if (context_.vid.findReleaseType(first.releaseID)) {
                            // Changes only what the confirmation shows as current; upgrade stays
                            // false, so the full change file is still used.
                            current = medium.findReleaseId(first.prerequisiteID);
                        }
                    }

                    // Stays true without a window: such a run installs without asking.
                    bool confirmed = true;
                    if (windowed) {
                        ReleaseConfirmationRequest request;
                        if (current) {
                            request.currentName = current->name;
                            request.currentDate = current->releaseDate;
                        }
                        request.newName = first.name;
                        request.newDate = first.releaseDate;
                        const std::string installedID = context_.vid.getCurrentReleaseID();
                        if (!installedID.empty()) {
                            const ReleaseFile::ReleaseInfoRecord* installed = installed_.findReleaseId(installedID);
                            request.installed = {installedID, installed ? installed->name : std::string(),
                                                 installed ? installed->releaseDate : std::string()};
                        }
                        for (const ReleaseFile::ReleaseInfoRecord* record : chain)
                            request.chain.push_back({record->releaseID, record->name, record->releaseDate});
                        request.status = context_.vid.getCurrentStatus();
                        request.previousOK = previousOK;
                        const std::string notes = nativePath(context_.paths.getCDRomDrive() + "\\" + libraxis::text(TextId::ReadmeFileName));
                        if (exists(notes))
                            request.releaseNotesPath = notes;
                        request.signature = signature.signer;
                        // No value means the user declined, and nothing is installed. A value is
                        // the status to set on the identity data before the change files run,
                        // which receive that same object.
                        const std::optional<std::string> status = context_.ui.confirmRelease(request);
                        confirmed = status.has_value();
                        if (status)
                            context_.vid.setStatus(*status);
                    }
                    if (confirmed) {
                        context_.setProcessing(InstallationProcessing::release);
                        // One record for the whole medium: a run stopped between
                        // two of its releases is carried on as well as one
                        // stopped inside a release.
                        InstallationInProgress inProgress(context_.installationRecordPath(),
                                                          {InstallationRecord::Kind::Release, native, true, {}});
                        std::vector<std::string> logPaths;
                        // Cleared here because installOne only ever adds to it; a value left from
                        // an earlier command would keep the record of this one open.
                        stoppedBySaves_ = false;
                        installedAll = installChain(chain, medium, releaseDirectory, upgrade, logPaths);
                        context_.interruptedInstallation.reset(); // carried on, or stopped again and recorded anew
                        // Runs after a failed chain too, so settings and shelves are saved and the
                        // summary covers the part that was done.
                        finish(windowed, logPaths);
                        // Ended only once the saves of the end are made: a run
                        // stopped before them is carried on to them.
                        if (!stoppedBySaves_)
                            inProgress.ended();
                    }
                }
            }
        }
    } catch (const Stop&) {
        // Whoever threw has dealt with the message, so nothing is shown here.
        installedAll = false;
    } catch (const Finished&) {
        installedAll = true;
    }
    // Covers the stopped and cancelled runs as well, which never reach finish. With a window,
    // finish sets the flag itself, so a cancelled command leaves the program open.
    if (!windowed)
        quitRequested_ = true;
    return installedAll;
}

// Passes the user interface on to the check and ends the command if the verdict is not to proceed.
// The warning is kept in a member because installOne writes it to the log of each release much
// later.
SignatureVerdict ReleaseInstaller::checkMedium(const SignatureCheck& signatures, const std::string& medium)
{
    SignatureVerdict verdict = signatures.check(medium, SignatureCheck::mediumName(medium), context_.ui);
    if (!verdict.proceed)
        throw Stop{};
    signatureWarning_ = verdict.warning;
    return verdict;
}

// Does nothing when the identity file exists. Otherwise the books of the existing bookshelf decide
// which initial file is copied from the medium; without a bookshelf there is nothing to decide by
// and the command stops.
void ReleaseInstaller::provideIdentityFile()
{
    const std::string vidFile = context_.identityFilePath();
    if (exists(vidFile))
        return;
    int shown = 0;
    std::string message;
    BookshelfRecord* shelf = processor_.findAndLoadBookshelf(std::string(PROGRAMNAME()), shown, message);
    if (!shelf)
        fail(TextId::InstallationIdentityMissing);
    if (shelf->findBook("LXSVCE.PDF"))
        fail(std::string(maintenanceText));
    // PASSWORD.DOC on the shelf selects DOZ0011.VID, its absence DOZ0011o.VID.
    const std::string initial = shelf->findBook("PASSWORD.DOC") ? "\\new\\DOZ0011.VID" : "\\new\\DOZ0011o.VID";
    if (copyFile(nativePath(context_.paths.getCDRomDrive() + initial), vidFile, 0) != 0)
        fail(TextId::InitialIdentityFileNotCopied);
}

// Returns the stored form of the path, which the caller still has to convert to a native one. Only
// maintenance mode lets the user change it; no value means the question was cancelled, which ends
// the command without an error.
std::optional<std::string> ReleaseInstaller::releaseDescriptionPath()
{
    std::string path = context_.paths.getCDRomDrive() + "\\new\\release.chg";
    if (context_.mode() == Mode::maint) {
        const std::optional<std::string> entered = context_.ui.askLine({libraxis::text(TextId::ReleaseDescriptionFileTitle), "", path, TextId::ReleaseDescriptionFileTitle});
        if (!entered)
            return std::nullopt;
        path = *entered;
    }
    return path;
}

// Asks again after each Ok until a volume name can be read. Any other answer gives false, so the
// loop ends only by a readable label or by the user.
bool ReleaseInstaller::waitForLabel(const std::string& native)
{
    for (;;) {
        if (!GetVolumeName(native).empty())
            return true;
        const std::string text = replace(libraxis::text(TextId::NoCdInDrive), "%s", upper(context_.paths.getCDRomDrive()));
        const MessageStyle style{MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel};
        if (context_.ui.showMessage({messageBoxTitle(), text, style, TextId::NoCdInDrive}) != MessageResult::Ok)
            return false;
    }
}

// Takes the version, mode and password from the medium's install.dat. A medium without that file
// is accepted: the version line becomes empty and the settings stay as they are.
void ReleaseInstaller::applyInstallationData(const std::string& nativeDescription)
{
    std::string directory, fileName;
    SplitPathName(nativeDescription, directory, fileName, 1);
    std::string found;
    InstallationData data;
    // The search starts at the root of the medium, or in the description's own directory when no
    // root other than "/" is known.
    if (RecursiveFindFile("install.dat", driveRootOf(nativeDescription, directory), found))
        data = readInstallationData(found);
    // Assigned before the early return, so a version line from an earlier command is not compared
    // for this medium.
    versionLine_ = data.versionLine;
    if (!data.found)
        return;
    const Mode mode = MapStringToMode(data.modeWord);
    // The old values are kept to tell below whether anything changed; unchanged settings are not
    // reported to the processor.
    const int modeSetBefore = context_.settingsModeSet;
    const Mode modeBefore = context_.settingsMode;
    // A mode already set is never lowered: the later of the two in the order of the Mode
    // enumeration wins, so reordering its values would change the result here.
    if (context_.settingsModeSet)
        context_.settingsMode = std::max(context_.settingsMode, mode);
    else {
        context_.settingsModeSet = 1;
        context_.settingsMode = mode;
    }
    // The install password the installation data asks for: given on the
    // command line in the modes without a window, asked for in the others.
    if (!data.scrambledPassword.empty()) {
        // The installation data holds the password in scrambled form, so without a window the one
        // from the command line is put through Encrypt and the two results are compared.
        const bool accepted = interactive() ? context_.logIn(data.scrambledPassword)
                                            : Encrypt(context_.installPassword()) == data.scrambledPassword;
        if (!accepted)
            fail(replaceVendorMacro(replace(libraxis::text(TextId::InternalError), "%d", "the install password is wrong")));
    }
    // Saved with the library's first save, not only at the end: a run
    // stopped before its end must not lose the mode the medium sets.
    if (context_.settingsModeSet != modeSetBefore || context_.settingsMode != modeBefore)
        processor_.settingsChanged();
}

// Loads the three files the rest of the command works on: the medium's description, the identity
// file and the installed description. The last two go into members, so each command starts from
// what is on disk.
void ReleaseInstaller::readFiles(ReleaseFile& medium, const std::string& nativeDescription)
{
    // Tells a missing file from an unreadable one, so each gets its own message; both end the
    // command.
    const auto readOne = [this](const std::string& path, auto&& read) {
        if (!exists(path))
            fail(replace(libraxis::text(TextId::FileNotFoundError), "%s", path));
        if (const ErrorCodes result = read(path); result != NoError)
            fail(result);
    };
    readOne(nativeDescription, [&](const std::string& path) { return medium.read(path); });
    readOne(context_.identityFilePath(), [&](const std::string& path) { return context_.vid.read(path); });
    readOne(getReleaseFileName(), [&](const std::string& path) { return installed_.read(path); });
}

// Needs the identity data and the version line in place, so it is called after
// applyInstallationData and readFiles. ownReleases carries the releases a stopped run of this
// medium already installed.
void ReleaseInstaller::checkVersions(const VersionFields& version, const std::vector<std::string>& ownReleases)
{
    // The same checks in every mode: the window installs what an unattended
    // run installs. (A medium of a newer program version is not refused here:
    // this program is the one that installs it, with or without a window.)
    if (sameOrNewerInstalled(context_.vid, version, ownReleases))
        fail(replace(libraxis::text(TextId::InstalledLibraryNotOlder), "%s", versionLine_));
}

// Returns how many releases at the front of the chain are done. For a chain A, B, C with B as the
// current release the result is 2; if the current release is not in the chain it is 0. It may also
// bring the installed release description up to date.
std::size_t ReleaseInstaller::installedBefore(const std::vector<const ReleaseFile::ReleaseInfoRecord*>& chain,
                                             const ReleaseFile& medium)
{
    const bool carryingOn =
        context_.interruptedInstallation && context_.interruptedInstallation->kind == InstallationRecord::Kind::Release;
    // Without an interrupted release installation the chain is left whole, so a release that is
    // already installed is refused by newReleaseCmd instead of being skipped.
    if (!carryingOn)
        return 0;
    // The identity file keeps the current release (each one installed
    // replaces the one before): the chain is done up to it.
    const std::string current = context_.vid.getCurrentReleaseID();
    std::size_t done = 0;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (iequals(chain[i]->releaseID, current))
            done = i + 1;
    // The stopped run may have recorded a release in the identity file and
    // not yet in the installed release description.
    bool added = false;
    // Looks at all the releases counted as done and adds those the description lacks. The file is
    // written once afterwards, and only if something was added.
    for (std::size_t i = 0; i < done; ++i)
        if (!installed_.findReleaseId(chain[i]->releaseID)) {
            installed_.addRelease(chain[i], medium);
            added = true;
        }
    if (added)
        if (const ErrorCodes written = installed_.write(getReleaseFileName()); written != NoError)
            fail(written);
    return done;
}

// Follows prerequisites, not the order of the file after the first record. With A first, B
// requiring A and C requiring B, the result is A, B, C. If A in turn requires C, the search after
// C finds A again and the result is empty. A medium without records also gives an empty chain,
// which the caller rules out beforehand.
std::vector<const ReleaseFile::ReleaseInfoRecord*> ReleaseInstaller::chainOf(const ReleaseFile& medium)
{
    // Each release is followed by the one whose prerequisite it is; a release
    // met a second time closes a cycle, which would never end.
    std::vector<const ReleaseFile::ReleaseInfoRecord*> chain;
    for (const ReleaseFile::ReleaseInfoRecord* record = medium.records().empty() ? nullptr : &medium.records().front();
         record;
         record = medium.findPreReqId(record->releaseID)) {
        // Compared without regard to case, as installedBefore does, so an ID spelled in another
        // case still closes the cycle.
        const bool seen = std::any_of(chain.begin(), chain.end(), [&](const ReleaseFile::ReleaseInfoRecord* earlier) {
            return iequals(earlier->releaseID, record->releaseID);
        });
        if (seen)
            return {};
        chain.push_back(record);
    }
    return chain;
}

// Stops at the first release that fails, because the next one has it as prerequisite. The log of
// the failed release is still collected for the summary. An empty chain counts as not installed.
bool ReleaseInstaller::installChain(const std::vector<const ReleaseFile::ReleaseInfoRecord*>& chain,
                                    ReleaseFile& medium, const std::string& releaseDirectory, bool upgrade,
                                    std::vector<std::string>& logPaths)
{
    for (const ReleaseFile::ReleaseInfoRecord* record : chain) {
        std::string logPath;
        const bool installed = installOne(*record, medium, releaseDirectory, upgrade, logPath);
        if (!logPath.empty())
            logPaths.push_back(logPath);
        if (!installed)
            return false;
    }
    return !chain.empty();
}

bool ReleaseInstaller::installOne(const ReleaseFile::ReleaseInfoRecord& record, const ReleaseFile& medium,
                                  const std::string& releaseDirectory, bool upgrade, std::string& logPath)
{
    // The file name is joined to releaseDirectory without a separator, so that directory must end
    // with one.
    const std::string changeName = upgrade ? record.upgradeChangeFile : record.fullChangeFile;
    const std::string changeFile = platform::resolveCaseInsensitive(releaseDirectory + changeName + ".LIF");
    if (isCdRomFile(changeFile)) {
        // Releases of one medium may name different volumes, so the label is compared before each
        // change file is opened. If the user does not answer Ok the loop is left, and the check
        // for the file below decides whether the installation can go on.
        while (!iequals(GetVolumeName(changeFile), record.volumeLabel)) {
            std::string text = replace(libraxis::text(TextId::InsertCd), "%s1", record.volumeLabel);
            text = replace(text, "%s2", context_.paths.getCDRomDrive());
            const MessageStyle style{MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel};
            if (context_.ui.showMessage({messageBoxTitle(), text, style, TextId::InsertCd}) != MessageResult::Ok)
                break;
        }
    }

    bool installed = false;
    if (!exists(changeFile)) {
        context_.ui.showMessage({messageBoxTitle(), replace(libraxis::text(TextId::ChangeInformationFileNotFound), "%s", upper(changeFile)),
                               MessageStyle::error(), TextId::ChangeInformationFileNotFound});
    } else {
        ChangeInfoMgr changes;
        if (const ErrorCodes result = changes.read(changeFile); result != NoError) {
            const std::string text =
                replace(libraxis::text(TextId::ChangeInformationFileNotRead), "%s", upper(changeFile)) + " Reason: " + ErrorAsString(result);
            context_.ui.showMessage({messageBoxTitle(), text, MessageStyle::error(), TextId::ChangeInformationFileNotRead});
        } else {
            const std::string dataPath = context_.paths.getDataPath();
            // Set only once the change file has been read. installChain takes an empty path to
            // mean that there is no log to list.
            logPath = nativePath(updateLogFileName(dataPath, changes.releaseID));
            std::ostringstream log;
            ChangeFileRun run(processor_);
            // Only an outcome of 1 counts as installed; any other value leads to the copy of the
            // change file at the end.
            const int outcome = run.processPackage(changes, changeFile, context_.vid, counters_, log, 1);
            // Gathered over the whole chain: if the saves stopped one release, newReleaseCmd
            // leaves the installation record open so that the run can be carried on.
            stoppedBySaves_ = stoppedBySaves_ || run.stoppedBySaves();
            if (!signatureWarning_.empty())
                log << SignatureCheck::logLine(signatureWarning_);
            // Saved whole at the end, by the rule of every save (a link is followed, a
            // device written through), so a failed save leaves the previous log.
            platform::fileSystem().writeFileAtomically(logPath, log.str());
            context_.updateLogPath = logPath;
            installed = outcome == 1;
            // The commands may have changed the installed release description
            // (Other SetSiteID): the release is added to what the file holds now.
            ReleaseFile current;
            // Tried on a local object first, so a file that cannot be read leaves the records
            // already held in installed_ alone.
            if (current.read(getReleaseFileName()) == NoError)
                installed_.read(getReleaseFileName());
        }
    }

    if (installed) {
        // The identity file is saved before the release description. A run stopped between the two
        // has the release in the first and not in the second, which is the state installedBefore
        // completes.
        context_.vid.addDistribution(record.releaseID, record.prerequisiteID, today(),
                                 "$+" + VersionFields::of(record.releaseID).c + ".", record.cdLocation, "", record.siteID, "OK");
        if (const ErrorCodes saved = context_.vid.save(); saved != NoError)
            fail(saved);
        installed_.addRelease(&record, medium);
        if (const ErrorCodes written = installed_.write(getReleaseFileName()); written != NoError)
            fail(written);
        return true;
    }
    // The change file that failed is kept in the data directory for the administrator.
    const std::string copy = nativePath(context_.paths.getDataPath() + changeName + ".LIF");
    // Reached for every release not installed, including one whose change file was missing or
    // unreadable. Processing is set back to user before fail, since the exception skips finish,
    // which would otherwise do it.
    if (copyFile(changeFile, copy) != 0) {
        context_.setProcessing(InstallationProcessing::user);
        std::string text = replace(libraxis::text(TextId::ChangeInformationFileNotCopied), "%s1", changeFile);
        fail(replace(text, "%s2", copy));
    }
    return false;
}

// Makes the closing saves. A failed save is shown but does not prevent the next step. Without a
// window there is no summary and no closing message, and newReleaseCmd sets the quit flag.
void ReleaseInstaller::finish(bool windowed, const std::vector<std::string>& logPaths)
{
    if (const ErrorCodes saved = context_.saveSettingsFile(); saved != NoError)
        messageBox(context_.ui, saved, MessageStyle::warning());
    if (const ErrorCodes saved = context_.library.saveAllShelves(); saved != NoError)
        messageBox(context_.ui, saved, MessageStyle::error());
    if (!windowed) {
        context_.setProcessing(InstallationProcessing::user);
        return;
    }
    context_.ui.showProcessingSummary({context_.vid.getCurrentStatus(), counters_.commandCount, counters_.skippedCount,
                                     counters_.rejectedCount, counters_.failedCount, logPaths});
    // Set before the last message is shown, so processing is back to user while the user reads it.
    context_.setProcessing(InstallationProcessing::user);
    context_.ui.showMessage(
        {messageBoxTitle(), replaceProgramMacro(libraxis::text(TextId::InstallationFinishedRestart)), MessageStyle::warning(), TextId::InstallationFinishedRestart});
    quitRequested_ = true;
}

void ReleaseInstaller::viewDocument(const std::string& path)
{
    if (!exists(path)) {
        context_.ui.showMessage(
            {messageBoxTitle(), replace(libraxis::text(TextId::FileNotFound), "%s", path), MessageStyle::warning(), TextId::FileNotFound});
        return;
    }
    // A result of -1 is reported as no viewer being available for the document.
    if (context_.viewers.ViewFile(path, path, 0, 1, nullptr) == -1)
        context_.ui.showMessage(
            {messageBoxTitle(), replace(libraxis::text(TextId::NoViewer), "%s", path), MessageStyle::warning(), TextId::NoViewer});
}

void ReleaseInstaller::viewReleaseNotes()
{
    // Without a medium the notes cannot be there: the user is told to insert
    // or mount it rather than that one file of it is missing.
    const std::string drive = context_.paths.getCDRomDrive();
    // An unset drive gives an empty directory, which the test below turns into the message about
    // the missing medium.
    const std::string mediumDirectory = drive.empty() ? std::string() : nativePath(drive);
    std::vector<std::string> mediumNames;
    // An existing but empty directory counts as no medium, as a mount point with nothing mounted
    // looks like that. A directory that cannot be listed is not treated as empty; viewDocument
    // then reports the missing file.
    if (mediumDirectory.empty() || !platform::fileSystem().status(mediumDirectory).isDirectory()
        || (platform::fileSystem().listDirectory(mediumDirectory, mediumNames) == 0 && mediumNames.empty())) {
        context_.ui.showMessage({messageBoxTitle(),
                               replaceProgramMacro(replace(libraxis::text(TextId::NoReleaseMedium), "%s", drive.empty() ? "no CD drive is set" : drive)),
                               MessageStyle::warning(), TextId::NoReleaseMedium});
        return;
    }
    viewDocument(nativePath(upper(drive) + "\\NEW\\RELEASE.PDF"));
}

// Shows the log of the release processed last, as installOne overwrites the path each time. Does
// nothing while no log path is set.
void ReleaseInstaller::viewUpdateLog()
{
    if (!context_.updateLogPath.empty())
        viewDocument(context_.updateLogPath);
}

// Reads the identity file into a local object, so the query does not replace the identity data a
// command has loaded. Errors come back as text in place of the release ID.
std::string ReleaseInstaller::getVersionInfo()
{
    const std::string vidFile = context_.identityFilePath();
    if (!exists(vidFile))
        return libraxis::text(TextId::NoReleaseInstalled);
    VidFile vid;
    if (const ErrorCodes result = vid.read(vidFile); result != NoError) {
        std::string text = ErrorAsString(result);
        // For this one code the error text has its "%s" filled with the file path; other texts are
        // returned as they are.
        return result == 10003 ? replace(text, "%s", vidFile) : text;
    }
    return vid.getCurrentReleaseID();
}

// Needs both files: the identity file gives the ID of the current release, the release description
// its name. Failures are returned as text in place of the name, so callers cannot tell the two
// apart by type.
std::string ReleaseInstaller::getReleaseInfo()
{
    const std::string vidFile = context_.identityFilePath();
    if (!exists(vidFile))
        return replace(libraxis::text(TextId::FileNotFoundError), "%s", vidFile);
    VidFile vid;
    if (vid.read(vidFile) != NoError)
        return libraxis::text(TextId::UnknownRelease);
    const std::string releaseFile = getReleaseFileName();
    if (!exists(releaseFile))
        return replace(libraxis::text(TextId::FileNotFoundError), "%s", releaseFile);
    ReleaseFile installed;
    if (const ErrorCodes result = installed.read(releaseFile); result != NoError)
        return ErrorAsString(result);
    const ReleaseFile::ReleaseInfoRecord* record = installed.findReleaseId(vid.getCurrentReleaseID());
    return record ? record->name : libraxis::text(TextId::UnknownRelease);
}

// One row per distribution in the identity file, in its order. If a file is missing or unreadable,
// a message is shown and the result is empty.
std::vector<InstalledReleaseRow> ReleaseInstaller::installedReleases()
{
    std::vector<InstalledReleaseRow> rows;
    if (!exists(context_.identityFilePath())) {
        context_.ui.showMessage({messageBoxTitle(),
                               replaceProgramMacro(replace(libraxis::text(TextId::NoReleaseInstalledYet), "%s", context_.identityFilePath())),
                               MessageStyle::information(), TextId::NoReleaseInstalledYet});
        return rows;
    }
    VidFile vid;
    if (vid.read(context_.identityFilePath()) != NoError) {
        messageBox(context_.ui, VidReadError, MessageStyle::warning());
        return rows;
    }
    ReleaseFile installed;
    if (installed.read(getReleaseFileName()) != NoError) {
        messageBox(context_.ui, ReleaseReadError, MessageStyle::warning());
        return rows;
    }
    for (const DistributionID& entry : vid.distributions()) {
        // A release the description does not list still gets its row, with the name "Unknown", so
        // no installed release drops out of the view.
        const ReleaseFile::ReleaseInfoRecord* record = installed.findReleaseId(entry.releaseID);
        rows.push_back({entry.releaseID, record ? record->name : std::string("Unknown"), entry.installDate});
    }
    return rows;
}

} // namespace libraxis
