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

QString text(unsigned long id) { return toQString(LoadStringA(id)); }

int handleOf(const QComboBox* box)
{
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
}

} // namespace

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
        browse_ = new QPushButton(text(12439), this);
        browse_->setObjectName("browse");
        browse_->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(fileName_, 1);
        row->addWidget(browse_);
        auto* label = new QLabel(text(12420), this);
        label->setBuddy(fileName_);
        form->addRow(label, row);
        connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    }
    title_ = addLine(form, 12421, v.title, "title");
    description_ = addLine(form, 12422, v.description, "description");
    if (!isGroup) {
        documentNumber_ = addLine(form, 12423, v.documentNumber, "documentNumber");
        revision_ = addLine(form, 12424, v.revision, "revision");
        cdromLabel_ = addLine(form, 12425, v.cdromLabel, "cdromLabel");
        category_ = addLine(form, 12426, v.category, "category");
        category_->setValidator(new QIntValidator(0, 2147483647, category_));
    }
    lastChangeID_ = addLine(form, 12427, v.lastChangeID, "lastChangeID");
    if (request.kind == EntryKind::program)
        parameters_ = addLine(form, 12442, v.parameters, "parameters");

    if (!isGroup) {
        directory_ = new QComboBox(this);
        directory_->setObjectName("directory");
        directory_->addItem(text(12419), -1);
        for (const ChoiceRow& row : request.directories)
            directory_->addItem(toQString(row.text), row.handle);
        directory_->setCurrentIndex(std::max(0, directory_->findData(v.directory)));
        newDirectory_ = new QPushButton(text(12440), this);
        newDirectory_->setObjectName("newDirectory");
        newDirectory_->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(directory_, 1);
        row->addWidget(newDirectory_);
        auto* label = new QLabel(text(12428), this);
        label->setBuddy(directory_);
        form->addRow(label, row);
        connect(newDirectory_, &QPushButton::clicked, this, [this] { addDirectory(); });
    }
    group_ = new QComboBox(this);
    group_->setObjectName("group");
    group_->addItem(text(12419), -1);
    for (const ChoiceRow& row : request.groups)
        group_->addItem(toQString(row.text), row.handle);
    group_->setCurrentIndex(std::max(0, group_->findData(v.group)));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(group_, 1);
        if (!isGroup) {
            newGroup_ = new QPushButton(text(12441), this);
            newGroup_->setObjectName("newGroup");
            newGroup_->setAutoDefault(false);
            row->addWidget(newGroup_);
            connect(newGroup_, &QPushButton::clicked, this, [this] { addGroup(); });
        }
        auto* label = new QLabel(text(isGroup ? 12443 : 12429), this);
        label->setBuddy(group_);
        form->addRow(label, row);
    }
    if (isBook)
        link_ = addBox(form, 12430, request.links, true, v.link, "link");
    level_ = addBox(form, 12431, request.securityLevels, false, v.securityLevel, "securityLevel");
    if (isBook)
        fileType_ = addBox(form, 12432, request.fileTypes, false, v.fileType, "fileType");
    if (!isGroup) {
        compressed_ = new QCheckBox(text(12434), this);
        compressed_->setObjectName("compressed");
        compressed_->setChecked(v.compressed);
        form->addRow(QString(), compressed_);
    }

    auto* protection = new QGroupBox(text(12435), this);
    auto* protectionLayout = new QHBoxLayout(protection);
    auto* protectionGroup = new QButtonGroup(this);
    static constexpr unsigned long protectionLabels[] = {12436, 12437, 12438};
    for (int i = 0; i < 3; ++i) {
        protection_[i] = new QRadioButton(text(protectionLabels[i]), protection);
        protection_[i]->setObjectName(QStringLiteral("protection%1").arg(i));
        protectionGroup->addButton(protection_[i], i);
        protectionLayout->addWidget(protection_[i]);
    }
    protection_[std::clamp(v.protection, 0, 2)]->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(protection);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    (fileName_ ? fileName_ : title_)->setFocus();
}

QLineEdit* EntryDialog::addLine(QFormLayout* form, unsigned long label, const std::string& value, const char* name)
{
    auto* line = new QLineEdit(toQString(value), this);
    line->setObjectName(name);
    auto* caption = new QLabel(text(label), this);
    caption->setBuddy(line);
    form->addRow(caption, line);
    return line;
}

QComboBox* EntryDialog::addBox(QFormLayout* form, unsigned long label, const std::vector<ChoiceRow>& rows,
                               bool withNone, int selected, const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    if (withNone)
        box->addItem(text(12419), -1);
    for (const ChoiceRow& row : rows)
        box->addItem(toQString(row.text), row.handle);
    box->setCurrentIndex(std::max(0, box->findData(selected)));
    auto* caption = new QLabel(text(label), this);
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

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
    EntryFormValues v = request_.values;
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
    v.group = handleOf(group_);
    if (link_)
        v.link = handleOf(link_);
    v.securityLevel = handleOf(level_);
    if (fileType_)
        v.fileType = handleOf(fileType_);
    if (compressed_)
        v.compressed = compressed_->isChecked();
    for (int i = 0; i < 3; ++i)
        if (protection_[i]->isChecked())
            v.protection = i;
    return v;
}

void EntryDialog::accept()
{
    const MissingField missing = firstMissingField(request_.kind, values());
    if (missing.field != EntryField::none) {
        if (refuse_)
            refuse_(missing.textId);
        if (QLineEdit* line = field(missing.field))
            line->setFocus();
        return;
    }
    QDialog::accept();
}

void EntryDialog::browse()
{
    if (!request_.browse)
        return;
    if (const std::optional<BrowsedFile> chosen = request_.browse(handleOf(directory_))) {
        fileName_->setText(toQString(chosen->fileName));
        selectChoice(directory_, chosen->directory);
    }
}

void EntryDialog::addDirectory()
{
    if (!request_.newDirectory)
        return;
    if (const std::optional<ChoiceRow> row = request_.newDirectory())
        selectChoice(directory_, *row);
}

void EntryDialog::addGroup()
{
    if (!request_.newGroup)
        return;
    if (const std::optional<ChoiceRow> row = request_.newGroup(handleOf(group_)))
        selectChoice(group_, *row);
}

// ---- the new archive or directory window --------------------------------------

ArchiveOrDirectoryEntryDlg::ArchiveOrDirectoryEntryDlg(QWidget* owner)
    : QDialog(owner), archive_(new QRadioButton(text(12411), this)),
      directory_(new QRadioButton(text(12412), this)), path_(new QLineEdit(this))
{
    setObjectName("newContainer");
    setWindowTitle(programTitle(LoadStringA(12410)));
    archive_->setObjectName("archive");
    directory_->setObjectName("directory");
    path_->setObjectName("path");
    archive_->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(archive_);
    kinds->addWidget(directory_);
    kinds->addStretch(1);
    auto* form = new QFormLayout;
    auto* label = new QLabel(text(12413), this);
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

std::string ArchiveOrDirectoryEntryDlg::getEntry() const { return fromQString(path_->text().trimmed()); }

ContainerPathAnswer ArchiveOrDirectoryEntryDlg::answer() const { return {directory_->isChecked(), getEntry()}; }

// ---- the copy-book window ------------------------------------------------------

CopyBookDlg::CopyBookDlg(QWidget* owner, const CopyBookRequest& request)
    : QDialog(owner), directories_(new QComboBox(this))
{
    setObjectName("copyBook");
    setWindowTitle(programTitle(LoadStringA(12453)));
    auto* book = new QLabel(toQString(request.book), this);
    book->setObjectName("book");
    auto* source = new QLabel(toQString(request.source), this);
    source->setObjectName("source");
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    directories_->setObjectName("directories");
    directories_->setEditable(true);
    directories_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& directory : request.directories)
        directories_->addItem(toQString(directory));
    auto* form = new QFormLayout;
    form->addRow(text(12454), book);
    form->addRow(text(12455), source);
    auto* label = new QLabel(text(12456), this);
    label->setBuddy(directories_);
    form->addRow(label, directories_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto enableOk = [this, ok] { ok->setEnabled(!directories_->currentText().trimmed().isEmpty()); };
    connect(directories_, &QComboBox::currentTextChanged, this, enableOk);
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

constexpr unsigned long bookColumns[] = {12444, 12445, 12446, 12447, 12448, 12449, 12450};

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

BookRowModel::BookRowModel(const BookSelectRequest& request, QObject* parent)
    : QAbstractTableModel(parent), request_(request), removed_(request.rows.size(), false)
{
}

void BookRowModel::show(int filter, SortKey sort)
{
    beginResetModel();
    shown_.clear();
    for (std::size_t row = 0; row < request_.rows.size(); ++row)
        if (!removed_[row] && (!request_.passesFilter || request_.passesFilter(row, filter)))
            shown_.push_back(row);
    if (sort != none) {
        std::stable_sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
            if (sort == category)
                return std::atol(request_.rows[a].category.c_str()) < std::atol(request_.rows[b].category.c_str());
            return QString::localeAwareCompare(toQString(sortText(request_.rows[a], sort)),
                                               toQString(sortText(request_.rows[b], sort))) < 0;
        });
    }
    endResetModel();
}

int BookRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int BookRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(bookColumns));
}

QVariant BookRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    const BookRow& row = request_.rows[shown_[std::size_t(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return toQString(columnText(row, index.column()));
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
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
    return text(bookColumns[section]);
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
    const auto addChoices = [this, menus](unsigned long menuLabel,
                                          std::initializer_list<std::pair<unsigned long, std::function<void()>>> items,
                                          int checkedItem, const char* name) {
        QMenu* menu = menus->addMenu(text(menuLabel));
        menu->setObjectName(name);
        auto* group = new QActionGroup(menu);
        int at = 0;
        for (const auto& [label, run] : items) {
            QAction* action = menu->addAction(text(label));
            action->setCheckable(true);
            action->setChecked(at++ == checkedItem);
            group->addAction(action);
            connect(action, &QAction::triggered, this, run);
        }
    };
    addChoices(12002,
               {{12029, [this] { setView(0); }}, {12030, [this] { setView(1); }}, {12031, [this] { setView(2); }}}, 2,
               "viewMenu");
    using K = BookRowModel::SortKey;
    addChoices(12003,
               {{12032, [this] { setSort(K::none); }},
                {12036, [this] { setSort(K::fileName); }},
                {12037, [this] { setSort(K::type); }},
                {12039, [this] { setSort(K::directory); }},
                {12033, [this] { setSort(K::title); }},
                {12038, [this] { setSort(K::category); }},
                {12034, [this] { setSort(K::description); }},
                {12035, [this] { setSort(K::documentNumber); }}},
               0, "sortMenu");
    addChoices(12004,
               {{12040, [this] { setFilter(1); }}, {12043, [this] { setFilter(2); }}, {12044, [this] { setFilter(5); }}},
               0, "documentsMenu");

    action_->setObjectName("action");
    action_->setDefault(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(action_, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, [this] { act(); });
    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { action_->setEnabled(details_->selectionModel()->hasSelection()); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(views_, 1);
    layout->addWidget(buttons);
    setView(2);
    reshow();
    resize(QSize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 24));
}

void BookSelectDlg::setView(int view)
{
    if (view == 1) {
        views_->setCurrentWidget(details_);
    } else {
        list_->setViewMode(view == 0 ? QListView::IconMode : QListView::ListMode);
        list_->setFlow(view == 0 ? QListView::LeftToRight : QListView::TopToBottom);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        views_->setCurrentWidget(list_);
    }
}

void BookSelectDlg::setFilter(int filter)
{
    filter_ = filter;
    reshow();
}

void BookSelectDlg::setSort(BookRowModel::SortKey sort)
{
    sort_ = sort;
    reshow();
}

void BookSelectDlg::reshow()
{
    model_->show(filter_, sort_);
    for (int column = 0; column < model_->columnCount() - 1; ++column)
        details_->resizeColumnToContents(column);
    action_->setEnabled(details_->selectionModel()->hasSelection());
}

void BookSelectDlg::selectRow(int row, bool add)
{
    const QModelIndex index = model_->index(row, 0);
    details_->selectionModel()->select(index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                                  QItemSelectionModel::Rows);
}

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
    for (const QModelIndex& index : details_->selectionModel()->selectedIndexes())
        chosen.push_back(model_->requestRow(index.row()));
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    details_->selectionModel()->clearSelection();
    for (const std::size_t row : chosen) {
        const int result = request_.act ? request_.act(row) : 0;
        if (result == 1 && request_.removeAfterAction)
            model_->remove(row);
    }
    reshow();
}

} // namespace libraxis
