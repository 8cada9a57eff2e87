/*
 * Builds the Qt windows for editing library entries, naming a new container, moving a book and
 * acting on books picked from a list. Each window fills its controls from constructor arguments,
 * and after OK the caller reads plain data back through values(), answer() or target(). The entry
 * windows and the selection window keep a reference to their request and call functions stored in
 * it, so the request must outlive them. In the selection window a sort or filter choice ends in
 * reshow(), which rebuilds the model's list of request row numbers. Its two views share that model
 * and one selection, so act() works the same from either.
 */
#include "ui/EntryDialogs.h"

#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace libraxis {

namespace {

QString uiText(TextId id) { return toQString(libraxis::text(id)); }

// Gives -1 both for a box the window's kind lacks and for a box with nothing selected. The "no
// choice" rows carry -1 as well, so callers see one value for every form of no selection.
int handleOf(const QComboBox* box)
{
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
}

} // namespace

// The handle decides the match, so a row already in the box keeps its old text even if the new
// text differs. For a box with handles -1, 3 and 8 and a row with handle 12, findData gives -1,
// the row is appended, count becomes 4 and index 3 is selected.
void selectChoice(QComboBox* box, const ChoiceRow& row)
{
    int at = box->findData(row.handle);
    if (at < 0) {
        box->addItem(toQString(row.text), row.handle);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// ---- the entry windows --------------------------------------------------------

EntryDialog::EntryDialog(QWidget* owner, const EntryFormRequest& request, Refusal refuse)
    : QDialog(owner), request_(request), refuse_(std::move(refuse))
{
    // The kind decides which controls exist. Those left out stay null, and values() and field()
    // rely on that. request_ is a reference that values() and the button handlers read later, so
    // the caller must keep the request alive as long as the window.
    const bool isGroup = request.kind == EntryKind::group;
    const bool isBook = request.kind == EntryKind::book;
    setObjectName(isGroup ? "editGroup" : isBook ? "editBook" : "editProgram");
    setWindowTitle(programTitle(request.title));
    const EntryFormValues& v = request.values;

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    if (!isGroup) {
        fileName_ = new QLineEdit(toQString(v.fileName), this);
        fileName_->setObjectName("fileName");
        browse_ = new QPushButton(uiText(TextId::EntryBrowseButton), this);
        browse_->setObjectName("browse");
        // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
        // press this button instead of OK.
        browse_->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(fileName_, 1);
        row->addWidget(browse_);
        auto* label = new QLabel(uiText(TextId::EntryFileNameLabel), this);
        label->setBuddy(fileName_);
        form->addRow(label, row);
        connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    }
    title_ = addLine(form, TextId::EntryTitleLabel, v.title, "title");
    description_ = addLine(form, TextId::EntryDescriptionLabel, v.description, "description");
    if (!isGroup) {
        documentNumber_ = addLine(form, TextId::EntryDocumentNumberLabel, v.documentNumber, "documentNumber");
        revision_ = addLine(form, TextId::EntryRevisionLabel, v.revision, "revision");
        cdromLabel_ = addLine(form, TextId::EntryCdRomLabelLabel, v.cdromLabel, "cdromLabel");
        category_ = addLine(form, TextId::EntryCategoryLabel, v.category, "category");
        // Typing is limited to text that can become a number from 0 to 2147483647. An empty field
        // is still possible, and accept() does not ask the validator; values() passes the category
        // on as text.
        category_->setValidator(new QIntValidator(0, 2147483647, category_));
    }
    lastChangeID_ = addLine(form, TextId::EntryLastChangeIdLabel, v.lastChangeID, "lastChangeID");
    if (request.kind == EntryKind::program)
        parameters_ = addLine(form, TextId::EntryParametersLabel, v.parameters, "parameters");

    if (!isGroup) {
        directory_ = new QComboBox(this);
        directory_->setObjectName("directory");
        // Index 0 must be this row, because the fallback below selects index 0 when the entry's
        // directory is not in the list.
        directory_->addItem(uiText(TextId::EntryNoChoice), -1);
        for (const ChoiceRow& row : request.directories)
            directory_->addItem(toQString(row.text), row.handle);
        // findData gives -1 for an unknown handle, which max turns into 0. With directories 3 and
        // 8 and a stored value of 5, the box shows "no choice" and values() reports -1.
        directory_->setCurrentIndex(std::max(0, directory_->findData(v.directory)));
        newDirectory_ = new QPushButton(uiText(TextId::EntryNewDirectoryButton), this);
        newDirectory_->setObjectName("newDirectory");
        newDirectory_->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(directory_, 1);
        row->addWidget(newDirectory_);
        auto* label = new QLabel(uiText(TextId::EntryDirectoryLabel), this);
        label->setBuddy(directory_);
        form->addRow(label, row);
        connect(newDirectory_, &QPushButton::clicked, this, [this] { addDirectory(); });
    }
    group_ = new QComboBox(this);
    group_->setObjectName("group");
    group_->addItem(uiText(TextId::EntryNoChoice), -1);
    for (const ChoiceRow& row : request.groups)
        group_->addItem(toQString(row.text), row.handle);
    // Same fallback as for the directory: a group that is not listed ends on the "no choice" row.
    // For a group entry this box names the parent, so that row stands for no parent.
    group_->setCurrentIndex(std::max(0, group_->findData(v.group)));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(group_, 1);
        // A group's own window offers no button for making another group, so newGroup_ stays null
        // there.
        if (!isGroup) {
            newGroup_ = new QPushButton(uiText(TextId::EntryNewGroupButton), this);
            newGroup_->setObjectName("newGroup");
            newGroup_->setAutoDefault(false);
            row->addWidget(newGroup_);
            connect(newGroup_, &QPushButton::clicked, this, [this] { addGroup(); });
        }
        auto* label = new QLabel(uiText(isGroup ? TextId::EntryParentGroupLabel : TextId::EntryGroupLabel), this);
        label->setBuddy(group_);
        form->addRow(label, row);
    }
    // Only the link box gets a "no choice" row. The security level and file type boxes hold just
    // the request's rows, so with those a real row is selected whenever there is one.
    if (isBook)
        link_ = addBox(form, TextId::EntryLinkLabel, request.links, true, v.link, "link");
    level_ = addBox(form, TextId::EntrySecurityLevelLabel, request.securityLevels, false, v.securityLevel, "securityLevel");
    if (isBook)
        fileType_ = addBox(form, TextId::EntryFileTypeLabel, request.fileTypes, false, v.fileType, "fileType");
    if (!isGroup) {
        compressed_ = new QCheckBox(uiText(TextId::EntryCompressed), this);
        compressed_->setObjectName("compressed");
        compressed_->setChecked(v.compressed);
        form->addRow(QString(), compressed_);
    }

    auto* protection = new QGroupBox(uiText(TextId::EntryProtection), this);
    auto* protectionLayout = new QHBoxLayout(protection);
    auto* protectionGroup = new QButtonGroup(this);
    // The position in this array is the protection value: values() reports the index of the
    // checked button, so reordering the labels would change what is stored.
    static constexpr TextId protectionLabels[] = {TextId::EntryNotProtected, TextId::EntryProtectionOne, TextId::EntryProtectionTwo};
    for (int i = 0; i < 3; ++i) {
        protection_[i] = new QRadioButton(uiText(protectionLabels[i]), protection);
        protection_[i]->setObjectName(QStringLiteral("protection%1").arg(i));
        protectionGroup->addButton(protection_[i], i);
        protectionLayout->addWidget(protection_[i]);
    }
    // The clamp keeps the index inside the three buttons and makes sure one is checked. A stored 7
    // checks the last button, and values() then reports 2; a stored -1 checks the first and
    // reports 0.
    protection_[std::clamp(v.protection, 0, 2)]->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    // accept is virtual, so this connection reaches EntryDialog::accept and its check for required
    // fields, although it names the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(protection);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    (fileName_ ? fileName_ : title_)->setFocus();
}

// Adds one captioned text row and returns the edit, which the window owns as its parent. The buddy
// lets a shortcut in the caption move the focus to the edit.
QLineEdit* EntryDialog::addLine(QFormLayout* form, TextId label, const std::string& value, const char* name)
{
    auto* line = new QLineEdit(toQString(value), this);
    line->setObjectName(name);
    auto* caption = new QLabel(uiText(label), this);
    caption->setBuddy(line);
    form->addRow(caption, line);
    return line;
}

// Adds one captioned box whose items carry their handles as data, which is what handleOf() reads
// back. The rows keep the order of the request.
QComboBox* EntryDialog::addBox(QFormLayout* form, TextId label, const std::vector<ChoiceRow>& rows,
                               bool withNone, int selected, const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    if (withNone)
        box->addItem(uiText(TextId::EntryNoChoice), -1);
    for (const ChoiceRow& row : rows)
        box->addItem(toQString(row.text), row.handle);
    // A value that is not listed selects index 0. Without a "no choice" row that is the first real
    // row: for handles 10 and 20 and a stored 30, the box shows 10 and values() returns 10. With
    // no rows at all nothing is selected, and handleOf() gives -1.
    box->setCurrentIndex(std::max(0, box->findData(selected)));
    auto* caption = new QLabel(uiText(label), this);
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

// Maps a field named by the required-field check to its edit. The result is null for none and for
// a control this kind of window did not create, so callers must test it.
QLineEdit* EntryDialog::field(EntryField which) const
{
    switch (which) {
    case EntryField::fileName: return fileName_;
    case EntryField::title: return title_;
    case EntryField::description: return description_;
    case EntryField::category: return category_;
    case EntryField::none: break;
    }
    return nullptr;
}

EntryFormValues EntryDialog::values() const
{
    // Starts from the values the window was opened with, so data that this kind has no control for
    // comes back unchanged. A group, for example, keeps whatever fileName and compressed it
    // arrived with.
    EntryFormValues v = request_.values;
    // A null edit means the kind has no such field, and the target string is left alone.
    const auto read = [](const QLineEdit* line, std::string& into) {
        if (line)
            into = fromQString(line->text());
    };
    read(fileName_, v.fileName);
    read(title_, v.title);
    read(description_, v.description);
    read(documentNumber_, v.documentNumber);
    read(revision_, v.revision);
    read(cdromLabel_, v.cdromLabel);
    read(category_, v.category);
    read(lastChangeID_, v.lastChangeID);
    read(parameters_, v.parameters);
    if (directory_)
        v.directory = handleOf(directory_);
    // The group and level boxes exist in every kind, so they are read without a null test, unlike
    // the boxes around them.
    v.group = handleOf(group_);
    if (link_)
        v.link = handleOf(link_);
    v.securityLevel = handleOf(level_);
    if (fileType_)
        v.fileType = handleOf(fileType_);
    if (compressed_)
        v.compressed = compressed_->isChecked();
    // The radio buttons exclude one another, so at most one index is written.
    for (int i = 0; i < 3; ++i)
        if (protection_[i]->isChecked())
            v.protection = i;
    return v;
}

void EntryDialog::accept()
{
    // The check runs on the same values the caller will get, so what is tested and what is
    // returned cannot differ. On a missing field the function returns without calling the base
    // class, which keeps the window open with the user's input intact.
    const MissingField missing = firstMissingField(request_.kind, values());
    if (missing.field != EntryField::none) {
        if (refuse_)
            refuse_(missing.textId);
        // The message comes first and the focus after it, so the cursor is in the empty field once
        // the message has been dealt with.
        if (QLineEdit* line = field(missing.field))
            line->setFocus();
        return;
    }
    QDialog::accept();
}

// The callback gets the handle of the selected directory, or -1 when none is chosen. An empty
// result changes nothing. Otherwise file name and directory are set together so that they stay a
// pair, and a directory the box does not have yet is added to it.
void EntryDialog::browse()
{
    if (!request_.browse)
        return;
    if (const std::optional<BrowsedFile> chosen = request_.browse(handleOf(directory_))) {
        fileName_->setText(toQString(chosen->fileName));
        selectChoice(directory_, chosen->directory);
    }
}

// Without a callback the button does nothing. An empty result leaves the present choice as it is.
void EntryDialog::addDirectory()
{
    if (!request_.newDirectory)
        return;
    if (const std::optional<ChoiceRow> row = request_.newDirectory())
        selectChoice(directory_, *row);
}

// Passes the group now selected to the callback, or -1 for none, and then selects the group it
// returns in place of the old one.
void EntryDialog::addGroup()
{
    if (!request_.newGroup)
        return;
    if (const std::optional<ChoiceRow> row = request_.newGroup(handleOf(group_)))
        selectChoice(group_, *row);
}

// ---- the new archive or directory window --------------------------------------

ArchiveOrDirectoryEntryDlg::ArchiveOrDirectoryEntryDlg(QWidget* owner)
    : QDialog(owner), archive_(new QRadioButton(uiText(TextId::NewContainerArchive), this)),
      directory_(new QRadioButton(uiText(TextId::NewContainerDirectory), this)), path_(new QLineEdit(this))
{
    setObjectName("newContainer");
    setWindowTitle(programTitle(libraxis::text(TextId::NewContainerTitle)));
    archive_->setObjectName("archive");
    directory_->setObjectName("directory");
    path_->setObjectName("path");
    // Radio buttons with the same parent exclude one another. Checking one here means exactly one
    // stays checked, so answer() needs to look only at directory_.
    archive_->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(archive_);
    kinds->addWidget(directory_);
    kinds->addStretch(1);
    auto* form = new QFormLayout;
    auto* label = new QLabel(uiText(TextId::NewContainerPathLabel), this);
    label->setBuddy(path_);
    form->addRow(label, path_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    path_->setFocus();
}

// Spaces around the path are dropped, so input of spaces alone comes out as an empty string.
std::string ArchiveOrDirectoryEntryDlg::getEntry() const { return fromQString(path_->text().trimmed()); }

ContainerPathAnswer ArchiveOrDirectoryEntryDlg::answer() const { return {directory_->isChecked(), getEntry()}; }

// ---- the copy-book window ------------------------------------------------------

CopyBookDlg::CopyBookDlg(QWidget* owner, const CopyBookRequest& request)
    : QDialog(owner), directories_(new QComboBox(this))
{
    // The request is only read while the window is built, so unlike the entry windows this one
    // does not need it afterwards.
    setObjectName("copyBook");
    setWindowTitle(programTitle(libraxis::text(TextId::MoveBookTitle)));
    auto* book = new QLabel(toQString(request.book), this);
    book->setObjectName("book");
    auto* source = new QLabel(toQString(request.source), this);
    source->setObjectName("source");
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    directories_->setObjectName("directories");
    directories_->setEditable(true);
    // Typed text is used as the target but does not become a new row of the list when Enter is
    // pressed.
    directories_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& directory : request.directories)
        directories_->addItem(toQString(directory));
    auto* form = new QFormLayout;
    form->addRow(uiText(TextId::MoveBookLabel), book);
    form->addRow(uiText(TextId::MoveBookNowInLabel), source);
    auto* label = new QLabel(uiText(TextId::MoveBookToLabel), this);
    label->setBuddy(directories_);
    form->addRow(label, directories_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK is enabled only while the trimmed text is not empty. target() trims in the same way, so a
    // target confirmed with OK always names something.
    const auto enableOk = [this, ok] { ok->setEnabled(!directories_->currentText().trimmed().isEmpty()); };
    connect(directories_, &QComboBox::currentTextChanged, this, enableOk);
    // The box was filled before the signal was connected, so the button's first state has to be
    // set by hand. With an empty list and no text, OK starts disabled.
    enableOk();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    directories_->setFocus();
}

std::string CopyBookDlg::target() const { return fromQString(directories_->currentText().trimmed()); }

// ---- the book selection window ------------------------------------------------

namespace {

// The order here defines the column numbers: columnText() must return the matching member for each
// position, and the column count is taken from the size of this array.
constexpr TextId bookColumns[] = {TextId::BookListColumnTitle, TextId::BookListColumnDescription, TextId::BookListColumnFileName, TextId::BookListColumnType, TextId::BookListColumnDirectory, TextId::BookListColumnCategory, TextId::BookListColumnDocumentNumber};

// Returns a reference into the row, valid as long as the request's row is. The default case serves
// the last column, number 6; a new column needs its own case here.
const std::string& columnText(const BookRow& row, int column)
{
    switch (column) {
    case 0: return row.title;
    case 1: return row.description;
    case 2: return row.fileName;
    case 3: return row.fileType;
    case 4: return row.directory;
    case 5: return row.category;
    default: return row.documentNumber;
    }
}

// Gives the text to compare for a sort key. show() skips sorting for none and compares categories
// as numbers itself, so neither key reaches this function from there.
std::string sortText(const BookRow& row, BookRowModel::SortKey key)
{
    switch (key) {
    case BookRowModel::fileName: return row.fileName;
    case BookRowModel::type: return row.fileType;
    case BookRowModel::directory: return row.directory;
    case BookRowModel::title: return row.title;
    case BookRowModel::category: return row.category;
    case BookRowModel::description: return row.description;
    case BookRowModel::documentNumber: return row.documentNumber;
    case BookRowModel::none: break;
    }
    return {};
}

} // namespace

// removed_ gets one flag per request row here, and its size never changes, so the request must
// keep its rows while the model lives. The model lists nothing until show() is called.
BookRowModel::BookRowModel(const BookSelectRequest& request, QObject* parent)
    : QAbstractTableModel(parent), request_(request), removed_(request.rows.size(), false)
{
}

void BookRowModel::show(AccessType filter, SortKey sort)
{
    // The reset makes attached views drop their indexes and the selection, which would otherwise
    // point to rows that now hold other books. Changes to shown_ must stay between this call and
    // endResetModel().
    beginResetModel();
    shown_.clear();
    // shown_ holds positions in request_.rows, not copies. With rows 0 to 3, row 1 removed and row
    // 2 rejected by the filter, it becomes {0, 3}, so view row 1 stands for request row 3. Without
    // a filter function every row that was not removed passes.
    for (std::size_t row = 0; row < request_.rows.size(); ++row)
        if (!removed_[row] && (!request_.passesFilter || request_.passesFilter(row, filter)))
            shown_.push_back(row);
    if (sort != none) {
        // The stable sort keeps books with equal keys in the order of the request, so the list
        // does not shuffle between calls.
        std::stable_sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
            // Categories are compared as numbers, so 9 comes before 10, where a text comparison
            // would put "10" first. A category that is empty or does not start with a number
            // counts as 0.
            if (sort == category)
                return std::atol(request_.rows[a].category.c_str()) < std::atol(request_.rows[b].category.c_str());
            // Compares by the rules of the user's locale, so accented letters sort where the user
            // expects them and not by character code.
            return QString::localeAwareCompare(toQString(sortText(request_.rows[a], sort)),
                                               toQString(sortText(request_.rows[b], sort))) < 0;
        });
    }
    endResetModel();
}

// A table has no rows below its cells, so a valid parent must give 0.
int BookRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int BookRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(bookColumns));
}

QVariant BookRowModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against the filtered list, which may be shorter than the request.
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    // View rows go through shown_ to reach the request's row; using index.row() directly would
    // show the wrong book as soon as a filter or sort applies.
    const BookRow& row = request_.rows[shown_[std::size_t(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return toQString(columnText(row, index.column()));
    case Qt::DecorationRole:
        // Only the title column carries an icon. It is also the column the list view shows, so
        // icon and name views display icon and title.
        if (index.column() != 0)
            return {};
        // The desktop theme's icon is preferred, and the style's standard icon stands in where the
        // theme has none.
        return row.isGroup ? QIcon::fromTheme("folder", QApplication::style()->standardIcon(QStyle::SP_DirIcon))
                           : QIcon::fromTheme("text-x-generic", QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    default:
        return {};
    }
}

QVariant BookRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(std::size(bookColumns)))
        return {};
    return uiText(bookColumns[section]);
}

BookSelectDlg::BookSelectDlg(QWidget* owner, const BookSelectRequest& request)
    : QDialog(owner), request_(request), model_(new BookRowModel(request, this)), views_(new QStackedWidget(this)),
      details_(new QTreeView(this)), list_(new QListView(this)), action_(new QPushButton(toQString(request.actionLabel), this))
{
    setObjectName("bookSelect");
    setWindowTitle(programTitle(request.title));
    setSizeGripEnabled(true);

    details_->setObjectName("bookDetails");
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setAllColumnsShowFocus(true);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->header()->setStretchLastSection(true);
    details_->setAccessibleName(toQString(request.title));
    list_->setObjectName("bookList");
    list_->setModel(model_);
    // setModel gives a view a fresh selection model, so this must come after both setModel calls;
    // a later one would split the selection again.
    list_->setSelectionModel(details_->selectionModel()); // one selection, whichever view shows it
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(toQString(request.title));
    const auto mode = request.multipleSelection ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection;
    details_->setSelectionMode(mode);
    details_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(mode);
    views_->addWidget(list_);
    views_->addWidget(details_);

    // The menus of the main window's view, sort and filter, for this list only.
    auto* menus = new QMenuBar(this);
    // Builds a menu of checkable items in an action group, which keeps one of them checked at a
    // time. checkedItem is the position of the item that matches the window's starting state; it
    // only sets the mark and does not run the item.
    const auto addChoices = [this, menus](TextId menuLabel,
                                          std::initializer_list<std::pair<TextId, std::function<void()>>> items,
                                          int checkedItem, const char* name) {
        QMenu* menu = menus->addMenu(uiText(menuLabel));
        menu->setObjectName(name);
        auto* group = new QActionGroup(menu);
        int at = 0;
        for (const auto& [label, run] : items) {
            QAction* action = menu->addAction(uiText(label));
            action->setCheckable(true);
            // setChecked does not emit triggered, so building the menus starts no handler.
            action->setChecked(at++ == checkedItem);
            group->addAction(action);
            // connect stores its own copy of run, which is needed because the list of items is
            // gone once this call of addChoices ends.
            connect(action, &QAction::triggered, this, run);
        }
    };
    // Item 2, the name view, is marked here and must agree with the setView(nameView) call at the
    // end of the constructor.
    addChoices(TextId::MenuView,
               {{TextId::MenuIconView, [this] { setView(iconView); }}, {TextId::MenuDetailsView, [this] { setView(ViewType::detailsView); }}, {TextId::MenuNameView, [this] { setView(nameView); }}}, 2,
               "viewMenu");
    using K = BookRowModel::SortKey;
    // Item 0 must agree with the initial value of sort_, which is none.
    addChoices(TextId::MenuSort,
               {{TextId::MenuSortNone, [this] { setSort(K::none); }},
                {TextId::MenuSortByFileName, [this] { setSort(K::fileName); }},
                {TextId::MenuSortByType, [this] { setSort(K::type); }},
                {TextId::MenuSortByDirectory, [this] { setSort(K::directory); }},
                {TextId::MenuSortByTitle, [this] { setSort(K::title); }},
                {TextId::MenuSortByCategory, [this] { setSort(K::category); }},
                {TextId::MenuSortByDescription, [this] { setSort(K::description); }},
                {TextId::MenuSortByDocumentNumber, [this] { setSort(K::documentNumber); }}},
               0, "sortMenu");
    // Item 0 must agree with the initial value of filter_, which is customerDocuments.
    addChoices(TextId::MenuDocuments,
               {{TextId::MenuShowCustomerDocuments, [this] { setFilter(customerDocuments); }}, {TextId::MenuShowServiceDocuments, [this] { setFilter(serviceDocuments); }}, {TextId::MenuShowAllDocuments, [this] { setFilter(allDocuments); }}},
               0, "documentsMenu");

    action_->setObjectName("action");
    // Enter runs the action instead of closing the window, which is also why OK and Cancel give up
    // auto-default below.
    action_->setDefault(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the action role does not emit accepted or rejected, so the window stays open
    // and further rows can be handled.
    buttons->addButton(action_, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, [this] { act(); });
    // One connection serves both views because they share this selection model.
    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { action_->setEnabled(details_->selectionModel()->hasSelection()); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(views_, 1);
    layout->addWidget(buttons);
    setView(nameView);
    // Fills the list for the first time and disables the action button, since nothing is selected
    // yet.
    reshow();
    resize(QSize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 24));
}

// Icon and name view are the same list widget in two layouts; only the details view switches to
// the other page. The shared model and selection carry over, so selected books stay selected.
void BookSelectDlg::setView(ViewType view)
{
    if (view == ViewType::detailsView) {
        views_->setCurrentWidget(details_);
    } else {
        // Qt does not let a new view mode change list properties that were set explicitly before,
        // so the flow has to be set again on each switch. Icons run left to right, names top to
        // bottom, and wrapping starts a new row or column at the edge.
        list_->setViewMode(view == iconView ? QListView::IconMode : QListView::ListMode);
        list_->setFlow(view == iconView ? QListView::LeftToRight : QListView::TopToBottom);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        views_->setCurrentWidget(list_);
    }
}

void BookSelectDlg::setFilter(AccessType filter)
{
    filter_ = filter;
    reshow();
}

void BookSelectDlg::setSort(BookRowModel::SortKey sort)
{
    sort_ = sort;
    reshow();
}

// Sort, filter and act() meet here, so the listing always uses both current settings. The
// selection is lost, because the model is reset.
void BookSelectDlg::reshow()
{
    model_->show(filter_, sort_);
    // The last column is left out because the header stretches it over the remaining width. With
    // seven columns, 0 to 5 are fitted to their contents.
    for (int column = 0; column < model_->columnCount() - 1; ++column)
        details_->resizeColumnToContents(column);
    // A model reset clears the selection without emitting selectionChanged, so the button has to
    // be updated here.
    action_->setEnabled(details_->selectionModel()->hasSelection());
}

// The row is a position in the current listing, not in the request. The Rows flag extends the
// selection to all columns, as a click in the details view does; without add, the earlier
// selection is replaced.
void BookSelectDlg::selectRow(int row, bool add)
{
    const QModelIndex index = model_->index(row, 0);
    details_->selectionModel()->select(index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                                  QItemSelectionModel::Rows);
}

// The numbers returned are positions in the request, so they still name the same books after the
// list is sorted or filtered again.
std::vector<std::size_t> BookSelectDlg::listedRows() const
{
    std::vector<std::size_t> rows;
    for (int row = 0; row < model_->rowCount(); ++row)
        rows.push_back(model_->requestRow(row));
    return rows;
}

void BookSelectDlg::act()
{
    // The list views select a row's first column only, the details view whole rows.
    std::vector<std::size_t> chosen;
    // View rows are turned into request rows before any action runs, so the rest of the function
    // does not depend on the listing.
    for (const QModelIndex& index : details_->selectionModel()->selectedIndexes())
        chosen.push_back(model_->requestRow(index.row()));
    // Each selected cell gives one entry, so a row picked in the details view appears seven times.
    // Rows 4 and 2 give 14 entries, which shrink to {2, 4}. unique drops only neighbours, so the
    // sort must come first; it also makes the actions run in request order, not view order.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    // Emptying the selection also disables the action button through selectionChanged, so it is
    // off while the actions run.
    details_->selectionModel()->clearSelection();
    for (const std::size_t row : chosen) {
        // Without a callback the result counts as 0 and nothing is removed. Only a result of 1
        // takes a book off the list, and only if the request asks for it; other rows stay listed.
        const int result = request_.act ? request_.act(row) : 0;
        if (result == 1 && request_.removeAfterAction)
            model_->remove(row);
    }
    // remove() only sets a flag, so the listing stays unchanged during the loop and this call
    // makes the removed books disappear. The flags are never cleared, so a later sort or filter
    // does not bring them back.
    reshow();
}

} // namespace libraxis
