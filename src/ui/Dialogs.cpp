/*
 * Converts between the program's byte strings and Qt's strings and builds its small windows on top
 * of that. A constructor creates the widgets as children of the window, which deletes them with
 * itself; the opener then fills in texts through the setters and reads the answers back through
 * the getters. Most windows end through the shared OK and Cancel buttons and QDialog's own
 * results. Two depart from that: the progress window turns a cancel into a flag and stays open,
 * and the password window refuses to accept until both texts agree.
 */
#include "ui/Dialogs.h"

#include "common/ResourceTexts.h"
#include "port/UserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>

namespace libraxis {

QString toQString(const std::string& text)
{
    // File texts are UTF-8 when valid, otherwise written by Windows tools.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result as a QString makes the decoder run here; hasError says nothing about this
    // text before that. Being stateless, the decoder also reports a sequence cut off at the end as
    // an error, so a lone byte 0xE9 goes on to the Windows decoding and becomes "é".
    QString result = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!utf8.hasError())
        return result;
    QStringDecoder windows("windows-1252");
    // Qt may lack this code page, depending on how it was built. Latin-1 then keeps every byte
    // readable as one character, but differs from 0x80 to 0x9F: 0x80 is the euro sign in
    // windows-1252 and a control character in Latin-1.
    if (windows.isValid())
        return windows.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string fromQString(const QString& text)
{
    // The result is UTF-8 whatever the text was read from, so an "é" that came in as one byte goes
    // out as two.
    return text.toStdString();
}

QString programTitle(const std::string& ownTitle)
{
    const QString name = toQString(messageBoxTitle());
    const QString own = toQString(ownTitle);
    // A title that already ends with the name is not given it twice: with the name "N", "About N"
    // stays as it is and "About" becomes "About — N". An empty name counts as the end of any
    // title, so no dash is left dangling.
    if (own.isEmpty() || own.endsWith(name))
        return own.isEmpty() ? name : own;
    return own + QStringLiteral(" \u2014 ") + name;
}

namespace {

QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept and reject are virtual, so a window that overrides them gets its own version on a
    // click, even though the connection is made while its constructor runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

OneLineEntryDlg::OneLineEntryDlg(const std::string& title, const std::string& prompt, QWidget* owner)
    : QDialog(owner), entry_(new QLineEdit(this))
{
    setWindowTitle(programTitle(title));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt.empty() ? toQString(libraxis::text(TextId::TextWindowEnterText)) : toQString(prompt), this);
    label->setObjectName("prompt");
    layout->addWidget(label);
    entry_->setObjectName("entry");
    layout->addWidget(entry_);
    layout->addWidget(okCancel(this));
    entry_->setFocus();
}

void OneLineEntryDlg::setEntry(const std::string& text) { entry_->setText(toQString(text)); }
std::string OneLineEntryDlg::getEntry() const { return fromQString(entry_->text()); }
// Only the display changes; getEntry returns the typed text either way.
void OneLineEntryDlg::setPassword(bool hidden) { entry_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal); }

LocationDlg::LocationDlg(const std::string& title, const std::string& prompt, QWidget* owner)
    : QDialog(owner), entry_(new QLineEdit(this)), browse_(new QPushButton(toQString(libraxis::text(TextId::FolderBrowseButton)), this)),
      chooser_([](QWidget* parent, const QString& caption, const QString& start) {
          return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
      })
{
    setWindowTitle(programTitle(title));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt.empty() ? toQString(libraxis::text(TextId::FolderLabel)) : toQString(prompt), this);
    label->setObjectName("prompt");
    label->setBuddy(entry_);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    entry_->setObjectName("entry");
    entry_->setAccessibleName(toQString(libraxis::text(TextId::FolderWindowTitle)));
    entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 48);
    row->addWidget(entry_, 1);
    browse_->setObjectName("browse");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // Browse instead of OK.
    browse_->setAutoDefault(false);
    row->addWidget(browse_);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    entry_->setFocus();
}

void LocationDlg::setEntry(const std::string& text) { entry_->setText(toQString(text)); }
std::string LocationDlg::getEntry() const { return fromQString(entry_->text()); }

void LocationDlg::browse()
{
    // The chooser opens at the entered folder, or at its nearest existing parent.
    QString start = entry_->text().trimmed();
    // Climbs one folder at a time: for "/data/books/new" with only "/data" present, it tries
    // "/data/books" and stops at "/data". A root is its own parent, so without the comparison
    // below a root that does not exist would loop forever.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString parent = QFileInfo(start).absolutePath();
        if (parent == QFileInfo(start).absoluteFilePath())
            break;
        start = parent;
    }
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString chosen = chooser_(this, toQString(libraxis::text(TextId::FolderChooseTitle)), start);
    // An empty result means the chooser was cancelled, and the entry keeps what was typed.
    if (!chosen.isEmpty())
        entry_->setText(QDir::toNativeSeparators(chosen));
}

ListDlg::ListDlg(QWidget* owner, const std::string& title, const std::string& checkLabel)
    : QDialog(owner), prompt_(new QLabel(this)), list_(new QListWidget(this)), check_(new QCheckBox(this))
{
    setWindowTitle(programTitle(title));
    auto* layout = new QVBoxLayout(this);
    prompt_->setObjectName("prompt");
    prompt_->setWordWrap(true);
    prompt_->hide();
    layout->addWidget(prompt_);
    list_->setObjectName("list");
    layout->addWidget(list_);
    check_->setObjectName("check");
    check_->setText(toQString(checkLabel));
    check_->setVisible(!checkLabel.empty());
    layout->addWidget(check_);
    layout->addWidget(okCancel(this));
    // A double click or Enter on a row chooses it, also the row that only has
    // the keyboard focus (nothing preselected): that row is what the user sees.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The row must be selected before accept, because selectedRows reports selected rows and
        // not the current one.
        if (item)
            item->setSelected(true);
        accept();
    });
}

void ListDlg::add(const std::string& text) { list_->addItem(toQString(text)); }

void ListDlg::setPrompt(const std::string& text)
{
    prompt_->setText(toQString(text));
    prompt_->setVisible(!text.empty());
}

void ListDlg::selectRow(std::size_t row)
{
    // A row past the end, which includes any row of an empty list, is ignored, so rows have to be
    // added before one is selected.
    if (row < std::size_t(list_->count()))
        list_->setCurrentRow(int(row));
}

std::vector<std::size_t> ListDlg::selectedRows() const
{
    std::vector<std::size_t> rows;
    // Walking the rows gives the numbers in ascending order; the result is empty when nothing is
    // selected.
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            rows.push_back(std::size_t(row));
    return rows;
}

// isHidden tells only whether the box itself was hidden. isVisible would also be false once the
// window has closed, which is when an opener usually asks.
bool ListDlg::isChecked() const { return !check_->isHidden() && check_->isChecked(); }

MyMessageBox::MyMessageBox(QWidget* owner, const std::string& title, const std::string& message,
                           const std::string& button1, const std::string& button2)
    : QDialog(owner), message_(new QLabel(this))
{
    setWindowTitle(programTitle(title));
    auto* layout = new QVBoxLayout(this);
    message_->setObjectName("message");
    message_->setText(toQString(message));
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* buttons = new QDialogButtonBox(this);
    auto* first = buttons->addButton(toQString(button1), QDialogButtonBox::AcceptRole);
    auto* second = buttons->addButton(toQString(button2), QDialogButtonBox::RejectRole);
    first->setObjectName("button1");
    second->setObjectName("button2");
    // The results are set by hand, and the roles above only place the buttons. Escape or closing
    // the window still gives QDialog's 0, so an opener has three results to handle.
    connect(first, &QPushButton::clicked, this, [this] { done(1); });
    connect(second, &QPushButton::clicked, this, [this] { done(2); });
    layout->addWidget(buttons);
}

void MyMessageBox::setMessage(const std::string& text) { message_->setText(toQString(text)); }

ProgressBar2::ProgressBar2(QWidget* owner, const std::string& title)
    : QDialog(owner), status_(new QLabel(this)), bar_(new QProgressBar(this))
{
    setWindowTitle(programTitle(title));
    auto* layout = new QVBoxLayout(this);
    status_->setObjectName("status");
    // A status line may be long (a waiting change names its holder and the
    // installation): it wraps instead of widening the window off the screen.
    status_->setWordWrap(true);
    status_->setMinimumWidth(440);
    status_->setAccessibleName(toQString(title));
    layout->addWidget(status_);
    bar_->setObjectName("bar");
    bar_->setAccessibleName(programTitle(title));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(bar_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { cancel(); });
    layout->addWidget(buttons);
}

void ProgressBar2::setStatusLine(const std::string& text)
{
    status_->setText(toQString(text));
    // A line that wraps to more lines than the window has room for makes it taller.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // The window only grows; a shorter line later leaves the height as it is, so the window does
    // not jump with each status.
    if (needed > height())
        resize(width(), needed);
}

void ProgressBar2::setRange(unsigned short low, unsigned short high)
{
    // The range has to come first, since the bar ignores a value outside its current range: going
    // from 0–100 to 200–300, a value of 200 would be dropped.
    bar_->setRange(low, high);
    bar_->setValue(low);
}

void ProgressBar2::step()
{
    // The bar wraps to its start when a step passes the end, as a platform bar does.
    int next = bar_->value() + step_;
    // The start counts as the position after the end, hence the 1. In a range of 0 to 100 with a
    // step of 10, 95 leads to 105 and then to 4.
    if (next > bar_->maximum())
        next = bar_->minimum() + (next - bar_->maximum() - 1);
    bar_->setValue(next);
}

void ProgressBar2::closeEvent(QCloseEvent* event)
{
    cancel();
    // Ignoring the event keeps the window open. A close() call by the opener arrives here too and
    // is refused, so the window has to be ended in another way, such as hide().
    event->ignore();
}

FindBookshelfFileDlg::FindBookshelfFileDlg(QWidget* owner)
    : QDialog(owner), title_(new QLabel(this)), description_(new QLabel(this)), message_(new QLabel(this)),
      entry_(new QLineEdit(this))
{
    setWindowTitle(programTitle());
    auto* layout = new QVBoxLayout(this);
    title_->setObjectName("title");
    description_->setObjectName("description");
    message_->setObjectName("message");
    message_->setWordWrap(true);
    entry_->setObjectName("entry");
    layout->addWidget(title_);
    layout->addWidget(description_);
    layout->addWidget(message_);
    layout->addWidget(entry_);
    layout->addWidget(okCancel(this));
}

// This is a label inside the window; the caption stays the program's name.
void FindBookshelfFileDlg::setTitle(const std::string& text) { title_->setText(toQString(text)); }
void FindBookshelfFileDlg::setDescription(const std::string& text) { description_->setText(toQString(text)); }
void FindBookshelfFileDlg::setMessage(const std::string& text) { message_->setText(toQString(text)); }
void FindBookshelfFileDlg::setEntry(const std::string& text) { entry_->setText(toQString(text)); }
std::string FindBookshelfFileDlg::getEntry() const { return fromQString(entry_->text()); }

ChangePasswordDlg::ChangePasswordDlg(QWidget* owner, std::function<void()> mismatch)
    : QDialog(owner), first_(new QLineEdit(this)), second_(new QLineEdit(this)), mismatch_(std::move(mismatch))
{
    setWindowTitle(programTitle(fromQString(toQString(libraxis::text(TextId::PasswordWindowTitle)))));
    auto* layout = new QVBoxLayout(this);
    auto* firstLabel = new QLabel(toQString(libraxis::text(TextId::PasswordNewLabel)), this);
    firstLabel->setBuddy(first_);
    layout->addWidget(firstLabel);
    first_->setObjectName("first");
    first_->setEchoMode(QLineEdit::Password);
    layout->addWidget(first_);
    auto* secondLabel = new QLabel(toQString(libraxis::text(TextId::PasswordAgainLabel)), this);
    secondLabel->setBuddy(second_);
    layout->addWidget(secondLabel);
    second_->setObjectName("second");
    second_->setEchoMode(QLineEdit::Password);
    layout->addWidget(second_);
    QDialogButtonBox* buttons = okCancel(this);
    // ok_ is null up to here, so the connections and the first updateOk, which use it, have to
    // follow.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName("ok");
    layout->addWidget(buttons);
    connect(first_, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(second_, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
    first_->setFocus();
}

void ChangePasswordDlg::updateOk()
{
    // An empty password would lock the mode for good.
    ok_->setEnabled(!first_->text().isEmpty() && !second_->text().isEmpty());
}

void ChangePasswordDlg::accept()
{
    // Enter reaches accept() past a disabled OK button.
    if (!ok_->isEnabled())
        return;
    // The comparison is exact, so a difference in case or a trailing space counts. Returning
    // without QDialog::accept keeps the window open, and an accepted window therefore holds two
    // equal, non-empty texts.
    if (first_->text() != second_->text()) {
        if (mismatch_)
            mismatch_();
        else
            QMessageBox::warning(this, programTitle(), toQString(libraxis::text(TextId::PasswordsDiffer)));
        second_->setFocus();
        second_->selectAll();
        return;
    }
    QDialog::accept();
}

std::string ChangePasswordDlg::first() const { return fromQString(first_->text()); }
std::string ChangePasswordDlg::second() const { return fromQString(second_->text()); }

LiteStartupDlg::LiteStartupDlg(QWidget* owner, bool doNotShowAgain) : QDialog(owner), box_(new QCheckBox(this))
{
    setWindowTitle(programTitle());
    auto* layout = new QVBoxLayout(this);
    box_->setObjectName("doNotShowAgain");
    box_->setText(toQString(libraxis::text(TextId::WelcomeDoNotShowAgain)));
    box_->setChecked(doNotShowAgain);
    layout->addWidget(box_);
    layout->addWidget(okCancel(this));
}

// The box can be read after Cancel as well as after OK; what the answer then means is up to the
// opener.
bool LiteStartupDlg::doNotShowAgain() const { return box_->isChecked(); }

} // namespace libraxis

namespace libraxis {

AboutDialog::AboutDialog(QWidget* owner, const AboutRequest& request) : QDialog(owner)
{
    setObjectName("about");
    setWindowTitle(programTitle(request.title));
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    // An application without an icon of its own shows the style's information icon instead.
    const QIcon programIcon = QApplication::windowIcon().isNull()
                                  ? style()->standardIcon(QStyle::SP_MessageBoxInformation)
                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    // The pairs point into the request and the labels take converted copies, so the request is
    // needed only while the constructor runs. The first part of a pair becomes the label's object
    // name.
    for (const auto& [name, text] : {std::pair{"program", &request.program}, std::pair{"version", &request.version},
                                     std::pair{"mode", &request.mode}}) {
        auto* label = new QLabel(toQString(*text), this);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(buttons);
    layout->addLayout(texts);
}

} // namespace libraxis
