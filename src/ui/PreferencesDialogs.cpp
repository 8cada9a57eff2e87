#include "ui/PreferencesDialogs.h"

#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace libraxis {
namespace {

QString text(unsigned long id) { return toQString(LoadStringA(id)); }

struct Choice {
    unsigned long label;
    int value;
};

// The choices of each box, in the order the window offers them.
constexpr Choice labelChoices[] = {{12535, 0}, {12536, 1}, {12537, 2}};
constexpr Choice viewChoices[] = {{12538, 1}, {12539, 2}, {12540, 0}};
constexpr Choice filterChoices[] = {{12541, 1}, {12542, 3}, {12543, 4}, {12544, 2}, {12545, 5}};
constexpr Choice sortChoices[] = {{12546, 0}, {12535, 3}, {12536, 1}, {12547, 7},
                                  {12548, 6}, {12549, 5}, {12550, 2}};

template <std::size_t n>
QComboBox* choiceBox(QWidget* parent, const char* name, const Choice (&choices)[n], int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const Choice& choice : choices)
        box->addItem(text(choice.label), choice.value);
    // A stored value the window does not offer shows the first choice.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void addRow(QFormLayout* form, unsigned long labelId, QWidget* field)
{
    auto* label = new QLabel(text(labelId), field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

PreferencesDlg::PreferencesDlg(QWidget* owner, const ViewPreferences& values, bool offerFilter)
    : QDialog(owner), given_(values), label_(choiceBox(this, "label", labelChoices, values.label)),
      view_(choiceBox(this, "view", viewChoices, values.view)), sort_(choiceBox(this, "sort", sortChoices, values.sort)),
      toolBar_(new QCheckBox(text(12534), this))
{
    setObjectName(offerFilter ? "PreferencesServiceDlg" : "PreferencesDlg");
    setWindowTitle(programTitle(LoadStringA(12529)));
    setHelpSection(this, "Preferences");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    addRow(form, 12530, label_);
    addRow(form, 12531, view_);
    if (offerFilter) {
        filter_ = choiceBox(this, "filter", filterChoices, values.filter);
        addRow(form, 12532, filter_);
    }
    addRow(form, 12533, sort_);
    layout->addLayout(form);
    toolBar_->setObjectName("toolBar");
    toolBar_->setChecked(values.toolBar);
    layout->addWidget(toolBar_);
    layout->addWidget(okCancel(this));
    label_->setFocus();
}

ViewPreferences PreferencesDlg::values() const
{
    ViewPreferences chosen = given_;
    chosen.label = label_->currentData().toInt();
    chosen.view = view_->currentData().toInt();
    if (filter_)
        chosen.filter = filter_->currentData().toInt();
    chosen.sort = sort_->currentData().toInt();
    chosen.toolBar = toolBar_->isChecked();
    return chosen;
}

SettingsDialog::SettingsDialog(QWidget* owner, const std::string& notesExtension)
    : QDialog(owner), extension_(new QLineEdit(toQString(notesExtension), this))
{
    setObjectName("SettingsDialog");
    setWindowTitle(programTitle(LoadStringA(12551)));
    setHelpSection(this, "Settings");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    extension_->setObjectName("notesExtension");
    extension_->setToolTip(text(12568));
    addRow(form, 12552, extension_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    extension_->setFocus();
}

std::string SettingsDialog::notesExtension() const { return fromQString(extension_->text().trimmed()); }

ShowDirectoriesDlg::ShowDirectoriesDlg(QWidget* owner, const DirectoryChoices& directories)
    : QDialog(owner), cdDrive_(new QLineEdit(toQString(directories.cdDrive), this)),
      appBase_(new QLineEdit(toQString(directories.appBase), this)),
      localBase_(new QLineEdit(toQString(directories.localBase), this)), browse_(new QPushButton(text(12510), this)),
      chooser_([](QWidget* parent, const QString& caption, const QString& start) {
          return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
      })
{
    setObjectName("ShowDirectoriesDlg");
    setWindowTitle(programTitle(LoadStringA(12553)));
    setHelpSection(this, "Directories");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const int width = cdDrive_->fontMetrics().averageCharWidth() * 48;
    for (auto [field, name] : {std::pair{cdDrive_, "cdDrive"}, {appBase_, "appBase"}, {localBase_, "localBase"}}) {
        field->setObjectName(name);
        field->setMaxLength(maxPathLength);
        field->setMinimumWidth(width);
    }
    // The CD drive is a directory on this system: the medium's mount point.
    auto* cdRow = new QWidget(this);
    auto* cdLayout = new QHBoxLayout(cdRow);
    cdLayout->setContentsMargins(0, 0, 0, 0);
    cdDrive_->setParent(cdRow);
    cdLayout->addWidget(cdDrive_, 1);
    browse_->setObjectName("browse");
    browse_->setAutoDefault(false);
    browse_->setParent(cdRow);
    cdLayout->addWidget(browse_);
    auto* cdLabel = new QLabel(text(12554), this);
    cdLabel->setBuddy(cdDrive_);
    form->addRow(cdLabel, cdRow);
    addRow(form, 12555, appBase_);
    addRow(form, 12556, localBase_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    connect(browse_, &QPushButton::clicked, this, [this] {
        QString start = cdDrive_->text().trimmed();
        if (start.isEmpty() || !QDir(start).exists())
            start = QDir::rootPath();
        const QString chosen = chooser_(this, text(12557), start);
        if (!chosen.isEmpty())
            cdDrive_->setText(QDir::toNativeSeparators(chosen));
    });
    cdDrive_->setFocus();
}

DirectoryChoices ShowDirectoriesDlg::directories() const
{
    return {fromQString(cdDrive_->text().trimmed()), fromQString(appBase_->text().trimmed()),
            fromQString(localBase_->text().trimmed())};
}

} // namespace libraxis
