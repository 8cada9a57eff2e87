/*
 * Builds the dialogs around the installation of releases: confirming a release, choosing the
 * package directories, the summary of a run, the contents of its update logs, and the list of
 * installed releases. Each constructor fills its widgets once from the data passed in, and the
 * object names given there let single widgets be found again. The two dialogs that ask for
 * confirmation share one pattern: OK stays disabled while the previous status is not good, until
 * Reset sets the status to "OK". The summary dialog opens the log dialog, which reads and parses
 * the log files itself. Apart from those reads and the checks for existing files, the code works
 * on memory alone.
 */
#include "ui/InstallationDialogs.h"

#include "changes/ChangeFileRun.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"
#include "platform/PathNames.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace libraxis {

namespace {


// The label belongs to `parent`, so nobody deletes it by hand. The object name is what findChild()
// looks for, and the text can be selected so that the user can copy paths and numbers.
QLabel* namedLabel(QWidget* parent, const char* name, const std::string& text)
{
    auto* label = new QLabel(toQString(text), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The box owns the button and gives it the role of the standard button, which decides whether a
// click accepts, rejects or does neither.
QPushButton* namedButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which, const char* name)
{
    QPushButton* button = box->addButton(which);
    button->setObjectName(name);
    return button;
}

// The path takes the place of `%s` in the resource text. The call returns only when the user has
// closed the message.
void warn(QWidget* parent, TextId textId, const std::string& path)
{
    QMessageBox::warning(parent, toQString(messageBoxTitle()), toQString(replace(libraxis::text(textId), "%s", path)));
}

// A date as the user's locale writes it; a text that is no ISO date
// (yyyy-mm-dd, as the release files store dates) is shown as it stands.
QString localDate(const std::string& text)
{
    // Spaces are trimmed for the parse only; a text that does not parse comes back untrimmed. An
    // empty text is no date and stays empty.
    const QDate date = QDate::fromString(toQString(text).trimmed(), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : toQString(text);
}

QLabel* dateLabel(QWidget* parent, const char* name, const std::string& text)
{
    QLabel* label = namedLabel(parent, name, text);
    // Replaces the stored form of the date, so the label's text read back later is the locale's
    // form or, without a valid date, the original.
    label->setText(localDate(text));
    return label;
}

// A log row's result up to its first tab; the message after it, without the closing tabs.
std::pair<std::string, std::string> splitResult(const std::string& result)
{
    // Only the first tab splits; tabs inside the message stay. "Rejected\tno such entry\t\t" gives
    // "Rejected" and "no such entry", and a result without a tab gives itself and an empty
    // message.
    const std::size_t tab = result.find('\t');
    if (tab == std::string::npos)
        return {result, std::string()};
    std::string message = result.substr(tab + 1);
    while (!message.empty() && message.back() == '\t')
        message.pop_back();
    return {result.substr(0, tab), message};
}

} // namespace

// NewReleaseProcessingDlg -----------------------------------------------------

NewReleaseProcessingDlg::NewReleaseProcessingDlg(QWidget* owner, const ReleaseConfirmationRequest& request,
                                                 DocumentViewer viewer)
    : QDialog(owner), status_(namedLabel(this, "status", request.status)), notesPath_(request.releaseNotesPath),
      viewer_(std::move(viewer))
{
    // The status label is already made at this point, as a child of the dialog, but it gets its
    // place only further down, in the group of the current release.
    setWindowTitle(toQString(messageBoxTitle()));
    auto* layout = new QVBoxLayout(this);

    auto* newRelease = new QGroupBox(toQString(libraxis::text(TextId::ReleaseNewTitle)), this);
    auto* newForm = new QFormLayout(newRelease);
    newForm->addRow(toQString(libraxis::text(TextId::ReleaseNameLabel)), namedLabel(newRelease, "newName", request.newName));
    newForm->addRow(toQString(libraxis::text(TextId::ReleaseDateLabel)), dateLabel(newRelease, "newDate", request.newDate));
    // Shown when the installation checks signatures: who signed the medium, or that nobody did.
    if (!request.signature.empty()) {
        QLabel* signature = namedLabel(newRelease, "signature", request.signature);
        signature->setWordWrap(true); // a list of changed files must not widen the window past the screen
        newForm->addRow(toQString(libraxis::text(TextId::ReleaseSignatureLabel)), signature);
    }
    layout->addWidget(newRelease);

    // Every release the installation applies, in order.
    auto* chain = new QGroupBox(toQString(libraxis::text(TextId::ReleasesToInstall)), this);
    auto* chainLayout = new QVBoxLayout(chain);
    // The number of rows is fixed here from the chain, so the loop below can set its items
    // directly. An empty chain leaves just the headings.
    auto* chainTable = new QTableWidget(int(request.chain.size()), 3, chain);
    chainTable->setObjectName("chain");
    chainTable->setAccessibleName(toQString(libraxis::text(TextId::ReleasesToInstall)));
    chainTable->setHorizontalHeaderLabels({toQString(libraxis::text(TextId::ColumnReleaseId)), toQString(libraxis::text(TextId::ColumnName)), toQString(libraxis::text(TextId::ReleaseColumnDate))});
    chainTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chainTable->verticalHeader()->hide();
    chainTable->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t row = 0; row < request.chain.size(); ++row) {
        const ReleaseLine& release = request.chain[row];
        chainTable->setItem(int(row), 0, new QTableWidgetItem(toQString(release.releaseID)));
        chainTable->setItem(int(row), 1, new QTableWidgetItem(toQString(release.name)));
        chainTable->setItem(int(row), 2, new QTableWidgetItem(localDate(release.date)));
    }
    // Widths are taken from the contents, so this has to follow the loop that fills the rows.
    chainTable->resizeColumnsToContents();
    chainLayout->addWidget(chainTable);
    layout->addWidget(chain);

    auto* installed = new QGroupBox(toQString(libraxis::text(TextId::ReleaseInstalledRelease)), this);
    auto* installedForm = new QFormLayout(installed);
    // The id decides: without one the text says that nothing is installed, even if a name is
    // given. Id "R05" with the name "Spring" gives "R05 Spring", and without a name just "R05",
    // with no space left at the end.
    const std::string installedText = request.installed.releaseID.empty()
                                          ? fromQString(toQString(libraxis::text(TextId::ReleaseNoneInstalled)))
                                          : request.installed.releaseID
                                                + (request.installed.name.empty() ? "" : " " + request.installed.name);
    installedForm->addRow(toQString(libraxis::text(TextId::ReleaseLabel)), namedLabel(installed, "installedRelease", installedText));
    installedForm->addRow(toQString(libraxis::text(TextId::ReleaseDateLabel)), dateLabel(installed, "installedDate", request.installed.date));
    layout->addWidget(installed);

    auto* current = new QGroupBox(toQString(libraxis::text(TextId::ReleaseCurrentRelease)), this);
    auto* currentForm = new QFormLayout(current);
    currentForm->addRow(toQString(libraxis::text(TextId::ReleaseNameLabel)), namedLabel(current, "currentName", request.currentName));
    currentForm->addRow(toQString(libraxis::text(TextId::ReleaseDateLabel)), dateLabel(current, "currentDate", request.currentDate));
    // Adding the label to this form moves it from the dialog to the group box, while `status_`
    // goes on pointing to it for reset() and statusText().
    currentForm->addRow(toQString(libraxis::text(TextId::ReleaseStatusLabel)), status_);
    layout->addWidget(current);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = namedButton(buttons, QDialogButtonBox::Ok, "ok");
    cancel_ = namedButton(buttons, QDialogButtonBox::Cancel, "cancel");
    reset_ = namedButton(buttons, QDialogButtonBox::Reset, "reset");
    // No standard button exists for the notes, so this one is added with the action role, which
    // leaves the dialog open when it is clicked.
    notes_ = buttons->addButton(toQString(libraxis::text(TextId::ReleaseNotesTitle)), QDialogButtonBox::ActionRole);
    notes_->setObjectName("releaseNotes");
    layout->addWidget(buttons);

    // OK and Reset start as opposites: with a bad previous status the user has to press Reset
    // before the dialog can be accepted.
    ok_->setEnabled(request.previousOK);
    reset_->setEnabled(!request.previousOK);
    // Tested once, when the dialog is built; showReleaseNotes() tests again because the file may
    // have gone by the time of the click.
    notes_->setEnabled(!notesPath_.empty() && exists(notesPath_));
    ok_->setDefault(request.previousOK);

    // The box reports OK and Cancel through these two signals. Reset and the notes button have
    // other roles that neither accept nor reject, so each needs a connection of its own.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
    connect(notes_, &QPushButton::clicked, this, [this] { showReleaseNotes(); });
}

// Reads the label itself, so after a reset it gives "OK" and no longer the status from the
// request.
std::string NewReleaseProcessingDlg::statusText() const { return fromQString(status_->text()); }

// Changes only what the dialog shows and allows. The caller learns of it through statusText() and
// has to act on it.
void NewReleaseProcessingDlg::reset()
{
    status_->setText(QStringLiteral("OK"));
    ok_->setEnabled(true);
    // Makes Enter confirm the dialog, which the constructor left out while OK was disabled.
    ok_->setDefault(true);
}

void NewReleaseProcessingDlg::showReleaseNotes()
{
    if (notesPath_.empty() || !exists(notesPath_)) {
        warn(this, TextId::FileNotFound, notesPath_);
        return;
    }
    // An unset viewer and one that returns false end in the same message. The unset case is tested
    // first because calling an empty function object would throw.
    if (!viewer_ || !viewer_(notesPath_))
        warn(this, TextId::NoViewer, notesPath_);
}

// DetailsDlg ------------------------------------------------------------------

DetailsDlg::DetailsDlg(QWidget* owner, const std::vector<std::string>& updateLogPaths)
    : QDialog(owner), tabs_(new QTabWidget(this))
{
    setWindowTitle(toQString(messageBoxTitle()));
    auto* layout = new QVBoxLayout(this);
    tabs_->setObjectName("logs");
    // With a single log the tab bar disappears and only its page is seen.
    tabs_->setTabBarAutoHide(true);
    tabs_->setDocumentMode(true);
    // makePage() appends to `pages_` in the same order in which the tabs are added, so one number
    // names both the tab and its page in logTitle() and message().
    for (const std::string& path : updateLogPaths) {
        std::string title = platform::fileStem(path);
        // The tab shows the file name without directory and extension, "R05" for "logs/R05.log",
        // or the whole path when that leaves nothing.
        tabs_->addTab(makePage(path), toQString(title.empty() ? path : title));
        // The new tab is the last one. The full path tells logs apart that have the same file name
        // in different directories.
        tabs_->setTabToolTip(tabs_->count() - 1, toQString(path));
    }
    layout->addWidget(tabs_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}

// Gives a complete page even for a log that cannot be read: the details are then empty, the table
// has no rows and a message says why. One bad file therefore does not keep the other logs from
// being shown.
QWidget* DetailsDlg::makePage(const std::string& updateLogPath)
{
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    Page shown;

    std::string text;
    // Zero means the read succeeded. An empty path is not tried at all, and the size limit is
    // handed over so that the reader can apply it.
    shown.read = !updateLogPath.empty() && platform::readWholeFile(updateLogPath, text, fileSizeLimit::updateLog) == 0;
    const UpdateLogDetails details = shown.read ? parseUpdateLog(text) : UpdateLogDetails();

    auto* header = new QFormLayout;
    header->addRow(toQString(libraxis::text(TextId::ReleaseUpdateLogLabel)), namedLabel(page, "path", updateLogPath));
    header->addRow(toQString(libraxis::text(TextId::ReleaseWrittenLabel)), namedLabel(page, "dateTime", details.dateTime));
    header->addRow(toQString(libraxis::text(TextId::ReleaseLabel)), namedLabel(page, "releaseID", details.releaseID));
    header->addRow(toQString(libraxis::text(TextId::ReleaseStatusBeforeLabel)), namedLabel(page, "status", details.status));
    layout->addLayout(header);

    // Made for every page, even when there is nothing to say, so that message() has a label to
    // read; it is then empty and hidden.
    shown.message = new QLabel(page);
    shown.message->setObjectName("message");
    shown.message->setWordWrap(true);
    if (!shown.read) {
        // A path that names no existing file is reported as not found. All other failures, an
        // empty path included, are reported as a log that was not read.
        if (!updateLogPath.empty() && !exists(updateLogPath))
            shown.message->setText(toQString(replace(libraxis::text(TextId::FileNotFound), "%s", updateLogPath)));
        else
            shown.message->setText(toQString(replace(libraxis::text(TextId::UpdateLogNotRead), "%s", updateLogPath)));
    }
    shown.message->setVisible(!shown.read);
    layout->addWidget(shown.message);

    QTableWidget* table = shown.table = new QTableWidget(page);
    table->setObjectName("entries");
    // The count has to cover the column constants used below, in the order of the four headings.
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({toQString(libraxis::text(TextId::UpdateLogColumnChangeId)), toQString(libraxis::text(TextId::UpdateLogColumnReason)), toQString(libraxis::text(TextId::UpdateLogColumnResult)), toQString(libraxis::text(TextId::UpdateLogColumnMessage))});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // The rows must exist before the items are set, because a table widget ignores an item for a
    // cell outside its size.
    table->setRowCount(int(details.rows.size()));
    int row = 0;
    for (const UpdateLogRow& entry : details.rows) {
        // The log keeps result and message in one field; splitting it gives each a column of its
        // own.
        const auto [result, message] = splitResult(entry.result);
        table->setItem(row, changeIdColumn, new QTableWidgetItem(toQString(entry.changeID)));
        table->setItem(row, reasonColumn, new QTableWidgetItem(toQString(entry.reason)));
        table->setItem(row, resultColumn, new QTableWidgetItem(toQString(result)));
        table->setItem(row, messageColumn, new QTableWidgetItem(toQString(message)));
        ++row;
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    // Stored last, when its widget pointers are set. The copy holds plain pointers; the widgets
    // themselves belong to `page`.
    pages_.push_back(shown);
    return page;
}

// A number without a tab gives an empty title, whereas message() below throws.
std::string DetailsDlg::logTitle(int log) const { return fromQString(tabs_->tabText(log)); }

// The checked access throws std::out_of_range for a wrong number, a negative one included, since
// the cast turns it into a huge value.
std::string DetailsDlg::message(int log) const { return fromQString(pages_.at(std::size_t(log)).message->text()); }

// PostProcessingDlg -----------------------------------------------------------

PostProcessingDlg::PostProcessingDlg(QWidget* owner, const ProcessingSummary& summary)
    : QDialog(owner), status_(namedLabel(this, "status", summary.status)), updateLogPaths_(summary.updateLogPaths)
{
    setWindowTitle(toQString(messageBoxTitle()));
    auto* layout = new QVBoxLayout(this);

    auto* results = new QGroupBox(toQString(libraxis::text(TextId::UpdateLogResultsTitle)), this);
    auto* form = new QFormLayout(results);
    // Labels made here are children of the group box, and the names passed in are the ones
    // shownCount() can be asked for.
    const auto count = [results](const char* name, int value) {
        return namedLabel(results, name, std::to_string(value));
    };
    form->addRow(toQString(libraxis::text(TextId::UpdateLogCommandsLabel)), count("commands", summary.commandCount));
    form->addRow(toQString(libraxis::text(TextId::UpdateLogSkippedLabel)), count("skipped", summary.skippedCount));
    form->addRow(toQString(libraxis::text(TextId::UpdateLogRejectedLabel)), count("rejected", summary.rejectedCount));
    form->addRow(toQString(libraxis::text(TextId::UpdateLogFailedLabel)), count("failed", summary.failedCount));
    // The label was made as a child of the dialog, before the group box existed, and moves into
    // the group here.
    status_->setParent(results);
    form->addRow(toQString(libraxis::text(TextId::ReleaseStatusLabel)), status_);
    layout->addWidget(results);

    auto* buttons = new QDialogButtonBox(this);
    close_ = namedButton(buttons, QDialogButtonBox::Close, "close");
    details_ = buttons->addButton(toQString(libraxis::text(TextId::UpdateLogDetails)), QDialogButtonBox::ActionRole);
    details_->setObjectName("details");
    // Without logs there is nothing to open, so the button is shown but disabled.
    details_->setEnabled(!updateLogPaths_.empty());
    close_->setDefault(true);
    layout->addWidget(buttons);

    // A standard Close button carries the reject role, so closing is reported through `rejected`.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(details_, &QPushButton::clicked, this, [this] { showDetails(); });
}

// The logs are read anew each time, because the details dialog is built for this call and gone
// when it returns. exec() blocks until the user closes it, so the local object lives long enough.
void PostProcessingDlg::showDetails()
{
    if (updateLogPaths_.empty())
        return;
    DetailsDlg details(this, updateLogPaths_);
    details.exec();
}

std::string PostProcessingDlg::statusText() const { return fromQString(status_->text()); }

// The search goes through all levels of children, which it has to, as the count labels sit inside
// the group box. An unknown name gives an empty text, which differs from a shown count of "0".
std::string PostProcessingDlg::shownCount(const char* name) const
{
    const QLabel* label = findChild<QLabel*>(name);
    return label ? fromQString(label->text()) : std::string();
}

// PackageLocationsDlg ---------------------------------------------------------

PackageLocationsDlg::PackageLocationsDlg(QWidget* owner, const PackageLocations& locations, bool previousOK)
    : QDialog(owner), packageDirectory_(new QLineEdit(toQString(locations.packageDirectory), this)),
      workDirectory_(new QLineEdit(toQString(locations.workDirectory), this)),
      status_(namedLabel(this, "status", locations.status))
{
    // Both line edits are already made and filled from `locations` here; what follows names them
    // and puts them in place.
    setWindowTitle(toQString(messageBoxTitle()));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    packageDirectory_->setObjectName("packageDirectory");
    workDirectory_->setObjectName("workDirectory");
    form->addRow(toQString(libraxis::text(TextId::PackageDirectoryLabel)), packageDirectory_);
    form->addRow(toQString(libraxis::text(TextId::PackageWorkDirectoryLabel)), workDirectory_);
    form->addRow(toQString(libraxis::text(TextId::ReleaseStatusLabel)), status_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = namedButton(buttons, QDialogButtonBox::Ok, "ok");
    cancel_ = namedButton(buttons, QDialogButtonBox::Cancel, "cancel");
    reset_ = namedButton(buttons, QDialogButtonBox::Reset, "reset");
    layout->addWidget(buttons);

    // The same rule as in the release dialog: a bad previous status locks OK until Reset has been
    // pressed.
    ok_->setEnabled(previousOK);
    reset_->setEnabled(!previousOK);
    ok_->setDefault(previousOK);
    // Only the width is chosen freely. The height comes from the size hint, so this has to follow
    // the filling of the layout.
    resize(520, sizeHint().height());

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
}

// Reads the fields at the moment of the call, with the user's edits as typed: nothing is trimmed
// or checked for existence. The values are matched to the members by position, so their order must
// follow that of PackageLocations.
PackageLocations PackageLocationsDlg::locations() const
{
    return {fromQString(packageDirectory_->text()), fromQString(workDirectory_->text()), statusText()};
}

std::string PackageLocationsDlg::statusText() const { return fromQString(status_->text()); }

// Clears the status only; the directories the user has typed stay. Reset is then disabled, as the
// status is already "OK".
void PackageLocationsDlg::reset()
{
    status_->setText(QStringLiteral("OK"));
    ok_->setEnabled(true);
    ok_->setDefault(true);
    reset_->setEnabled(false);
}

// A read-only table with one row per installed release, in the order of `rows`. An empty list
// shows the headings alone.
ViewCDListDlg::ViewCDListDlg(QWidget* owner, const std::vector<InstalledReleaseRow>& rows)
    : QDialog(owner), table_(new QTableWidget(this))
{
    setWindowTitle(toQString(messageBoxTitle()));
    auto* layout = new QVBoxLayout(this);
    table_->setObjectName("releases");
    // The font's name comes from the resource texts, so it can be changed there without touching
    // this code.
    table_->setFont(QFont(toQString(libraxis::text(TextId::FontName))));
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels(
        {toQString(libraxis::text(TextId::ColumnReleaseId)), toQString(libraxis::text(TextId::ColumnName)), toQString(libraxis::text(TextId::ColumnInstalledOn))});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Sized before the loop, since items for rows that do not exist would not be taken.
    table_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const InstalledReleaseRow& release = rows[std::size_t(row)];
        table_->setItem(row, 0, new QTableWidgetItem(toQString(release.releaseID)));
        table_->setItem(row, 1, new QTableWidgetItem(toQString(release.name)));
        // Shown in the locale's form; an install date that is not in ISO form appears as it was
        // stored.
        table_->setItem(row, 2, new QTableWidgetItem(localDate(release.installDate)));
    }
    table_->resizeColumnsToContents();
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(this);
    // The default button lets Enter close the list. Its click arrives as `rejected`, which is why
    // that is the one signal connected below.
    namedButton(buttons, QDialogButtonBox::Close, "close")->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 300);
}

} // namespace libraxis
