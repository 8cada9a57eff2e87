/*
 * Answers the program's questions to the user with Qt dialogs. A typical method builds a dialog
 * over owner_, fills it from the request, blocks in exec() and copies the outcome into plain
 * values before the dialog is destroyed. Methods with an optional result give nullopt when the
 * dialog was not accepted, so callers can tell a cancelled window from an empty answer. Many call
 * waitUntilSplashClosed() before they build the dialog, and that order has to stay. openProgress()
 * differs: it returns at once with a window that the caller owns and drives.
 */
#include "ui/QtUserInterface.h"

#include "ui/EntryDialogs.h"

#include "common/ResourceTexts.h"
#include "ui/AnnotationDialogs.h"
#include "ui/BookListDialogs.h"
#include "ui/Dialogs.h"
#include "ui/InstallationDialogs.h"
#include "ui/MaintenanceDialogs.h"
#include "ui/PreferencesDialogs.h"
#include "ui/SplashWindow.h"
#include "viewing/ViewerManager.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace libraxis {

namespace {

// Anything other than warning, error and question gets the information icon.
QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

// A set of buttons without a case of its own falls back to a lone Ok, so there is at least one
// button to answer with.
QMessageBox::StandardButtons buttonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// Names the button that belongs to an answer, the reverse of resultOf(). showMessage() uses it to
// find the default button.
QMessageBox::StandardButton buttonOf(MessageResult result)
{
    switch (result) {
    case MessageResult::Cancel:
        return QMessageBox::Cancel;
    case MessageResult::Yes:
        return QMessageBox::Yes;
    case MessageResult::No:
        return QMessageBox::No;
    case MessageResult::Retry:
        return QMessageBox::Retry;
    default:
        return QMessageBox::Ok;
    }
}

// Turns the value of exec() into the program's answer. A value that is none of these five buttons
// yields `closed`, the answer the caller picked for a box left without a choice.
MessageResult resultOf(int button, MessageResult closed)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Retry:
        return MessageResult::Retry;
    default:
        return closed;
    }
}

// Adapts ProgressBar2 to the ProgressWindow interface. The dialog is a member, so it is on screen
// from construction and goes away when this object is destroyed.
class QtProgressWindow final : public ProgressWindow {
public:
    QtProgressWindow(QWidget* owner, const std::string& title) : dialog_(owner, title)
    {
        // Modality has to be set before show(), as Qt does not apply it to a window already
        // visible. show() is used because exec() would block the work whose progress is to be
        // displayed.
        dialog_.setModal(true);
        dialog_.show();
    }
    void setStatusLine(const std::string& text) override { dialog_.setStatusLine(text); }
    void setRange(unsigned short low, unsigned short high) override { dialog_.setRange(low, high); }
    void setStep(unsigned short step) override { dialog_.setStep(step); }
    void step() override { dialog_.step(); }
    // A click on Cancel is delivered only while events are handled, so a long loop has to call
    // processEvents() between its checks of this.
    bool cancelled() const override { return dialog_.cancelled(); }
    // One pending event at a time, so that Cancel reaches the window during long loops.
    void processEvents() override { QApplication::processEvents(QEventLoop::AllEvents, 10); }

private:
    ProgressBar2 dialog_;
};

// Without a viewer of the program's own, the shell's viewer for the file type
// shows a document; it is not waited for, so the asking window stays usable.
bool viewWithShell(const std::string& path)
{
    ViewerManager shell;
    // A result of -1 counts as failure and any other as success.
    return shell.ViewFile(path, path, 0, 1, nullptr) != -1;
}

} // namespace

// Shows a message box and returns the button pressed. The style of the request supplies icon,
// buttons and default answer, each translated by one of the helpers above.
MessageResult QtUserInterface::showMessage(const MessageRequest& request)
{
    waitUntilSplashClosed();
    QMessageBox box(iconOf(request.style.icon), programTitle(request.title), toQString(request.text),
                    buttonsOf(request.style.buttons), owner_);
    // button() gives null when the default answer is not among the buttons shown, for example
    // Retry in a Yes/No box. No default is set then, and the choice is left to Qt.
    if (QAbstractButton* preset = box.button(buttonOf(request.style.defaultAnswer)))
        box.setDefaultButton(qobject_cast<QPushButton*>(preset));
    // The answer for an exec() value that resultOf() does not know: Ok when Ok is the only button,
    // otherwise the default answer. A Yes/No box with No as default falls back to No.
    const MessageResult closed =
        request.style.buttons == MessageButtons::Ok ? MessageResult::Ok : request.style.defaultAnswer;
    return resultOf(box.exec(), closed);
}

std::optional<std::string> QtUserInterface::askLine(const LineRequest& request)
{
    waitUntilSplashClosed();
    // A text id takes precedence over the literal title, which counts only when the id is None.
    const std::string title = request.titleId != TextId::None ? libraxis::text(request.titleId) : request.title;
    OneLineEntryDlg dialog(title, request.prompt, owner_);
    dialog.setEntry(request.entry);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getEntry();
}

// Works like askLine(), with LocationDlg as the window and the title taken straight from the
// request.
std::optional<std::string> QtUserInterface::askLocation(const LocationRequest& request)
{
    waitUntilSplashClosed();
    LocationDlg dialog(request.title, request.prompt, owner_);
    dialog.setEntry(request.entry);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getEntry();
}

std::optional<ListAnswer> QtUserInterface::chooseFromList(const ListRequest& request)
{
    waitUntilSplashClosed();
    ListDlg dialog(owner_, request.title, request.checkLabel);
    dialog.setPrompt(request.prompt);
    for (const std::string& row : request.rows)
        dialog.add(row);
    // Rows are selected by index, so this has to come after all of them have been added.
    for (const std::size_t row : request.preselected)
        dialog.selectRow(row);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The selected rows and the state of the check box are read together, while the dialog still
    // exists.
    return ListAnswer{dialog.selectedRows(), dialog.isChecked()};
}

int QtUserInterface::askTwoButtons(const TwoButtonRequest& request)
{
    waitUntilSplashClosed();
    // An empty title is replaced by the one used for message boxes.
    MyMessageBox dialog(owner_, request.title.empty() ? messageBoxTitle() : request.title, request.message,
                        request.button1, request.button2);
    const int result = dialog.exec();
    // 1 and 2 are the numbers of the buttons. Any other result, such as the 0 of a rejected
    // QDialog, becomes safeDefault: with safeDefault 2, closing the window counts as the second
    // button.
    return result == 1 || result == 2 ? result : request.safeDefault;
}

// The caller owns the window and takes it off the screen by destroying it. The owner window gets
// no input meanwhile, since the progress window is modal.
std::unique_ptr<ProgressWindow> QtUserInterface::openProgress(const std::string& title)
{
    waitUntilSplashClosed();
    return std::make_unique<QtProgressWindow>(owner_, title);
}

// The texts and the starting entry must be set before exec(), which blocks until the window is
// closed.
std::optional<std::string> QtUserInterface::findBookshelfFile(const BookshelfFileRequest& request)
{
    waitUntilSplashClosed();
    FindBookshelfFileDlg dialog(owner_);
    dialog.setTitle(request.title);
    dialog.setDescription(request.description);
    dialog.setMessage(request.message);
    dialog.setEntry(request.entry);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getEntry();
}

// Uses the one-line entry window in its password mode. A cancelled window gives nullopt and not an
// empty password.
std::optional<std::string> QtUserInterface::askPassword()
{
    waitUntilSplashClosed();
    OneLineEntryDlg dialog(messageBoxTitle(), "Password:", owner_);
    dialog.setPassword(true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getEntry();
}

std::optional<std::string> QtUserInterface::askNewPassword()
{
    waitUntilSplashClosed();
    // The dialog gets a callback for the warning about differing passwords, so it needs no
    // knowledge of this class. Capturing `this` holds because the dialog lives only for the length
    // of this call.
    ChangePasswordDlg dialog(owner_, [this] { messageBox(*this, TextId::PasswordsDiffer, MessageStyle::warning()); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.first();
}

// The answer has three states: nullopt when the window was cancelled, otherwise the state of the
// box. An optional holding false still tests as true, so callers must look at the value too.
std::optional<bool> QtUserInterface::askLiteStartup(bool doNotShowAgain)
{
    waitUntilSplashClosed();
    LiteStartupDlg dialog(owner_, doNotShowAgain);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doNotShowAgain();
}

std::optional<std::string> QtUserInterface::confirmRelease(const ReleaseConfirmationRequest& request)
{
    waitUntilSplashClosed();
    // A viewer set in documentViewer_ takes precedence; without one, documents go to the shell's
    // viewer through viewWithShell().
    NewReleaseProcessingDlg dialog(owner_, request, documentViewer_ ? documentViewer_ : DocumentViewer(viewWithShell));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.statusText();
}

// Only informs: the result of exec() is dropped, so accepting and closing come to the same.
void QtUserInterface::showProcessingSummary(const ProcessingSummary& summary)
{
    waitUntilSplashClosed();
    PostProcessingDlg dialog(owner_, summary);
    dialog.exec();
}

// previousOK is handed on to the dialog; the locations come back as a new value, and those passed
// in stay as they were.
std::optional<PackageLocations> QtUserInterface::askPackageLocations(const PackageLocations& locations,
                                                                     bool previousOK)
{
    waitUntilSplashClosed();
    PackageLocationsDlg dialog(owner_, locations, previousOK);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.locations();
}

void QtUserInterface::showAbout(const AboutRequest& request)
{
    AboutDialog dialog(owner_, request);
    dialog.exec();
}

void QtUserInterface::showInstalledReleases(const std::vector<InstalledReleaseRow>& rows)
{
    waitUntilSplashClosed();
    ViewCDListDlg dialog(owner_, rows);
    dialog.exec();
}

// Picks the window by action. Only `open` can return an index; for `edit` and `remove` the result
// is always nullopt, so it does not tell the caller how those windows were left.
std::optional<std::size_t> QtUserInterface::showFavorites(const FavoritesRequest& request)
{
    switch (request.action) {
    case FavoritesAction::open: {
        OpenFavoritesDlg dialog(owner_, request);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen();
    }
    case FavoritesAction::edit: {
        EditFavoritesDlg dialog(owner_, request);
        dialog.exec();
        return std::nullopt;
    }
    case FavoritesAction::remove: {
        DeleteFavoritesDlg dialog(owner_, request);
        dialog.exec();
        return std::nullopt;
    }
    }
    // Reached only with an action that matches none of the cases.
    return std::nullopt;
}

std::optional<CommentFields> QtUserInterface::editComment(const CommentFields& fields)
{
    CommentDlg dialog(owner_, fields);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.fields();
}

// Returns all four colours together or none; a cancelled window gives no partial result.
std::optional<std::array<RgbColor, 4>> QtUserInterface::editDocumentColors(const ColorChoices& colors)
{
    DocColorsDlg dialog(owner_, colors);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.colors();
}

// Asks where to save and only returns the path; nothing is written here. QFileDialog asks before
// an existing file is taken, as its overwrite confirmation is left on.
std::optional<std::string> QtUserInterface::askSaveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(owner_, toQString(request.title));
    dialog.setObjectName("saveFile");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Allows a name that does not exist yet, as a file to be saved often does not.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Several filters come in one string, parted by ";;": "Text (*.txt);;All (*)" becomes two
    // entries. An empty string is skipped, which leaves the dialog's own default.
    if (!request.filter.empty())
        dialog.setNameFilters(toQString(request.filter).split(QStringLiteral(";;")));
    // The path is split for the dialog: /home/u/a.txt opens /home/u with a.txt filled in. A bare
    // a.txt is resolved against the current directory.
    const QFileInfo proposed(toQString(request.proposedPath));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQString(dialog.selectedFiles().first());
}

std::optional<NewBookshelf> QtUserInterface::askNewBookshelf(const NewBookshelf& preset)
{
    waitUntilSplashClosed();
    AddNewBookshelfDlg dialog(owner_, preset);
    // Without a data directory the dialog keeps its own start, the home directory.
    if (!dataDirectory_.isEmpty())
        dialog.setStartDirectory(dataDirectory_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.entered();
}

std::optional<ViewPreferences> QtUserInterface::editPreferences(const PreferencesRequest& request)
{
    waitUntilSplashClosed();
    // Both windows are handled through the base class, whose values() serves them alike: with no
    // filter box, the filter in request.values comes back unchanged.
    std::unique_ptr<PreferencesDlg> dialog = request.offerFilter
                                                 ? std::make_unique<PreferencesServiceDlg>(owner_, request.values)
                                                 : std::make_unique<PreferencesDlg>(owner_, request.values);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->values();
}

std::optional<EntryFormValues> QtUserInterface::editEntry(const EntryFormRequest& request)
{
    waitUntilSplashClosed();
    // Lets the entry dialogs show a warning by text id without knowing this class. It captures
    // `this`, so it must not outlive this object.
    const auto refuse = [this](TextId textId) { messageBox(*this, textId, MessageStyle::warning()); };
    std::unique_ptr<EntryDialog> dialog;
    // Each kind has its own window behind the common EntryDialog interface. A new EntryKind needs
    // a case here, because the code below relies on dialog being set.
    switch (request.kind) {
    case EntryKind::book: dialog = std::make_unique<EditInfoDialog>(owner_, request, refuse); break;
    case EntryKind::program: dialog = std::make_unique<EditProgramDialog>(owner_, request, refuse); break;
    case EntryKind::group: dialog = std::make_unique<EditGroupDialog>(owner_, request, refuse); break;
    }
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->values();
}

// The extension comes back without outer spaces and may be empty; nullopt alone means cancelled.
std::optional<std::string> QtUserInterface::editSettings(const std::string& notesExtension)
{
    waitUntilSplashClosed();
    SettingsDialog dialog(owner_, notesExtension);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.notesExtension();
}

// An accepted window returns all three directories, including those the user left unchanged.
std::optional<DirectoryChoices> QtUserInterface::editDirectories(const DirectoryChoices& directories)
{
    waitUntilSplashClosed();
    ShowDirectoriesDlg dialog(owner_, directories);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.directories();
}

std::optional<ContainerPathAnswer> QtUserInterface::askContainerPath()
{
    ArchiveOrDirectoryEntryDlg dialog(owner_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

// The counterpart of askSaveFileName() for reading: ExistingFile limits the choice to one file
// that is already there.
std::optional<std::string> QtUserInterface::askOpenFileName(const OpenFileRequest& request)
{
    QFileDialog dialog(owner_, toQString(request.title));
    dialog.setObjectName("openFile");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // With no start directory given, the choice of where to open is left to Qt.
    if (!request.startDirectory.empty())
        dialog.setDirectory(toQString(request.startDirectory));
    // The check for an empty selection guards the first() below, which needs at least one element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQString(dialog.selectedFiles().first());
}

// Returns nothing to the caller, not even whether the window was accepted or closed.
void QtUserInterface::selectBooks(const BookSelectRequest& request)
{
    waitUntilSplashClosed();
    BookSelectDlg dialog(owner_, request);
    dialog.exec();
}

std::optional<std::string> QtUserInterface::askCopyBookTarget(const CopyBookRequest& request)
{
    waitUntilSplashClosed();
    CopyBookDlg dialog(owner_, request);
    // Accepting with an empty target counts as cancelling, so callers need not test for an empty
    // string.
    if (dialog.exec() != QDialog::Accepted || dialog.target().empty())
        return std::nullopt;
    return dialog.target();
}

// The preset fills the window, and the fields are returned only on acceptance, so a cancelled
// search leaves the caller's own copy as it was.
std::optional<FindBookFields> QtUserInterface::askFindBook(const FindBookFields& preset)
{
    FindBookDlg dialog(owner_, preset);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.fields();
}

// Blocks until the list is closed; there is no answer to pass on.
void QtUserInterface::showBookList(const BookListRequest& request)
{
    ViewAllBooksDlg dialog(owner_, request);
    dialog.exec();
}

} // namespace libraxis
