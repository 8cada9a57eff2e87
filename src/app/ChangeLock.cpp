// One writer at a time: the installation's lock, taken by every change.

#include "app/Application.h"

#include "changes/CommandProcessor.h"

#include "common/Branding.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace libraxis {
namespace {

// The command is optional: program "lxstool" with command "index" gives "lxstool index", and
// without a command just "lxstool". A missing holder or an empty program name gives the
// unknown-holder text, so the messages below can use the result as it is.
std::string describeHolder(const std::optional<platform::LockHolder>& holder)
{
    if (!holder || holder->program.empty())
        return text(TextId::InstallationLockHolderUnknown);
    std::string who = holder->program;
    if (!holder->command.empty())
        who += ' ' + holder->command;
    return formatMessage(TextId::InstallationLockHolder, {who, std::to_string(holder->processId), holder->host, holder->since});
}

} // namespace

// The path follows from the data path and the program name alone, so runs that agree on both
// compete for the same file.
std::string Application::installationLockPath() const
{
    return platform::InstallationLock::lockFilePath(paths_.nativePath(paths_.getDataPath()), std::string(PROGRAMNAME()));
}

// Each return of true leaves exactly one new entry in changeLocks_ and each false leaves none;
// endChange() relies on this. A change begun inside another adds its own entry.
bool Application::beginChange(const std::string& program, const std::string& command)
{
    lastLockError_ = NoError;
    const std::string lockFile = installationLockPath();
    const std::string installation = paths_.nativePath(paths_.getAppBasePath());
    // A data directory that is not there yet is made: the change would make it anyway.
    const std::size_t slash = lockFile.rfind('/');
    // Position 0 means the file lies directly in the root, where there is no directory to make.
    if (slash != std::string::npos && slash > 0)
        platform::fileSystem().makeDirectory(lockFile.substr(0, slash));

    auto lock = std::make_unique<platform::InstallationLock>(lockFile);
    const platform::LockHolder me = platform::LockHolder::thisProcess(program, command);
    // Trying once first keeps the progress window from opening when nobody else holds the lock.
    if (lock->tryAcquire(me)) {
        changeLocks_.push_back(std::move(lock));
        return true;
    }
    // A negative wait counts as zero.
    const auto seconds = std::max<long long>(lockWait_.count(), 0);
    std::unique_ptr<ProgressWindow> progress;
    std::optional<platform::LockHolder> lastHolder;
    long long shownSeconds = 0;
    const auto waiting = [&](const std::optional<platform::LockHolder>& holder, std::chrono::milliseconds waited) {
        // A call may come without a holder; the last one known is then kept for the status line
        // and the time-out message.
        if (holder)
            lastHolder = holder;
        if (!progress) {
            progress = ui_.openProgress(text(TextId::InstallationLockWaitingTitle));
            progress->setRange(0, static_cast<unsigned short>(std::min<long long>(seconds, 0xffff)));
            progress->setStep(1);
        }
        progress->setStatusLine(formatMessage(TextId::InstallationLockWaiting, {installation, describeHolder(lastHolder), std::to_string(seconds)}));
        // Steps the bar once per whole second waited, however often this is called: at 2500 ms
        // with one second shown, 2500 / 1000 = 2, so one step follows. Calls that come late catch
        // up in the loop.
        for (; shownSeconds < waited.count() / 1000; ++shownSeconds)
            progress->step();
        progress->processEvents();
        return !progress->cancelled();
    };
    const auto outcome = lock->acquire(me, std::chrono::seconds(seconds), waiting);
    // Closes the waiting window before any message is shown.
    progress.reset();
    switch (outcome) {
    case platform::InstallationLock::Outcome::Acquired:
        changeLocks_.push_back(std::move(lock));
        return true;
    case platform::InstallationLock::Outcome::Cancelled:
        lastLockError_ = InstallationBusy;
        return false; // the user gave up: nothing more to say
    case platform::InstallationLock::Outcome::TimedOut:
        lastLockError_ = InstallationBusy;
        // The wait may have ended without a holder being reported, so the lock file is asked once
        // more.
        if (!lastHolder)
            lastHolder = platform::InstallationLock::currentHolder(lockFile);
        ui_.showMessage({messageBoxTitle(),
                         formatMessage(TextId::InstallationLockTimedOut, {installation, describeHolder(lastHolder), std::to_string(seconds)}),
                         MessageStyle::error(), TextId::InstallationLockTimedOut});
        return false;
    case platform::InstallationLock::Outcome::Failed:
        // No installation there at all (not even its directory): there is
        // nothing another writer could be changing, and the change meets
        // the missing installation with its own message.
        if (lock->error() == ENOENT) {
            // The lock object is kept although it was not acquired, so that the caller's
            // endChange() removes this entry and not that of an enclosing change.
            changeLocks_.push_back(std::move(lock));
            return true;
        }
        break;
    }
    lastLockError_ = InstallationBusy;
    ui_.showMessage({messageBoxTitle(), formatMessage(TextId::InstallationLockFailed, {installation, lockFile, std::strerror(lock->error())}),
                     MessageStyle::error(), TextId::InstallationLockFailed});
    return false;
}

void Application::endChange()
{
    // Removes the newest entry, so nested changes must end in the reverse order of their start.
    // Without an entry the call does nothing.
    if (!changeLocks_.empty())
        changeLocks_.pop_back();
}

} // namespace libraxis
