/*
 * Installs update packages: archives in the package directory whose change files are unpacked into
 * the work directory and run against the installed library. One command takes its packages from a
 * list file, the other from the user's choice, and both begin with commonChecks, which loads the
 * release description, the identity data and the two directories that later steps rely on. Change
 * files are then unpacked, their headers tested, the packages applied one at a time, and
 * everything saved at the end. Signature verdicts are kept by path for the length of a command, so
 * later steps reuse them. Starting the external update program stands apart from all this.
 */
#include "installation/PackageInstaller.h"

#include "installation/InstallationSupport.h"
#include "installation/SignatureCheck.h"
#include "changes/ChangeInfoMgr.h"
#include "changes/CommandProcessor.h"
#include "text/CaseInsensitive.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "text/LineReader.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "common/Wildcard.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Process.h"
#include "release/LcpFile.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

namespace libraxis {

namespace {

const char* const notApplicableText = "Package is not applicable";

bool isDirectory(const std::string& path)
{
    return !path.empty() && platform::fileSystem().status(path).isDirectory();
}

// A numbered text with its placeholders replaced, in order, and the program macro.
void say(UserInterface& ui, TextId id, MessageStyle style,
         std::initializer_list<std::pair<const char*, std::string>> values)
{
    // The replacements run one after another on the same text, so a token inside a value already
    // put in would be found by a later replacement.
    std::string text = libraxis::text(id);
    for (const auto& [token, value] : values)
        text = replace(text, token, value);
    ui.showMessage({messageBoxTitle(), replaceProgramMacro(text), style, id});
}

// The names of the directory's files matching the pattern (without regard to
// case), in the order the file system lists them.
std::vector<std::string> filesMatching(const std::string& directory, const std::string& pattern)
{
    std::vector<std::string> names;
    std::vector<std::string> found;
    platform::fileSystem().listDirectory(directory, found);
    // The listing gives bare names, while the status call and its regular-file test need the path;
    // an empty directory adds no slash, which would point at the root.
    const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + '/';
    for (const std::string& name : found) {
        if (platform::fileSystem().status(prefix + name).isRegularFile() && wildcardMatch(name, pattern))
            names.push_back(name);
    }
    return names;
}

// The member name of an archive's change file: the archive's name without
// its last three characters, then the extension.
std::string changeMemberOf(const std::string& archiveName, const char* extension)
{
    // The dot stays in the stem, so the extension is given without one: "ABC.LCP" and "LIF" make
    // "ABC.LIF". A name under three characters leaves the extension alone.
    const std::string stem = archiveName.size() >= 3 ? archiveName.substr(0, archiveName.size() - 3) : std::string();
    return stem + extension;
}

// A change file's package: its name without the dot and extension.
std::string packageBaseOf(const std::string& changeFileName)
{
    // Here the dot goes too: "ABC.LIF" gives "ABC", from which the archive name "ABC.LCP" is built
    // and under which the package is recorded.
    return changeFileName.size() >= 4 ? changeFileName.substr(0, changeFileName.size() - 4) : std::string();
}

} // namespace

// Takes the text before the first bar and the text between the first and second bars of every
// line, up to the first line without a bar. "A1|B2|rest" yields "A1" and "B2"; an empty line ends
// the list, since it has no bar.
std::vector<PackageListLine> parsePackageList(std::string_view text)
{
    std::vector<PackageListLine> lines;
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line)) {
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos)
            break; // a line without its separator ends the list, as a failed read does
        std::string_view archive = line.substr(bar + 1);
        // Without a second bar, find returns npos and substr keeps the whole rest of the line.
        archive = archive.substr(0, archive.find('|'));
        // Both fields are cut to 254 characters; a longer one is shortened without a message.
        lines.push_back({std::string(line.substr(0, std::min<std::size_t>(bar, 254))),
                         std::string(archive.substr(0, 254))});
    }
    return lines;
}

// An unreadable file and an empty one both give an empty list. packageUpdateCmd therefore reads
// its file itself, to be able to report one that is missing.
std::vector<PackageListLine> readPackageList(const std::string& nativePath)
{
    std::string text;
    if (platform::readWholeFile(nativePath, text, fileSizeLimit::packageList) != 0)
        return {};
    return parsePackageList(text);
}

PackageInstaller::PackageInstaller(InstallationContext context, CommandProcessor& processor)
    : context_(std::move(context)), processor_(processor)
{
}

bool PackageInstaller::interactive() const
{
    return IsInteractiveMode(context_.mode());
}

// Loads what both package commands need and shows the message for whatever fails, so a caller just
// returns on false. `previousOK` is set only once the identity file has been read; before that it
// keeps the caller's value.
bool PackageInstaller::commonChecks(bool& previousOK)
{
    UserInterface& ui = context_.ui;
    const std::string releaseFile = context_.paths.nativePath(context_.paths.getDataPath() + "release.chg");
    if (!exists(releaseFile)) {
        messageBox(ui, replace(libraxis::text(TextId::FileNotFoundError), "%s", releaseFile), MessageStyle::warning());
        return false;
    }
    if (const ErrorCodes result = installed_.read(releaseFile); result != NoError) {
        messageBox(ui, result, MessageStyle::warning());
        return false;
    }
    // A file can be read without error and still hold no records, and then there would be nothing
    // to check a package against.
    if (installed_.records().empty()) {
        messageBox(ui, TextId::ReleaseDescriptionFileNotRead, MessageStyle::error());
        return false;
    }
    const std::string vidFile = context_.identityFilePath();
    if (!exists(vidFile)) {
        ui.showMessage({messageBoxTitle(), replaceProgramMacro(libraxis::text(TextId::InstallationIdentityMissing)), MessageStyle::error(), TextId::InstallationIdentityMissing});
        return false;
    }
    if (const ErrorCodes result = context_.vid.read(vidFile); result != NoError) {
        messageBox(ui, result, MessageStyle::warning());
        return false;
    }
    previousOK = isOkStatus(context_.vid.getCurrentStatus());
    // isApplicable walks the prerequisites through this description, so the current release has to
    // be described in it.
    if (!installed_.findReleaseId(context_.vid.getCurrentReleaseID())) {
        messageBox(ui, TextId::CurrentReleaseNotDescribed, MessageStyle::error());
        return false;
    }
    // These are the directories from the settings; the answer to askPackageLocations may replace
    // them later in the command. Code below joins file names to them directly and counts on the
    // trailing slash.
    packageDirectory_ = withTrailingSlash(context_.paths.nativePath(context_.paths.getDownloadPath()));
    workDirectory_ = withTrailingSlash(context_.paths.nativePath(context_.paths.getDataPath()));
    return true;
}

bool PackageInstaller::onTheMedium(const std::string& directory) const
{
    if (isCdRomFile(directory))
        return true;
    // The prefix test has a slash on both sides, so a medium at "/mnt/cd" doesn't claim
    // "/mnt/cd2/". An empty drive must be ruled out first: withTrailingSlash would turn it into
    // "/", which begins every absolute path.
    const std::string drive = context_.paths.getCDRomDrive();
    const std::string medium = drive.empty() ? std::string() : context_.paths.nativePath(drive);
    return !medium.empty() && withTrailingSlash(directory).rfind(withTrailingSlash(medium), 0) == 0;
}

// Shows the message itself when the directory is missing, so callers have nothing to add.
bool PackageInstaller::packageDirectoryPresent()
{
    if (isDirectory(packageDirectory_))
        return true;
    // Packages delivered on a medium need it mounted; others need the directory.
    say(context_.ui, onTheMedium(packageDirectory_) ? TextId::PackageMediumMissing : TextId::PackageDirectoryMissing,
        MessageStyle::warning(), {{"%s", packageDirectory_}});
    return false;
}

// A package with no minimum level suits any installation. Otherwise the level must be among the
// installed releases or be an earlier step that one of them was built on: with R3 installed, R3
// requiring R2 and R2 requiring R1, a package that needs R1 is accepted.
bool PackageInstaller::isApplicable(const std::string& minVIDLevel) const
{
    if (minVIDLevel.empty() || context_.vid.findReleaseID(minVIDLevel))
        return true;
    for (const DistributionID& entry : context_.vid.distributions()) {
        // Walk from the installed release through its prerequisites; a
        // description that loops is walked once.
        std::set<const ReleaseFile::ReleaseInfoRecord*> seen;
        // The walk ends at a release without a prerequisite, at one the description doesn't hold,
        // or when insert finds the record already seen, as in R2 to R3 to R2.
        for (const ReleaseFile::ReleaseInfoRecord* record = installed_.findReleaseId(entry.releaseID);
             record && !record->prerequisiteID.empty() && seen.insert(record).second;
             record = installed_.findReleaseId(record->prerequisiteID)) {
            if (iequals(record->prerequisiteID, minVIDLevel))
                return true;
        }
    }
    return false;
}

// Checks a file at most once per command and answers from the stored verdict afterwards. The path
// is the key, so callers must pass the same resolved form each time. With checking switched off
// nothing is stored, and signatureWarning then returns an empty string.
bool PackageInstaller::signatureAccepted(const std::string& nativePath, bool isArchive)
{
    const SignatureCheck signatures = context_.signatureCheck();
    if (!signatures.enabled())
        return true;
    const auto known = signatureVerdicts_.find(nativePath);
    if (known != signatureVerdicts_.end())
        return known->second.proceed;
    const std::string what =
        isArchive ? SignatureCheck::archiveName(nativePath) : SignatureCheck::changeFileName(nativePath);
    // A refusal is stored like an acceptance, so an archive refused on unpacking is refused again
    // by applyPackage without a second check.
    return signatureVerdicts_.emplace(nativePath, signatures.check(nativePath, what, context_.ui)).first->second.proceed;
}

std::string PackageInstaller::signatureWarning(const std::string& nativePath) const
{
    const auto known = signatureVerdicts_.find(nativePath);
    return known == signatureVerdicts_.end() ? std::string() : known->second.warning;
}

std::string PackageInstaller::signerOfPackage(const SignatureCheck& signatures, const std::string& changeFileName) const
{
    // The archive's verdict when it was checked on unpacking; a change file
    // without an archive is signed on its own.
    const std::string archive =
        platform::resolveCaseInsensitive(packageDirectory_ + packageBaseOf(changeFileName) + ".LCP");
    const auto known = signatureVerdicts_.find(archive);
    if (known != signatureVerdicts_.end())
        return known->second.signer;
    // With no stored verdict the signer is looked up directly: from the archive if there is one,
    // else from the change file in the work directory.
    return signatures.signerOf(exists(archive) ? archive : workDirectory_ + changeFileName);
}

// Puts only the change file into the work directory; the other members wait for applyPackage.
// Failures are reported here and the command goes on with the next archive. `unpacked` may be
// null, and gets the member's name only after a successful extraction.
void PackageInstaller::unpackChangeFile(const std::string& archive, const std::string& member,
                                        std::vector<std::string>* unpacked)
{
    // An archive is checked before anything of it is unpacked.
    if (!signatureAccepted(platform::resolveCaseInsensitive(packageDirectory_ + archive), true))
        return;
    LXSCompressedFile package;
    if (const ErrorCodes opened = package.Open((packageDirectory_ + archive).c_str(), 1); opened != NoError) {
        messageBox(context_.ui, opened, MessageStyle::warning());
        return;
    }
    const ErrorCodes extracted = package.ExtractFile(member.c_str(), workDirectory_.c_str(), 0);
    // A missing member has a message of its own, since it means the archive opened but holds no
    // change file of the expected name.
    if (extracted == LcpNotFoundError)
        messageBox(context_.ui, LcpChangeFileMissing, MessageStyle::warning());
    else if (extracted != NoError)
        messageBox(context_.ui, extracted, MessageStyle::warning());
    else if (unpacked)
        unpacked->push_back(member);
    package.Close();
}

// Reads the header without the change commands, so a package that doesn't suit this installation
// is turned away before applyPackage unpacks or runs anything of it.
bool PackageInstaller::readHeader(const std::string& changeFile, ChangeInfoMgr& header)
{
    if (const ErrorCodes result = header.readHeaderOnly(changeFile); result != NoError) {
        messageBox(context_.ui, result, MessageStyle::warning());
        return false;
    }
    if (!isApplicable(header.minVIDLevel)) {
        messageBox(context_.ui, std::string(notApplicableText), MessageStyle::error());
        return false;
    }
    return true;
}

// Returns true only when the run's outcome is 1 and the package has been entered in the identity
// data. `logPath` stays untouched until the change file has been read, so an empty one tells the
// caller that no run took place.
bool PackageInstaller::applyPackage(const std::string& changeFileName, const std::string& releaseID,
                                    std::string& logPath)
{
    UserInterface& ui = context_.ui;
    const std::string base = packageBaseOf(changeFileName);
    const std::string archive = platform::resolveCaseInsensitive(packageDirectory_ + base + ".LCP");
    const std::string changeFile = workDirectory_ + changeFileName;
    const bool checked = context_.signatureCheck().enabled();
    // Stays empty when neither an archive nor a separately signed change file was checked; the
    // lookup of a warning further down then finds none.
    std::string signatureSource; // what the signature check covered
    if (exists(archive)) {
        if (!signatureAccepted(archive, true))
            return false;
        signatureSource = archive;
        // The rest of the archive goes into the work directory without the change file, because
        // the copy already lying there is the one read below.
        LXSCompressedFile package;
        if (const ErrorCodes opened = package.Open(archive.c_str(), 1); opened != NoError) {
            messageBox(ui, opened, MessageStyle::warning());
        } else {
            package.ExtractAllFilesExcept(workDirectory_.c_str(), changeFileName.c_str());
            package.Close();
        }
    } else {
        messageBox(ui, TextId::PackageArchiveNotFound, MessageStyle::warning());
        // A change file without its archive needs a signature of its own.
        if (checked && exists(changeFile)) {
            if (!signatureAccepted(changeFile, false))
                return false;
            signatureSource = changeFile;
        }
    }

    // A missing archive was only a warning, as the change file may be enough by itself; without
    // the change file there is nothing to run.
    if (!exists(changeFile)) {
        ui.showMessage({messageBoxTitle(), replace(libraxis::text(TextId::ChangeInformationFileNotFound), "%s", upper(changeFile)), MessageStyle::error(),
                        TextId::ChangeInformationFileNotFound});
        return false;
    }
    ChangeInfoMgr changes;
    if (const ErrorCodes result = changes.read(changeFile); result != NoError) {
        ui.showMessage({messageBoxTitle(),
                        replace(libraxis::text(TextId::ChangeInformationFileNotRead), "%s", upper(changeFile)) + " Reason: " + ErrorAsString(result),
                        MessageStyle::error(), TextId::ChangeInformationFileNotRead});
        return false;
    }
    // The log is named after the release ID in the change file, so it can't be known before that
    // file is read.
    logPath = context_.paths.nativePath(updateLogFileName(context_.paths.getDataPath(), changes.releaseID));
    std::ostringstream log;
    // The record names the package list and has to exist before the first change command runs, so
    // that a run cut short can be recognised later.
    InstallationInProgress inProgress(
        context_.installationRecordPath(),
        {InstallationRecord::Kind::Packages, platform::toNativePath(context_.packageUpdateListFile), false, {}});
    ChangeFileRun run(processor_);
    const int outcome = run.processPackage(changes, changeFile, context_.vid, counters_, log, 0);
    // A run stopped because saving failed leaves the record in place, for a later installation to
    // carry on; any other outcome, even a failed one, closes it.
    if (!run.stoppedBySaves())
        inProgress.ended();
    context_.interruptedInstallation.reset(); // carried on, or stopped again and recorded anew
    if (const std::string warning = signatureWarning(signatureSource); !warning.empty())
        log << SignatureCheck::logLine(warning);
    // Saved whole at the end, by the rule of every save (a link is followed, a
    // device written through), so a failed save leaves the previous log.
    platform::fileSystem().writeFileAtomically(logPath, log.str());
    context_.updateLogPath = logPath;
    // The log is already written at this point, so a failed run can still be looked up, but the
    // package isn't recorded as installed.
    if (outcome != 1)
        return false;
    // This changes the identity data in memory; saveEverything writes it to the file at the end of
    // the command.
    context_.vid.addPackage(base, today(), releaseID);
    return true;
}

void PackageInstaller::saveEverything()
{
    // Both commands reach this after switching to package processing, so the normal type is
    // restored here, before anything is saved.
    context_.setProcessing(InstallationProcessing::user);
    // The identity file last, and only after the library: it must never
    // record a change whose bookshelf could not be saved.
    const ErrorCodes shelves = context_.library.saveAllShelves();
    if (shelves != NoError)
        messageBox(context_.ui, shelves, MessageStyle::error());
    if (const ErrorCodes saved = context_.saveSettingsFile(); saved != NoError)
        messageBox(context_.ui, saved, MessageStyle::warning());
    // The settings have been saved even if a bookshelf failed; only the identity file is held
    // back.
    if (shelves != NoError)
        return;
    if (const ErrorCodes saved = context_.vid.save(); saved != NoError)
        messageBox(context_.ui, saved, MessageStyle::error());
}

// Runs without asking for a choice of packages, and returns true only if every line of the list
// was applied. Missing archives and failed packages are reported and passed over, so the others
// are still installed.
bool PackageInstaller::packageUpdateCmd(const std::string& listFile)
{
    counters_ = {};
    signatureVerdicts_.clear();
    // Set before the first check, so a run without a window also asks to quit when it fails early.
    if (!interactive())
        quitRequested_ = true;
    bool previousOK = false;
    if (!commonChecks(previousOK))
        return false;
    // The locations are asked for only after an installation that didn't end well; otherwise the
    // settings' directories are used as they are.
    if (!previousOK) {
        const auto locations = context_.ui.askPackageLocations(
            {packageDirectory_, workDirectory_, context_.vid.getCurrentStatus()}, false);
        if (!locations)
            return false;
        context_.vid.setStatus(locations->status);
        packageDirectory_ = withTrailingSlash(locations->packageDirectory);
        workDirectory_ = withTrailingSlash(locations->workDirectory);
    }

    if (listFile.empty()) {
        say(context_.ui, TextId::NoListNamed, MessageStyle::warning(), {});
        return false;
    }
    std::string listText;
    if (platform::readWholeFile(listFile, listText, fileSizeLimit::packageList) != 0) {
        say(context_.ui, TextId::ListMissing, MessageStyle::warning(), {{"%s", listFile}});
        return false;
    }
    if (!packageDirectoryPresent())
        return false;
    const std::vector<PackageListLine> list = parsePackageList(listText);
    struct Pending {
        std::string member;
        std::string releaseID;
    };
    // All archives are unpacked before the first package is applied. Each entry keeps the change
    // file together with the release ID from its list line, which is later stored with the
    // package.
    std::vector<Pending> pending;
    for (const PackageListLine& line : list) {
        if (!exists(platform::resolveCaseInsensitive(packageDirectory_ + line.archive))) {
            say(context_.ui, TextId::ArchiveMissing, MessageStyle::warning(),
                {{"%s1", line.archive}, {"%s2", packageDirectory_}});
            continue;
        }
        // Holds one name on success and none on failure, so a change file left in the work
        // directory by an earlier run isn't taken for this archive's.
        std::vector<std::string> unpacked;
        unpackChangeFile(line.archive, changeMemberOf(line.archive, "lif"), &unpacked);
        for (const std::string& member : unpacked)
            pending.push_back({member, line.releaseID});
    }

    // From here to saveEverything there must be no early return, or the processing type would stay
    // switched.
    context_.setProcessing(InstallationProcessing::package);
    std::size_t applied = 0;
    for (const Pending& package : pending) {
        ChangeInfoMgr header;
        std::string logPath;
        if (readHeader(workDirectory_ + package.member, header) &&
            applyPackage(package.member, package.releaseID, logPath))
            ++applied;
    }
    saveEverything();
    // The count is compared with the lines of the list, not with the unpacked packages: three
    // lines with one archive missing give at most 2 of 3, hence false. An empty list is no success
    // either.
    return !list.empty() && applied == list.size();
}

// Unpacks the change file of every archive found, then offers whatever change files the work
// directory holds, including any that were there before. The packages chosen are applied in the
// order of the answer.
void PackageInstaller::newPackageCmd()
{
    counters_ = {};
    signatureVerdicts_.clear();
    bool previousOK = false;
    if (!commonChecks(previousOK))
        return;
    const auto locations =
        context_.ui.askPackageLocations({packageDirectory_, workDirectory_, context_.vid.getCurrentStatus()}, previousOK);
    if (!locations)
        return;
    // The status goes into the identity data at once, but reaches the file only if the command
    // gets as far as saveEverything.
    context_.vid.setStatus(locations->status);
    packageDirectory_ = withTrailingSlash(locations->packageDirectory);
    workDirectory_ = withTrailingSlash(locations->workDirectory);

    // No list of unpacked names is needed, because the work directory is searched afresh below.
    for (const std::string& archive : filesMatching(packageDirectory_, "*." + libraxis::text(TextId::PackageArchiveExtension)))
        unpackChangeFile(archive, changeMemberOf(archive, "LIF"), nullptr);

    const SignatureCheck signatures = context_.signatureCheck();
    std::vector<std::string> changeFiles;
    ListRequest choice;
    choice.title = libraxis::text(TextId::ChoosePackagesTitle);
    choice.checkLabel = "Delete files when done";
    for (const std::string& name : filesMatching(workDirectory_, "*.LIF")) {
        ChangeInfoMgr header;
        // A file whose header can't be read is left out without a message. The check comes before
        // both lists grow, since row n of the choice must stand for changeFiles[n].
        if (header.readHeaderOnly(workDirectory_ + name) != NoError)
            continue;
        changeFiles.push_back(name);
        // Tabs separate the columns: release ID, date, description and minimum level, with the
        // signer as a fifth when signatures are checked.
        choice.rows.push_back(header.releaseID + '\t' + header.releaseDate + '\t' + header.releaseDescription + '\t' +
                              header.minVIDLevel);
        if (signatures.enabled()) // who signed the package, as the release confirmation shows it
            choice.rows.back() += '\t' + signerOfPackage(signatures, name);
    }
    if (changeFiles.empty()) {
        // Nothing to choose from: say what is needed rather than show an empty list.
        if (packageDirectoryPresent())
            say(context_.ui, TextId::NoPackages, MessageStyle::warning(),
                {{"%s1", packageDirectory_}, {"%s2", libraxis::text(TextId::PackageArchiveExtension)}});
        return;
    }
    // A single package is selected in advance, so the user only has to confirm it.
    if (changeFiles.size() == 1)
        choice.preselected = {0};
    const std::optional<ListAnswer> answer = context_.ui.chooseFromList(choice);
    if (!answer)
        return;

    context_.setProcessing(InstallationProcessing::package);
    for (std::size_t row : answer->selected) {
        // The rows come from the user interface; one outside the list is ignored rather than used
        // as an index.
        if (row >= changeFiles.size())
            continue;
        const std::string& name = changeFiles[row];
        ChangeInfoMgr header;
        // Applicability is tested here and not while the list is built, so a package that doesn't
        // suit is shown but refused when chosen.
        if (!readHeader(workDirectory_ + name, header))
            continue;
        std::string logPath;
        // No list names a release here, so the ID stays empty. The files are deleted only after
        // success and with the box ticked; a failed package keeps both its change file and its
        // archive for another try.
        if (applyPackage(name, "", logPath) && answer->checked) {
            platform::fileSystem().removeFile(workDirectory_ + name);
            platform::fileSystem().removeFile(
                platform::resolveCaseInsensitive(packageDirectory_ + packageBaseOf(name) + ".LCP"));
        }
        // Shown for failed packages too. The counters are cleared at the start of the command, not
        // between packages.
        ProcessingSummary summary{context_.vid.getCurrentStatus(), counters_.commandCount, counters_.skippedCount,
                                  counters_.rejectedCount, counters_.failedCount, {}};
        // Empty when applyPackage gave up before its run, so the summary names no log for that
        // package.
        if (!logPath.empty())
            summary.updateLogPaths.push_back(logPath);
        context_.ui.showProcessingSummary(summary);
    }
    saveEverything();
}

bool PackageInstaller::getUpdatesCmd()
{
    // The update program keeps its Windows name in the settings; without the
    // file, the same name without ".exe" is started.
    std::string program = context_.paths.nativePath(context_.paths.getBinPath() + "lum.exe");
    if (!exists(program))
        program = program.substr(0, program.size() - 4);
    if (!exists(program)) {
        say(context_.ui, TextId::UpdateProgramMissing, MessageStyle::warning(), {{"%s", program}});
        return false;
    }
    const std::int64_t started = platform::processLauncher().startDetached({program, {}, {}});
    if (started < 0) {
        messageBox(context_.ui, "Unable to start Update program, reason: " + std::to_string(-1), MessageStyle::warning());
        return false;
    }
    // Reached only when the program has started; both failures above return without asking to
    // quit.
    quitRequested_ = true;
    return true;
}

} // namespace libraxis
