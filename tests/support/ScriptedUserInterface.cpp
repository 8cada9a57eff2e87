/*
 * Plays the user's side of dialogs from prepared queues so that code under test runs without
 * blocking. A request is first stored in its record list or counted, then the oldest entry of the
 * matching queue is removed and returned, or a fallback if the queue is empty. Favorites, entry
 * and book selection windows instead take a script that replays presses or computes the answer
 * through the request's callbacks. Progress windows keep no state of their own: they write to the
 * counters and status lines of the interface that opened them.
 */
#include "support/ScriptedUserInterface.h"

#include "common/TextId.h"

namespace libraxis {
namespace {

// The fallback has its own type, so a caller can pass whatever converts to T. A queued empty
// optional still uses up its place: with the queue {nothing, "a"} the first call gives nothing and
// the second gives "a".
template <typename T, typename Fallback>
T take(std::deque<T>& queue, Fallback fallback)
{
    // front() and pop_front() on an empty deque are undefined, so this check has to come first.
    if (queue.empty())
        return fallback;
    // Copied, not moved: gcc 12 mistakes a moved-from optional for uninitialized.
    T answer = queue.front();
    queue.pop_front();
    return answer;
}

// Holds a reference to the interface, which must therefore outlive the window.
class ScriptedProgress final : public ProgressWindow {
public:
    explicit ScriptedProgress(ScriptedUserInterface& ui) : ui_(ui) {}
    void setStatusLine(const std::string& text) override { ui_.statusLines.push_back(text); }
    void setRange(unsigned short, unsigned short) override {}
    void setStep(unsigned short) override {}
    void step() override { ++ui_.progressSteps; }
    // The step count belongs to the interface and openProgress does not reset it, so steps add up
    // over successive windows. With a limit of 3, a window that made 2 steps leaves the next one
    // cancelled after its first step.
    bool cancelled() const override
    {
        return ui_.cancelProgressAfterSteps != 0 && ui_.progressSteps >= ui_.cancelProgressAfterSteps;
    }

private:
    ScriptedUserInterface& ui_;
};

} // namespace

// Without a queued answer the result is the default that the request itself carries, so it can
// differ from message to message.
MessageResult ScriptedUserInterface::showMessage(const MessageRequest& request)
{
    messages.push_back(request);
    return take(messageAnswers, request.style.defaultAnswer);
}

std::optional<std::string> ScriptedUserInterface::askLine(const LineRequest& request)
{
    lines.push_back(request);
    return take(lineAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedUserInterface::askLocation(const LocationRequest& request)
{
    locations.push_back(request);
    return take(locationAnswers, std::optional<std::string>());
}

std::optional<ListAnswer> ScriptedUserInterface::chooseFromList(const ListRequest& request)
{
    lists.push_back(request);
    return take(listAnswers, std::optional<ListAnswer>());
}

int ScriptedUserInterface::askTwoButtons(const TwoButtonRequest& request)
{
    questions.push_back(request);
    return take(twoButtonAnswers, request.safeDefault);
}

// The caller owns the returned window, but its steps and status lines stay here after it is
// destroyed.
std::unique_ptr<ProgressWindow> ScriptedUserInterface::openProgress(const std::string& title)
{
    progressTitles.push_back(title);
    return std::make_unique<ScriptedProgress>(*this);
}

std::optional<std::string> ScriptedUserInterface::findBookshelfFile(const BookshelfFileRequest& request)
{
    bookshelfFiles.push_back(request);
    return take(bookshelfFileAnswers, std::optional<std::string>());
}

// The request carries no data to record, so only the number of calls is kept.
std::optional<std::string> ScriptedUserInterface::askPassword()
{
    ++passwordRequests;
    return take(passwordAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedUserInterface::askNewPassword()
{
    ++newPasswordRequests;
    return take(newPasswordAnswers, std::optional<std::string>());
}

// An empty result is distinct from false: it means that no choice was given.
std::optional<bool> ScriptedUserInterface::askLiteStartup(bool doNotShowAgain)
{
    liteStartupPresets.push_back(doNotShowAgain);
    return take(liteStartupAnswers, std::optional<bool>());
}

std::optional<std::string> ScriptedUserInterface::confirmRelease(const ReleaseConfirmationRequest& request)
{
    releaseConfirmations.push_back(request);
    return take(releaseConfirmationAnswers, std::optional<std::string>());
}

void ScriptedUserInterface::showInstalledReleases(const std::vector<InstalledReleaseRow>& rows)
{
    installedReleaseLists.push_back(rows);
}

void ScriptedUserInterface::showProcessingSummary(const ProcessingSummary& summary)
{
    summaries.push_back(summary);
}

std::optional<PackageLocations> ScriptedUserInterface::askPackageLocations(const PackageLocations& locations,
                                                                           bool previousOK)
{
    packageLocationRequests.emplace_back(locations, previousOK);
    return take(packageLocationAnswers, std::optional<PackageLocations>());
}

// Repeated messages keep their repeated ids, so the result lines up index by index with the
// recorded messages.
std::vector<TextId> ScriptedUserInterface::messageIds() const
{
    std::vector<TextId> ids;
    for (const MessageRequest& message : messages)
        ids.push_back(message.textId);
    return ids;
}

std::optional<std::size_t> ScriptedUserInterface::showFavorites(const FavoritesRequest& request)
{
    // Recorded before any press, so the first entry of shown holds the rows as they were on
    // opening.
    favoritesWindows.push_back({request.action, request.title, {request.rows()}});
    const std::vector<std::optional<std::size_t>> presses =
        take(favoritesScripts, std::vector<std::optional<std::size_t>>());
    for (const std::optional<std::size_t>& row : presses) {
        if (!row)
            continue; // nothing selected: the button does nothing
        // The script {nothing, 2, 0} returns 2 here and the press on 0 is dropped, since the whole
        // script has already left the queue. For another action both rows are acted on, and shown
        // ends with three entries.
        if (request.action == FavoritesAction::open)
            return row;
        request.act(*row);
        // The rows are asked for again because the action may have changed them.
        favoritesWindows.back().shown.push_back(request.rows());
    }
    return std::nullopt;
}

std::optional<CommentFields> ScriptedUserInterface::editComment(const CommentFields& fields)
{
    comments.push_back(fields);
    return take(commentAnswers, std::optional<CommentFields>());
}

std::optional<std::array<RgbColor, 4>> ScriptedUserInterface::editDocumentColors(const ColorChoices& colors)
{
    colorWindows.push_back(colors);
    return take(colorAnswers, std::optional<std::array<RgbColor, 4>>());
}

std::optional<std::string> ScriptedUserInterface::askSaveFileName(const SaveFileRequest& request)
{
    saveFileRequests.push_back(request);
    return take(saveFileAnswers, std::optional<std::string>());
}

std::optional<NewBookshelf> ScriptedUserInterface::askNewBookshelf(const NewBookshelf& preset)
{
    newBookshelfPresets.push_back(preset);
    return take(newBookshelfAnswers, std::optional<NewBookshelf>());
}

std::optional<ViewPreferences> ScriptedUserInterface::editPreferences(const PreferencesRequest& request)
{
    preferencesRequests.push_back(request);
    return take(preferencesAnswers, std::optional<ViewPreferences>());
}

std::optional<std::string> ScriptedUserInterface::editSettings(const std::string& notesExtension)
{
    settingsRequests.push_back(notesExtension);
    return take(settingsAnswers, std::optional<std::string>());
}

std::optional<DirectoryChoices> ScriptedUserInterface::editDirectories(const DirectoryChoices& directories)
{
    directoriesRequests.push_back(directories);
    return take(directoriesAnswers, std::optional<DirectoryChoices>());
}

std::optional<EntryFormValues> ScriptedUserInterface::editEntry(const EntryFormRequest& request)
{
    entryForms.push_back(request);
    if (entryScripts.empty())
        return std::nullopt;
    // The script leaves the queue before it runs, so an entry window opened from within it takes
    // the next script rather than the same one.
    auto script = std::move(entryScripts.front());
    entryScripts.pop_front();
    return script(request);
}

std::optional<ContainerPathAnswer> ScriptedUserInterface::askContainerPath()
{
    ++containerRequests;
    return take(containerAnswers, std::optional<ContainerPathAnswer>());
}

std::optional<std::string> ScriptedUserInterface::askOpenFileName(const OpenFileRequest& request)
{
    openFileRequests.push_back(request);
    return take(openFileAnswers, std::optional<std::string>());
}

// The window is recorded only after its last press, so code running inside act does not find it in
// bookSelectWindows yet.
void ScriptedUserInterface::selectBooks(const BookSelectRequest& request)
{
    BookSelectWindow window{request, {}};
    const std::vector<std::size_t> presses = take(bookSelectScripts, std::vector<std::size_t>());
    // A request without an action still gets one result for each press, a 0, which keeps results
    // the same length as the script.
    for (const std::size_t row : presses)
        window.results.push_back(request.act ? request.act(row) : 0);
    bookSelectWindows.push_back(std::move(window));
}

std::optional<std::string> ScriptedUserInterface::askCopyBookTarget(const CopyBookRequest& request)
{
    copyBookRequests.push_back(request);
    return take(copyBookAnswers, std::optional<std::string>());
}

} // namespace libraxis
