/*
 * Gives the abstract UserInterface port its Qt implementation: callers hand over request structs
 * and standard types, and get their answers back the same way, so they never handle a widget.
 * Between calls the object keeps the owner widget, the viewer callback and the data directory.
 * Each can be replaced through its setter, so set them before opening a window that depends on
 * them.
 */
#pragma once
// The user-interface port answered by Qt windows: modal message boxes with
// the standard title, the general-purpose dialogs and the installation
// windows, owned by the main window.

#include "port/UserInterface.h"
#include "ui/InstallationDialogs.h"

#include <QPointer>
#include <QWidget>

namespace libraxis {

class QtUserInterface final : public UserInterface {
public:
    // The owner may be null, so the object can be built before the main window exists and receive
    // it later through setOwner.
    explicit QtUserInterface(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    // How the windows show a document such as the release notes (the
    // program's viewers, without waiting); the shell's viewer when not set.
    void setDocumentViewer(DocumentViewer viewer) { documentViewer_ = std::move(viewer); }

    MessageResult showMessage(const MessageRequest& request) override;
    std::optional<std::string> askLine(const LineRequest& request) override;
    std::optional<std::string> askLocation(const LocationRequest& request) override;
    std::optional<ListAnswer> chooseFromList(const ListRequest& request) override;
    int askTwoButtons(const TwoButtonRequest& request) override;
    // The caller owns the returned window; it lasts as long as the unique_ptr that holds it.
    std::unique_ptr<ProgressWindow> openProgress(const std::string& title) override;
    std::optional<std::string> findBookshelfFile(const BookshelfFileRequest& request) override;
    std::optional<std::string> askPassword() override;
    std::optional<std::string> askNewPassword() override;
    // There are three outcomes, so test has_value() before the value: an optional holding false
    // still converts to true in a condition.
    std::optional<bool> askLiteStartup(bool doNotShowAgain) override;
    std::optional<std::string> confirmRelease(const ReleaseConfirmationRequest& request) override;
    void showProcessingSummary(const ProcessingSummary& summary) override;
    std::optional<PackageLocations> askPackageLocations(const PackageLocations& locations, bool previousOK) override;
    void showInstalledReleases(const std::vector<InstalledReleaseRow>& rows) override;
    void showAbout(const AboutRequest& request) override;
    // Position 0 is a real answer. Test the optional itself, not the number in it.
    std::optional<std::size_t> showFavorites(const FavoritesRequest& request) override;
    // An empty result means the edit was not confirmed; PortCommentWindow::edit then leaves its
    // CommentInfo untouched.
    std::optional<CommentFields> editComment(const CommentFields& fields) override;
    std::optional<std::array<RgbColor, 4>> editDocumentColors(const ColorChoices& colors) override;
    std::optional<std::string> askSaveFileName(const SaveFileRequest& request) override;
    std::optional<NewBookshelf> askNewBookshelf(const NewBookshelf& preset) override;
    std::optional<ViewPreferences> editPreferences(const PreferencesRequest& request) override;
    std::optional<std::string> editSettings(const std::string& notesExtension) override;
    std::optional<DirectoryChoices> editDirectories(const DirectoryChoices& directories) override;
    // Where the add-bookshelf window's Browse starts: the installation's data directory.
    void setDataDirectory(const QString& directory) { dataDirectory_ = directory; }
    std::optional<EntryFormValues> editEntry(const EntryFormRequest& request) override;
    std::optional<ContainerPathAnswer> askContainerPath() override;
    std::optional<std::string> askOpenFileName(const OpenFileRequest& request) override;
    void selectBooks(const BookSelectRequest& request) override;
    std::optional<std::string> askCopyBookTarget(const CopyBookRequest& request) override;
    std::optional<FindBookFields> askFindBook(const FindBookFields& preset) override;
    void showBookList(const BookListRequest& request) override;

private:
    // Not owned. QPointer turns null by itself when the widget is destroyed, so a closed main
    // window leaves no dangling pointer here.
    QPointer<QWidget> owner_;
    DocumentViewer documentViewer_;
    QString dataDirectory_;
};

} // namespace libraxis
