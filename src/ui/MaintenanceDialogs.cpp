/*
 * Shows a small form for a bookshelf's name and data file and hands both back as trimmed text. The
 * constructor fills the fields from the preset and connects Browse to browse(), which asks the
 * replaceable chooser for a path and writes the answer into the file field. The caller runs the
 * dialog and reads entered() once it was accepted. Neither value is checked here, so both can come
 * back empty.
 */
#include "ui/MaintenanceDialogs.h"

#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace libraxis {

AddNewBookshelfDlg::AddNewBookshelfDlg(QWidget* owner, const NewBookshelf& preset)
    : QDialog(owner), name_(new QLineEdit(toQString(preset.name), this)),
      file_(new QLineEdit(toQString(preset.dataFile), this)),
      browse_(new QPushButton(toQString(libraxis::text(TextId::BookshelfBrowseButton)), this)),
      chooser_([](QWidget* parent, const QString& caption, const QString& start) {
          // A new file may be named as well as an existing one chosen.
          return QFileDialog::getSaveFileName(parent, caption, start, toQString(libraxis::text(TextId::BookshelfDataFileFilter)), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
      }),
      start_(QDir::homePath())
{
    setObjectName("AddNewBookshelfDlg");
    setWindowTitle(programTitle(libraxis::text(TextId::BookshelfAddTitle)));
    setHelpSection(this, QStringLiteral("Add Bookshelf"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_->setObjectName("name");
    file_->setObjectName("dataFile");
    file_->setMinimumWidth(file_->fontMetrics().averageCharWidth() * 40);
    auto* nameLabel = new QLabel(toQString(libraxis::text(TextId::BookshelfNameLabel)), this);
    nameLabel->setBuddy(name_);
    form->addRow(nameLabel, name_);
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    file_->setParent(fileRow);
    fileLayout->addWidget(file_, 1);
    browse_->setObjectName("browse");
    // QDialog makes its push buttons auto-default; with that off, Browse does not become the
    // button that Enter presses.
    browse_->setAutoDefault(false);
    browse_->setParent(fileRow);
    fileLayout->addWidget(browse_);
    auto* fileLabel = new QLabel(toQString(libraxis::text(TextId::BookshelfDataFileLabel)), this);
    // The buddy is the line edit and not the row around it, so the label's shortcut key lands in
    // the field.
    fileLabel->setBuddy(file_);
    form->addRow(fileLabel, fileRow);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    name_->setFocus();
}

NewBookshelf AddNewBookshelfDlg::entered() const
{
    return {fromQString(name_->text().trimmed()), fromQString(file_->text().trimmed())};
}

void AddNewBookshelfDlg::browse()
{
    const QString entered = file_->text().trimmed();
    QString start = entered.contains(QLatin1Char('/')) ? entered : QDir(start_).filePath(entered.isEmpty() ? QStringLiteral("*.lbs") : entered);
    const QString chosen = chooser_(this, toQString(libraxis::text(TextId::SelectFileTitle)), start);
    // An empty answer means the file window was cancelled, and the field keeps its text.
    if (!chosen.isEmpty())
        file_->setText(QDir::toNativeSeparators(chosen));
}

} // namespace libraxis
