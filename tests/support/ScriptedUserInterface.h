#pragma once
// A user interface for tests: answers come from queues the test fills, and
// every request is recorded. A request without a queued answer takes its safe
// default (as a run without a window does), so a test sees what was asked.

#include "common/TextId.h"
#include "port/UserInterface.h"

#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace libraxis {

class ScriptedUserInterface final : public UserInterface {
public:
    MessageResult showMessage(const MessageRequest& request) override;
    std::optional<std::string> askLine(const LineRequest& request) override;
    std::optional<std::string> askLocation(const LocationRequest& request) override;
    std::optional<ListAnswer> chooseFromList(const ListRequest& request) override;
    int askTwoButtons(const TwoButtonRequest& request) override;
    std::unique_ptr<ProgressWindow> openProgress(const std::string& title) override;
    std::optional<std::string> findBookshelfFile(const BookshelfFileRequest& request) override;
    std::optional<std::string> askPassword() override;
    std::optional<std::string> askNewPassword() override;
    std::optional<bool> askLiteStartup(bool doNotShowAgain) override;
    std::optional<std::string> confirmRelease(const ReleaseConfirmationRequest& request) override;
    void showProcessingSummary(const ProcessingSummary& summary) override;
    void showInstalledReleases(const std::vector<InstalledReleaseRow>& rows) override;
    void showAbout(const AboutRequest& request) override { abouts.push_back(request); }
    std::optional<PackageLocations> askPackageLocations(const PackageLocations& locations, bool previousOK) override;
    std::optional<std::size_t> showFavorites(const FavoritesRequest& request) override;
    std::optional<CommentFields> editComment(const CommentFields& fields) override;
    std::optional<std::array<RgbColor, 4>> editDocumentColors(const ColorChoices& colors) override;
    std::optional<std::string> askSaveFileName(const SaveFileRequest& request) override;
    std::optional<NewBookshelf> askNewBookshelf(const NewBookshelf& preset) override;
    std::optional<ViewPreferences> editPreferences(const PreferencesRequest& request) override;
    std::optional<std::string> editSettings(const std::string& notesExtension) override;
    std::optional<DirectoryChoices> editDirectories(const DirectoryChoices& directories) override;
    std::optional<EntryFormValues> editEntry(const EntryFormRequest& request) override;
    std::optional<ContainerPathAnswer> askContainerPath() override;
    std::optional<std::string> askOpenFileName(const OpenFileRequest& request) override;
    void selectBooks(const BookSelectRequest& request) override;
    std::optional<std::string> askCopyBookTarget(const CopyBookRequest& request) override;
    std::optional<FindBookFields> askFindBook(const FindBookFields& preset) override
    {
        findBookPresets.push_back(preset);
        if (findBookAnswers.empty())
            return std::nullopt;
        std::optional<FindBookFields> answer = findBookAnswers.front();
        findBookAnswers.pop_front();
        return answer;
    }
    // Each book list window opens these rows in order, then closes.
    void showBookList(const BookListRequest& request) override
    {
        bookLists.push_back(request);
        if (bookListOpens.empty())
            return;
        const std::vector<std::size_t> rows = bookListOpens.front();
        bookListOpens.pop_front();
        for (const std::size_t row : rows)
            if (request.open && row < request.rows.size())
                request.open(row);
    }
    std::deque<std::optional<FindBookFields>> findBookAnswers;
    std::vector<FindBookFields> findBookPresets;
    std::deque<std::vector<std::size_t>> bookListOpens;
    std::vector<BookListRequest> bookLists;

    // Answers, taken in order.
    std::deque<MessageResult> messageAnswers;
    std::deque<std::optional<std::string>> lineAnswers;
    std::deque<std::optional<std::string>> locationAnswers;
    std::deque<std::optional<ListAnswer>> listAnswers;
    std::deque<int> twoButtonAnswers;
    std::deque<std::optional<std::string>> bookshelfFileAnswers;
    std::deque<std::optional<std::string>> passwordAnswers;
    std::deque<std::optional<std::string>> newPasswordAnswers;
    std::deque<std::optional<bool>> liteStartupAnswers;
    // The confirmation answers: a status text (OK) or nothing (Cancel).
    std::deque<std::optional<std::string>> releaseConfirmationAnswers;
    std::deque<std::optional<PackageLocations>> packageLocationAnswers;
    // Each favorites window presses its button on these rows in order
    // (nothing: with no row selected); Open closes on the first row pressed.
    // Without a script a window is closed at once.
    std::deque<std::vector<std::optional<std::size_t>>> favoritesScripts;
    std::deque<std::optional<CommentFields>> commentAnswers;
    std::deque<std::optional<std::array<RgbColor, 4>>> colorAnswers;
    std::deque<std::optional<std::string>> saveFileAnswers;
    std::deque<std::optional<NewBookshelf>> newBookshelfAnswers;
    std::deque<std::optional<ViewPreferences>> preferencesAnswers;
    std::deque<std::optional<std::string>> settingsAnswers;
    std::deque<std::optional<DirectoryChoices>> directoriesAnswers;
    // An entry window answers with what the script does with its request:
    // press its buttons, change the values, return them (OK) or nothing (Cancel).
    // Without a script a window is cancelled.
    std::deque<std::function<std::optional<EntryFormValues>(const EntryFormRequest&)>> entryScripts;
    std::deque<std::optional<ContainerPathAnswer>> containerAnswers;
    std::deque<std::optional<std::string>> openFileAnswers;
    // Each book selection window presses its action on these rows (by
    // their number in the request), one press each; then it is closed.
    std::deque<std::vector<std::size_t>> bookSelectScripts;
    std::deque<std::optional<std::string>> copyBookAnswers;
    // The progress window reports "cancelled" from this step count on (never when 0).
    unsigned cancelProgressAfterSteps = 0;

    // What was shown.
    std::vector<MessageRequest> messages;
    std::vector<LineRequest> lines;
    std::vector<LocationRequest> locations;
    std::vector<ListRequest> lists;
    std::vector<AboutRequest> abouts;
    std::vector<TwoButtonRequest> questions;
    std::vector<BookshelfFileRequest> bookshelfFiles;
    std::vector<std::string> progressTitles;
    std::vector<std::string> statusLines;
    unsigned passwordRequests = 0;
    unsigned newPasswordRequests = 0;
    std::vector<bool> liteStartupPresets;
    unsigned progressSteps = 0;
    std::vector<ReleaseConfirmationRequest> releaseConfirmations;
    std::vector<ProcessingSummary> summaries;
    std::vector<std::vector<InstalledReleaseRow>> installedReleaseLists;
    std::vector<std::pair<PackageLocations, bool>> packageLocationRequests;

    struct FavoritesWindow {
        FavoritesAction action;
        std::string title;
        std::vector<std::vector<FavoriteRow>> shown; // the rows when opened and after every press
    };
    std::vector<FavoritesWindow> favoritesWindows;
    std::vector<CommentFields> comments;
    std::vector<ColorChoices> colorWindows;
    std::vector<SaveFileRequest> saveFileRequests;
    std::vector<NewBookshelf> newBookshelfPresets;
    std::vector<PreferencesRequest> preferencesRequests;
    std::vector<std::string> settingsRequests;
    std::vector<DirectoryChoices> directoriesRequests;
    std::vector<EntryFormRequest> entryForms;
    unsigned containerRequests = 0;
    std::vector<OpenFileRequest> openFileRequests;
    struct BookSelectWindow {
        BookSelectRequest request;
        std::vector<int> results; // of each press
    };
    std::vector<BookSelectWindow> bookSelectWindows;
    std::vector<CopyBookRequest> copyBookRequests;

    // The ids of the numbered texts shown in message boxes, in order.
    std::vector<TextId> messageIds() const;
};

} // namespace libraxis
