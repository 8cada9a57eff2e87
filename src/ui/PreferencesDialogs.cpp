/*
 * Builds three option windows from shared helpers: one for the view preferences, one for the notes
 * file extension and one for the installation directories. Each constructor copies the given
 * values into its fields, and a const getter later builds a new value from what the fields hold,
 * so the caller's data is not touched and a cancelled window needs no undoing. The preference
 * boxes carry their numbers as item data, which is what keeps the order on screen apart from the
 * numbers stored.
 */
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

QString uiText(TextId id) { return toQString(libraxis::text(id)); }

// One entry of a box: the text shown and the number that stands for it in the preferences. The
// number travels as item data, so entries can be reordered freely, but changing a number changes
// what stored preferences mean.
struct Choice {
    TextId label;
    int value;
};

// The choices of each box, in the order the window offers them.
constexpr Choice labelChoices[] = {{TextId::PreferencesTitle, 0}, {TextId::PreferencesDescription, 1}, {TextId::PreferencesPublicationNumber, 2}};
// Position and number differ on purpose here: the first entry has number 1 and the last has 0.
// Code must go through the item data and not the index.
constexpr Choice viewChoices[] = {{TextId::PreferencesList, 1}, {TextId::PreferencesName, 2}, {TextId::PreferencesIcon, 0}};
constexpr Choice filterChoices[] = {{TextId::PreferencesGeneralAvailability, 1}, {TextId::PreferencesDistributor, 3}, {TextId::PreferencesInternal, 4}, {TextId::PreferencesService, 2}, {TextId::PreferencesAll, 5}};
constexpr Choice sortChoices[] = {{TextId::PreferencesNone, 0}, {TextId::PreferencesTitle, 3}, {TextId::PreferencesDescription, 1}, {TextId::PreferencesPublicationNumberKey, 7},
                                  {TextId::PreferencesSecurity, 6}, {TextId::PreferencesType, 5}, {TextId::PreferencesFileName, 2}};

// Fills a box from one of the tables above, whose length n is deduced from the array. findData()
// turns the current number into a position: with filterChoices, 4 is found at index 2. An unknown
// number such as 9 gives -1, which max() raises to 0, so the box then holds the number of its
// first entry, 1, and PreferencesDlg::values() reports that one instead of 9.
template <std::size_t n>
QComboBox* choiceBox(QWidget* parent, const char* name, const Choice (&choices)[n], int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const Choice& choice : choices)
        box->addItem(uiText(choice.label), choice.value);
    // A stored value the window does not offer shows the first choice.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

// The box is a child of the dialog, which therefore deletes it. The caller still has to add it to
// a layout.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Serves rows whose field is a single widget. The CD drive row, a field with a button beside it,
// is put together by hand because its label's buddy is not the widget placed in the form.
void addRow(QFormLayout* form, TextId labelId, QWidget* field)
{
    auto* label = new QLabel(uiText(labelId), field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

// Serves both preference windows; offerFilter decides whether the filter box exists. Without it
// filter_ keeps its null initializer, which values() and users of filterBox() have to allow for.
PreferencesDlg::PreferencesDlg(QWidget* owner, const ViewPreferences& values, bool offerFilter)
    : QDialog(owner), given_(values), label_(choiceBox(this, "label", labelChoices, values.label)),
      view_(choiceBox(this, "view", viewChoices, numberOf(values.view))),
      sort_(choiceBox(this, "sort", sortChoices, numberOf(values.sort))),
      toolBar_(new QCheckBox(uiText(TextId::PreferencesShowToolBar), this))
{
    // The object name tells the two variants apart, so code that looks the window up by name must
    // know which one was opened.
    setObjectName(offerFilter ? "PreferencesServiceDlg" : "PreferencesDlg");
    setWindowTitle(programTitle(libraxis::text(TextId::PreferencesWindowTitle)));
    setHelpSection(this, "Preferences");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    addRow(form, TextId::PreferencesLabelLabel, label_);
    addRow(form, TextId::PreferencesViewLabel, view_);
    // Created here and not in the initializer list because it is optional; its row goes between
    // view and sort.
    if (offerFilter) {
        filter_ = choiceBox(this, "filter", filterChoices, numberOf(values.filter));
        addRow(form, TextId::PreferencesFilterLabel, filter_);
    }
    addRow(form, TextId::PreferencesSortLabel, sort_);
    layout->addLayout(form);
    toolBar_->setObjectName("toolBar");
    toolBar_->setChecked(values.toolBar);
    layout->addWidget(toolBar_);
    layout->addWidget(okCancel(this));
    label_->setFocus();
}

ViewPreferences PreferencesDlg::values() const
{
    // Starting from a copy of the given values keeps whatever the window does not offer. A filter
    // given as number 4 comes back as 4 when there is no filter box.
    ViewPreferences chosen = given_;
    chosen.label = label_->currentData().toInt();
    chosen.view = choiceFromNumber<ViewType>(view_->currentData().toInt());
    if (filter_)
        chosen.filter = choiceFromNumber<AccessType>(filter_->currentData().toInt());
    chosen.sort = choiceFromNumber<CompareType>(sort_->currentData().toInt());
    chosen.toolBar = toolBar_->isChecked();
    return chosen;
}

// Edits one text, the extension of the notes files. It is returned as typed apart from outer
// spaces; a leading dot is neither added nor removed.
SettingsDialog::SettingsDialog(QWidget* owner, const std::string& notesExtension)
    : QDialog(owner), extension_(new QLineEdit(toQString(notesExtension), this))
{
    setObjectName("SettingsDialog");
    setWindowTitle(programTitle(libraxis::text(TextId::SettingsWindowTitle)));
    setHelpSection(this, "Settings");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    extension_->setObjectName("notesExtension");
    extension_->setToolTip(uiText(TextId::PreferencesNotesExtensionHint));
    addRow(form, TextId::PreferencesNotesExtensionLabel, extension_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    extension_->setFocus();
}

std::string SettingsDialog::notesExtension() const { return fromQString(extension_->text().trimmed()); }

// Edits the three directories as free text; only the CD drive field has a Browse button. The typed
// paths are not checked for existence when the window is accepted.
ShowDirectoriesDlg::ShowDirectoriesDlg(QWidget* owner, const DirectoryChoices& directories)
    : QDialog(owner), cdDrive_(new QLineEdit(toQString(directories.cdDrive), this)),
      appBase_(new QLineEdit(toQString(directories.appBase), this)),
      localBase_(new QLineEdit(toQString(directories.localBase), this)), browse_(new QPushButton(uiText(TextId::BookshelfBrowseButton), this)),
      chooser_([](QWidget* parent, const QString& caption, const QString& start) {
          return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
      })
{
    setObjectName("ShowDirectoriesDlg");
    setWindowTitle(programTitle(libraxis::text(TextId::DirectoriesWindowTitle)));
    setHelpSection(this, "Directories");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Measured once on the CD drive field and applied to all three, so they share a minimum width
    // of 48 average characters.
    const int width = cdDrive_->fontMetrics().averageCharWidth() * 48;
    // The first element spells out std::pair to fix the type of the list; the bare braces after it
    // rely on that.
    for (auto [field, name] : {std::pair{cdDrive_, "cdDrive"}, {appBase_, "appBase"}, {localBase_, "localBase"}}) {
        field->setObjectName(name);
        // The limit of 260 holds for text set by code as well as for typed text, so Qt also cuts a
        // longer path coming from Browse.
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
    auto* cdLabel = new QLabel(uiText(TextId::DirectoriesCdDriveLabel), this);
    cdLabel->setBuddy(cdDrive_);
    form->addRow(cdLabel, cdRow);
    addRow(form, TextId::DirectoriesAppBaseLabel, appBase_);
    addRow(form, TextId::DirectoriesLocalBaseLabel, localBase_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // The chooser is looked up at the click, so one set after construction is used. It opens at
    // the directory in the field if that exists and at the root otherwise: with "/media/cd" not
    // present, it starts at "/". Cancelling leaves the field alone.
    connect(browse_, &QPushButton::clicked, this, [this] {
        QString start = cdDrive_->text().trimmed();
        if (start.isEmpty() || !QDir(start).exists())
            start = QDir::rootPath();
        const QString chosen = chooser_(this, uiText(TextId::DirectoriesChooseDirectory), start);
        if (!chosen.isEmpty())
            cdDrive_->setText(QDir::toNativeSeparators(chosen));
    });
    cdDrive_->setFocus();
}

DirectoryChoices ShowDirectoriesDlg::directories() const
{
    // The values are passed by position, so their order has to match that of DirectoryChoices: CD
    // drive, application base, local base.
    return {fromQString(cdDrive_->text().trimmed()), fromQString(appBase_->text().trimmed()),
            fromQString(localBase_->text().trimmed())};
}

} // namespace libraxis
