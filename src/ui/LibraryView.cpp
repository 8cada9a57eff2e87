/*
 * Shows the active bookshelf as a tree of entries beside a contents pane, under category tabs and
 * an optional quick filter. A change of filter, sort order, category or search text leads to a
 * fresh fill of the tree model, and the entry selected there decides what the contents model
 * holds. Selections and open groups are kept as entry numbers, so they outlive the records the two
 * models point at. That is why the models are cleared before records go and the numbers are looked
 * up again afterwards. Selection changes run between tree and contents in both directions, and two
 * flags stop them from echoing.
 */
#include "ui/LibraryView.h"

#include "common/FileDamage.h"
#include "common/FileUtil.h"
#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"
#include "viewing/FavoritesCommands.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace libraxis {

namespace {

// Compares the numeric values of the modes, so the order of the enumerators in Mode decides which
// modes get the additional columns.
bool isAboveLite(Mode mode) { return int(mode) > int(Mode::lite); }

// The message that opens a damaged bookshelf read-only and says how to repair it.

QStyle::StandardPixmap pixmapOf(const DBRecord& entry)
{
    // Several record types share one picture, which lets entryIcon() cache its icons by picture
    // instead of by record type.
    switch (entry.recordType) {
    case DBRecord::group:
        return QStyle::SP_DirIcon;
    case DBRecord::program:
        return QStyle::SP_ComputerIcon;
    case DBRecord::extractSingle:
    case DBRecord::extractGroup:
        return QStyle::SP_DriveFDIcon;
    default:
        return QStyle::SP_FileIcon;
    }
}

// The view is made without a parent; the layout or the stack it is added to later takes ownership.
// Uniform row heights let Qt measure one row for the whole tree, which holds as long as no row is
// taller than the others.
QTreeView* makeEntryTree(const char* name, QAbstractItemModel* model)
{
    auto* view = new QTreeView;
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

// A text cut to fit its column shows in full as a tool tip; a text that fits shows none.
class CutTextToolTips final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The width the text would need is compared with the width the cell has. With a hint of
        // 180 pixels in a column of 120 the tip appears; at 180 or more it does not. An empty text
        // falls through to hideText(), which also removes a tip left from another cell.
        if (!text.isEmpty() && sizeHint(option, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
};

// The sort order a click on a column heading chooses; none for a column without one.
std::optional<CompareType> sortOrderOf(Column column, int iconTitleType)
{
    // The first column shows a label chosen by a setting, so its order follows that setting: 1
    // sorts by description, 2 by publication number, and other values by title. Revision and
    // ChangeID reach the default and have no order.
    switch (column) {
    case Column::icon:
        return iconTitleType == 1 ? compareDescriptions : iconTitleType == 2 ? comparePubNumbers : compareTitles;
    case Column::Title:
        return compareTitles;
    case Column::Description:
        return compareDescriptions;
    case Column::PubNumber:
        return comparePubNumbers;
    case Column::FileType:
        return compareTypes;
    case Column::SecurityLevel:
        return compareCategories;
    case Column::FileName:
        return compareFileNames;
    case Column::Directory:
        return compareDirectories;
    default:
        return std::nullopt;
    }
}

// Adding the two widgets to the layout makes the pane their parent. The pane itself has no parent
// until the splitter takes it.
QWidget* titledPane(QLabel* title, const char* titleName, QWidget* content)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    title->setObjectName(titleName);
    layout->addWidget(title);
    layout->addWidget(content);
    return pane;
}

} // namespace

// The functions in look_ capture this and read the members when they are called, not when they are
// made. The models receive look_ as they are constructed, so look_ has to be initialized before
// them.
LibraryView::LibraryView(LibraryViewContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), tabs_(new QTabBar), categoryLabel_(new QLabel), treeTitle_(new QLabel),
      contentsTitle_(new QLabel), icons_(new QListView), contentsStack_(new QStackedWidget), emptyHint_(new QLabel),
      split_(new QSplitter(Qt::Horizontal)), quickFilterBar_(new QWidget), quickFilterField_(new QLineEdit),
      look_{[this](const DBRecord& entry) { return entryIcon(entry); },
            [this](const DBRecord& entry) { return toQString(labelText(entry, context_.iconTitleSetting)); },
            [this](Column column, const DBRecord& entry) {
                return toQString(columnText(column, entry, context_.library, &context_.paths.macroPaths()));
            },
            [this](const DBRecord& entry) { return marksText(entry); }},
      treeModel_(new EntryTreeModel(look_, this)), contentsModel_(new EntryListModel(look_, this))
{
    tree_ = makeEntryTree("tree", treeModel_);
    tree_->setHeaderHidden(true);
    // A group opens and closes on Enter and on a double click alike (see activated()).
    tree_->setExpandsOnDoubleClick(false);
    tree_->setItemDelegate(new CutTextToolTips(tree_));
    details_ = makeEntryTree("details", contentsModel_);
    details_->setRootIsDecorated(false);
    details_->setItemDelegate(new CutTextToolTips(details_));
    QHeaderView* header = details_->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    header->setResizeContentsPrecision(0); // the rows in sight: cheap for groups of any size
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { sortByHeading(section); });
    // The header reports resizing by code as well as by the user. A resize counts as the user's
    // when the left button is down and fitColumns() is not at work. The last section is left out
    // because it stretches with the window.
    connect(header, &QHeaderView::sectionResized, this, [this, header](int section) {
        if (!fittingColumns_ && section != header->count() - 1 &&
            (QGuiApplication::mouseButtons() & Qt::LeftButton))
            userSizedColumns_ = true;
    });
    icons_->setObjectName("icons");
    icons_->setModel(contentsModel_);
    // Details and icons share one selection model, so a single connection to currentChanged serves
    // both views. This has to follow setModel(), which gives a view a new selection model of its
    // own, and both views must show the same model.
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setContextMenuPolicy(Qt::CustomContextMenu);
    emptyHint_->setObjectName("emptyHint");
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setMargin(24);
    contentsStack_->addWidget(details_);
    contentsStack_->addWidget(icons_);
    contentsStack_->addWidget(emptyHint_);

    // The tree keeps the font's default size; the size of 8 points is set afterwards and reaches
    // just the two contents views.
    QFont font(toQString(libraxis::text(TextId::FontName)));
    tree_->setFont(font);
    font.setPointSize(8);
    details_->setFont(font);
    icons_->setFont(font);

    split_->setObjectName("split");
    split_->addWidget(titledPane(treeTitle_, "treeTitle", tree_));
    split_->addWidget(titledPane(contentsTitle_, "contentsTitle", contentsStack_));
    split_->setStretchFactor(0, 40);
    split_->setStretchFactor(1, 60);
    split_->setSizes({400, 600});

    auto* layout = new QVBoxLayout(this);
    tabs_->setObjectName("categories");
    tabs_->setEnabled(false);
    categoryLabel_->setObjectName("categoryLabel");
    categoryLabel_->setAutoFillBackground(true);
    layout->addWidget(tabs_);
    layout->addWidget(categoryLabel_);
    layout->addWidget(quickFilterBar_);
    layout->addWidget(split_, 1);
    setUpQuickFilter();

    // Ctrl+Tab and Ctrl+Shift+Tab step through the category tabs, round.
    const auto stepTabs = [this](int step) {
        // Adding the count before taking the remainder keeps a step back from going negative. With
        // three tabs, a step of -1 from tab 0 gives (0 - 1 + 3) % 3 = 2, and a step of 1 from tab
        // 2 gives 6 % 3 = 0.
        if (tabs_->count() > 1)
            tabs_->setCurrentIndex((tabs_->currentIndex() + step + tabs_->count()) % tabs_->count());
    };
    auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    nextTab->setContext(Qt::WindowShortcut);
    connect(nextTab, &QShortcut::activated, this, [stepTabs] { stepTabs(1); });
    auto* previousTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    previousTab->setContext(Qt::WindowShortcut);
    connect(previousTab, &QShortcut::activated, this, [stepTabs] { stepTabs(-1); });
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, so the step back is bound
    // to both.
    auto* previousTabShift = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    previousTabShift->setContext(Qt::WindowShortcut);
    connect(previousTabShift, &QShortcut::activated, this, [stepTabs] { stepTabs(-1); });

    // The index is -1 when the tab bar has no current tab, and then there is no category to read.
    // The category comes from the tab's data, because tab positions and category identifiers
    // differ.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            handleCategoryChange(tabs_->tabData(index).toUInt());
    });
    // While the quick filter opens every group to show what it found, the
    // groups the user opened are kept as they were.
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (DBRecord* entry = entryAt(index); entry && !quickFilter_.isActive())
            openGroups_.insert(entry->entryNumber);
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (DBRecord* entry = entryAt(index); entry && !quickFilter_.isActive())
            openGroups_.erase(entry->entryNumber);
    });
    // An invalid index means that the current row went away, for instance with a cleared model. It
    // is ignored so that the stored entry number survives and can be found again after the next
    // fill.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    setSelected(entryAt(current), true);
            });
    connect(details_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    setSelected(entryAt(current), false);
            });
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(details_),
                                    static_cast<QAbstractItemView*>(icons_)}) {
        connect(view, &QAbstractItemView::activated, this,
                [this, view](const QModelIndex& index) { activated(view, index); });
        const bool inTree = view == tree_;
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, inTree](const QPoint& position) {
            // The entry under the pointer is selected before the menu is asked for, so that the
            // menu's handler finds the selection already moved to it.
            selectUnder(inTree, position);
            if (onContextMenu)
                onContextMenu(inTree, view->viewport()->mapToGlobal(position));
        });
    }
}

// The child widgets are deleted by the base class, after the members of this class are gone. A
// signal sent then would run a lambda that uses those members, so the selection models and the tab
// bar are disconnected first.
LibraryView::~LibraryView()
{
    // The views outlive the application object's entries by a moment: they must not call back.
    QObject::disconnect(tree_->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(details_->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(tabs_, nullptr, this, nullptr);
}

QIcon LibraryView::entryIcon(const DBRecord& entry) const
{
    // A style makes its icons from image files: made once, they are shared by
    // every object, those with marks by every object with the same marks.
    const QStyle::StandardPixmap pixmap = pixmapOf(entry);
    const unsigned marks = marks_.marksOf(entry);
    // The key leaves room for marks from 0 to 3 below each picture. Picture 21 with marks 3 gives
    // 87 and picture 22 without marks gives 88, so the two do not collide. A third mark bit would
    // need a larger factor.
    const int key = int(pixmap) * 4 + int(marks);
    auto found = entryIcons_.find(key);
    if (found == entryIcons_.end()) {
        QIcon icon = style()->standardIcon(pixmap);
        found = entryIcons_.emplace(key, markedIcon(icon, marks)).first;
    }
    return found->second;
}

// Joins one text per mark that is set; an entry without marks yields an empty string.
QString LibraryView::marksText(const DBRecord& entry) const
{
    const unsigned marks = marks_.marksOf(entry);
    QStringList texts;
    if (marks & AnnotationMarks::comment)
        texts << toQString(libraxis::text(TextId::FavoritesHasComment));
    if (marks & AnnotationMarks::favorite)
        texts << toQString(libraxis::text(TextId::FavoritesIsFavorite));
    return texts.join(QStringLiteral("; "));
}

void LibraryView::refreshAnnotationMarks()
{
    ViewingContext context = context_.viewingContext();
    // The favorites are read before they are handed to marks_ below. The rows themselves stay as
    // they are: a repaint is enough, because the icons are looked up by their current marks.
    FavoritesCommands(context).readIfNotRead();
    marks_.readCommentFiles(context.notesPath(), context.commentExtension);
    marks_.setFavorites(context_.favorites);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(details_),
                                    static_cast<QAbstractItemView*>(icons_)})
        view->viewport()->update();
}

// Besides the two item views this can be the hint label, which the stack shows while there is no
// active bookshelf.
QWidget* LibraryView::shownContentsView() const { return contentsStack_->currentWidget(); }

void LibraryView::setRedraw(bool on)
{
    // The switch is not counted. A nested pair of calls that ends with true turns painting on for
    // the outer caller too, as when a fill selects an entry and setTreeSelected() runs to its end.
    tree_->setUpdatesEnabled(on);
    details_->setUpdatesEnabled(on);
    icons_->setUpdatesEnabled(on);
}

void LibraryView::repaint()
{
    // Hides QWidget::repaint(). It asks for a paint through the event loop instead of painting at
    // once, so several calls in a row cost little.
    tree_->viewport()->update();
    details_->viewport()->update();
    icons_->viewport()->update();
}

// ---- the mode ---------------------------------------------------------------

void LibraryView::modeChanged(Mode mode)
{
    // offeredFilter() asks the context for the mode and does not see the argument, so the context
    // must already report the new mode. The filter is settled before the tabs and columns are
    // made, since the titles depend on it.
    setRedraw(false);
    filter_ = offeredFilter(filter_);
    applyFilterState();
    createAllColumnsFor(mode);
    setRedraw(true);
    repaint();
}

void LibraryView::createAllColumnsFor(Mode mode)
{
    // These five columns are offered in each mode, with the icon column first. The tests below
    // append the others by mode.
    std::vector<std::pair<Column, TextId>> wanted{
        {Column::icon, TextId::None}, {Column::Title, TextId::ColumnTitle}, {Column::Description, TextId::ColumnDescription}, {Column::PubNumber, TextId::ColumnPubNumber},
        {Column::Revision, TextId::ColumnRevision}};
    if (isAboveLite(mode)) {
        wanted.emplace_back(Column::FileType, TextId::ColumnFileType);
        const TextId levelHeading = mode == Mode::distributor ? TextId::ColumnLevel
                                           : mode == Mode::service   ? TextId::ColumnSecurityLevel
                                                                     : TextId::ColumnAccessLevel;
        wanted.emplace_back(Column::SecurityLevel, levelHeading);
    }
    if (int(mode) > int(Mode::distributor)) {
        wanted.emplace_back(Column::FileName, TextId::ColumnFileName);
        wanted.emplace_back(Column::Directory, TextId::ColumnDirectory);
    }
    if (mode == Mode::maint)
        wanted.emplace_back(Column::ChangeID, TextId::ColumnChangeId);

    // columns_ collects the columns made so far and keeps them in the order they were first
    // needed. A column that the current mode does not want stays there unused and returns to its
    // old place in a later mode.
    for (const auto& [field, heading] : wanted) {
        const bool made = std::any_of(columns_.begin(), columns_.end(),
                                      [field = field](const DetailColumn& column) { return column.field == field; });
        if (!made)
            columns_.push_back({field, heading});
    }
    // The position in presentColumns_ is the section number in the header. sortByHeading() and
    // showSortIndicator() depend on this, so the list and the headings are built in the same loop.
    presentColumns_.clear();
    QStringList headings;
    for (const DetailColumn& column : columns_) {
        const bool present = std::any_of(wanted.begin(), wanted.end(),
                                         [&](const auto& entry) { return entry.first == column.field; });
        if (!present)
            continue;
        presentColumns_.push_back(column.field);
        // The first column shows each object's icon and label (text 12061).
        headings << toQString(libraxis::text(column.headingId != TextId::None ? column.headingId : TextId::ColumnObject));
    }
    contentsModel_->setColumns(presentColumns_, headings);
    showSortIndicator();
    // Selecting the entry again fills the contents anew and fits the widths of the new set of
    // columns.
    if (DBRecord* selected = selectedTreeEntry())
        setTreeSelected(selected);
}

// ---- filter, view and sort ------------------------------------------------

void LibraryView::setFilter(AccessType filter)
{
    // With a category tab present, setupCategoryTabs() fills the views through
    // handleCategoryChange(). Without one nothing else would fill them, hence the call at the end.
    filter_ = offeredFilter(filter);
    setContainerTitles();
    setupCategoryTabs();
    // Choosing the first category tab has filled the views already.
    if (tabs_->count() == 0)
        populateContainers();
}

void LibraryView::applyFilterState()
{
    // Unlike setFilter(), this does not fill the views when there are no tabs. showBookshelf()
    // calls populateContainers() itself afterwards.
    if (isKnown(filter_)) {
        setContainerTitles();
        setupCategoryTabs();
    }
}

void LibraryView::setView(ViewType view)
{
    // Icon view and name view are two layouts of the same widget: a grid filled row by row, and a
    // list that runs downwards and wraps into columns. Another view type leaves icons_ untouched
    // and brings up the details.
    view_ = view;
    if (view == iconView) {
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
    } else if (view == nameView) {
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
    }
    showContentsPage();
}

void LibraryView::showContentsPage()
{
    // The hint takes precedence over the chosen view, which stays in view_ and appears once a
    // bookshelf is active.
    if (!context_.library.getActiveBookshelf()) {
        // Text 12062: how to choose a bookshelf; 12063: the library has none yet.
        emptyHint_->setText(toQString(libraxis::text(context_.library.shelves().empty() ? TextId::NoBookshelvesYetHint : TextId::NoBookshelfShownHint)));
        contentsStack_->setCurrentWidget(emptyHint_);
    } else {
        contentsStack_->setCurrentWidget(view_ == iconView || view_ == nameView ? static_cast<QWidget*>(icons_)
                                                                                : details_);
    }
}

void LibraryView::applyViewState()
{
    if (isKnown(view_))
        setView(view_);
}

void LibraryView::setSort(CompareType sort)
{
    // Both fields are set before the indicator and the refill, which read them. sortSet_ tells a
    // chosen order from a value that restoreState() merely stored. Without an active bookshelf the
    // choice is kept for the next fill.
    sort_ = sort;
    sortSet_ = true;
    showSortIndicator();
    if (context_.library.getActiveBookshelf())
        refill();
}

void LibraryView::sortByHeading(int section)
{
    if (section < 0 || std::size_t(section) >= presentColumns_.size())
        return;
    // The heading is remembered before onSortChosen is called: if the handler calls setSort(),
    // showSortIndicator() already has to know which heading was clicked. A heading without an
    // order leaves the remembered one alone.
    const std::optional<CompareType> order = sortOrderOf(presentColumns_[std::size_t(section)], context_.iconTitleSetting);
    if (order)
        clickedHeading_ = presentColumns_[std::size_t(section)];
    if (order && onSortChosen)
        onSortChosen(*order);
    // A heading without an order of its own keeps the indicator where it was.
    showSortIndicator();
}

void LibraryView::showSortIndicator()
{
    // Two headings can stand for the same order. With iconTitleSetting 1, both the first column
    // and Description sort by description; a click on Description puts the arrow there, while
    // without a click the search below stops at section 0.
    QHeaderView* header = details_->header();
    // The heading clicked last shows the order when it has it; otherwise the first column that has it.
    if (sortSet_ && sort_ != compareNone && clickedHeading_ &&
        sortOrderOf(*clickedHeading_, context_.iconTitleSetting) == sort_)
        for (std::size_t section = 0; section < presentColumns_.size(); ++section)
            if (presentColumns_[section] == *clickedHeading_) {
                // The direction is set back to ascending because a header may flip its arrow by
                // itself on a click, while the order chosen here has no descending form.
                header->setSortIndicatorShown(true);
                header->setSortIndicator(int(section), Qt::AscendingOrder);
                return;
            }
    for (std::size_t section = 0; sortSet_ && sort_ != compareNone && section < presentColumns_.size(); ++section)
        if (sortOrderOf(presentColumns_[section], context_.iconTitleSetting) == sort_) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(int(section), Qt::AscendingOrder);
            return;
        }
    // Reached when no order was chosen, or when no present column has it, such as an order by type
    // in a mode without the FileType column.
    header->setSortIndicatorShown(false);
}

void LibraryView::fitColumns()
{
    // Once the user has dragged a column, the widths are left as they are.
    if (userSizedColumns_)
        return;
    // A click in the tree can select an entry, and so lead here, while the left button is still
    // down. The flag keeps the resize handler from taking these changes for a drag. The last
    // section is skipped because it stretches.
    fittingColumns_ = true;
    for (int section = 0; section + 1 < details_->header()->count(); ++section)
        details_->resizeColumnToContents(section);
    fittingColumns_ = false;
}

void LibraryView::applySortState()
{
    if (isKnown(sort_))
        setSort(sort_);
}

void LibraryView::restoreState(ViewType view, AccessType filter, CompareType sort)
{
    // The values are stored without touching the views. applyViewState(), applyFilterState() and
    // applySortState() put them into effect and pass over values that isKnown() rejects.
    view_ = view;
    filter_ = offeredFilter(filter);
    sort_ = sort;
}

AccessType LibraryView::offeredFilter(AccessType filter) const
{
    // A filter kept from a mode that sees more levels shows what this mode sees.
    if (isKnown(filter) && !isFilterOffered(filter, context_.mode()))
        return allDocuments;
    // An unknown value passes through unchanged; applyFilterState() is the place that ignores it.
    return filter;
}

TextId LibraryView::filterTitleId() const
{
    switch (filter_) {
    case serviceDocuments:
        return TextId::FilterTitleService;
    case distributorDocuments:
        return TextId::FilterTitleDistributor;
    case internalDocuments:
        return TextId::FilterTitleInternal;
    case allDocuments:
        return TextId::FilterTitleAll;
    default:
        return TextId::FilterTitleCustomer;
    }
}

void LibraryView::setContainerTitles()
{
    treeTitle_->setText(toQString(context_.library.getSystem() + " " + libraxis::text(filterTitleId())));
    setDetailsContainerTitle(nullptr);
}

void LibraryView::setDetailsContainerTitle(const DBRecord* entry)
{
    // A file, like no entry at all, gets the general title. For a group the two characters of the
    // placeholder are replaced by its description; replacing them directly means that a percent
    // sign in the description has no special meaning. Another kind of entry leaves the title as it
    // was.
    if (!entry || containedFile(entry)) {
        contentsTitle_->setText(toQString(libraxis::text(TextId::ContentsTitle)));
    } else if (entry->isGroup()) {
        std::string text = libraxis::text(TextId::ContentsOf);
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, entry->description);
        contentsTitle_->setText(toQString(text));
    }
}

// ---- category tabs and filling ---------------------------------------------

void LibraryView::setupCategoryTabs()
{
    // Removing and adding tabs changes the current tab, and each such signal would fill the views.
    // The signals stay blocked until the function returns, so the category is applied once, by the
    // direct call below.
    const QSignalBlocker blocker(tabs_);
    tabs_->setEnabled(false);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    BookshelfRecord* shelf = context_.library.getActiveBookshelf();
    if (!shelf)
        return;
    for (const CategoryRecord& category : context_.library.categories()) {
        if (!isValidCategory(&category, levelFilter()))
            continue;
        // A category gets a tab when at least one entry of the bookshelf that is not a group
        // belongs to it. Categories can therefore be skipped, and the tab's data keeps the
        // identifier that its position no longer gives.
        const bool used = std::ranges::any_of(shelf->allRecords(), [&](const DBRecord& entry) {
            return !entry.isGroup() && entry.category == category.id;
        });
        if (!used)
            continue;
        const int index = tabs_->addTab(toQString(category.name));
        tabs_->setTabData(index, QVariant::fromValue<uint>(category.id));
    }
    if (tabs_->count() > 0) {
        tabs_->setCurrentIndex(0);
        handleCategoryChange(tabs_->tabData(0).toUInt());
    }
    tabs_->setEnabled(true);
}

void LibraryView::handleCategoryChange(unsigned categoryId)
{
    // The active category is set before the views are filled, because the test of the entries is
    // given the library.
    context_.library.setActiveCategoryID(categoryId);
    if (!context_.library.getActiveBookshelf())
        return;
    // While a bookshelf is being changed its entries may not be loaded yet, so showBookshelf()
    // does the fill itself at the end.
    if (!changingBookshelf_) {
        setRedraw(false);
        populateKeepingPlace();
        setRedraw(true);
        repaint();
    }
    if (const CategoryRecord* category = context_.library.findCategory(categoryId)) {
        QPalette palette = categoryLabel_->palette();
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Window));
        // QColor takes parts from 0 to 255. The mask keeps the lowest eight bits of each, so that
        // 300 becomes 44 instead of making the color invalid.
        palette.setColor(QPalette::WindowText, QColor(int(category->red & 0xff), int(category->green & 0xff),
                                                      int(category->blue & 0xff)));
        categoryLabel_->setPalette(palette);
        categoryLabel_->setText(toQString(category->description));
    }
}

void LibraryView::renewComparator()
{
    // The comparator is tied to the active bookshelf and is made anew for each fill. Before an
    // order is chosen it stays null, and the tree model is given a null pointer.
    comparator_.reset();
    if (sortSet_)
        comparator_ = std::make_unique<EntryComparator>(sort_, context_.library.getActiveBookshelf(), context_.library,
                                                        &context_.paths.macroPaths());
}

void LibraryView::populateContainers()
{
    // Both selections are dropped here; a caller that wants to keep the place must copy the number
    // first, as populateKeepingPlace() does.
    contentsModel_->clear();
    selectedTree_.reset();
    selectedContents_.reset();
    renewComparator();
    if (BookshelfRecord* shelf = context_.library.getActiveBookshelf()) {
        const BookshelfManager& library = context_.library;
        const LevelFilter filter = levelFilter();
        const QuickFilter& quick = quickFilter_;
        // An entry has to pass the level test and the quick filter. The comparator is renewed
        // before this call because the model receives it here.
        treeModel_->fill(
            *shelf,
            [&library, filter, &quick](const DBRecord& entry) {
                return isValidApartFromMembers(&entry, library, filter) && quick.keeps(entry);
            },
            comparator_.get());
        // What the quick filter found shows at once, inside closed groups too.
        if (quickFilter_.isActive())
            tree_->expandAll();
    } else {
        treeModel_->clear();
    }
    setDetailsContainerTitle(nullptr);
    showContentsPage();
    selectionChanged();
}

void LibraryView::populateKeepingPlace()
{
    // Copied first, because populateContainers() resets selectedTree_. If the entry is gone or
    // filtered out, the first row is selected instead. While the quick filter is active the groups
    // are already open and the remembered ones are left for later.
    const std::optional<int> selected = selectedTree_;
    populateContainers();
    if (!quickFilter_.isActive())
        openGroups(openGroups());
    DBRecord* entry = shownEntry(selected);
    if (!entry || !selectInTree(entry))
        selectFirstRow();
}

std::vector<int> LibraryView::openGroups() const { return {openGroups_.begin(), openGroups_.end()}; }

void LibraryView::openGroups(const std::vector<int>& groupNumbers)
{
    for (const int number : groupNumbers) {
        DBRecord* group = shownEntry(number);
        if (group && !group->isGroup())
            continue; // a stale number of the saved window state
        // The number is remembered even when the group is not there or is hidden by the filter, so
        // the group opens again in a later fill that shows it.
        openGroups_.insert(number);
        if (!group)
            continue;
        if (const QModelIndex index = treeModel_->indexOf(group); index.isValid())
            tree_->expand(index);
    }
}

DBRecord* LibraryView::shownEntry(std::optional<int> number) const
{
    // Returns null without a number, without an active bookshelf, or while its entries are not
    // loaded.
    const BookshelfRecord* shelf = context_.library.getActiveBookshelf();
    if (!number || !shelf || !shelf->loaded)
        return nullptr;
    return shelf->findRecord(*number);
}

void LibraryView::forgetOpenGroup(DBRecord& entry)
{
    // Called before the entry goes: its members are still there to be forgotten too.
    std::vector<DBRecord*> pending{&entry};
    // Walks the entry and its members at all depths with a list of its own instead of recursion.
    // Erasing the number of a group that was not open does nothing.
    while (!pending.empty()) {
        DBRecord* next = pending.back();
        pending.pop_back();
        openGroups_.erase(next->entryNumber);
        if (next->isGroup())
            for (DBRecord* member : static_cast<GroupRecord*>(next)->members())
                pending.push_back(member);
    }
}

void LibraryView::showCategory(unsigned categoryId)
{
    // Changing the current tab sends the signal that fills the views. If the category is already
    // shown, or has no tab, nothing happens.
    for (int index = 0; index < tabs_->count(); ++index)
        if (tabs_->tabData(index).toUInt() == categoryId) {
            tabs_->setCurrentIndex(index);
            return;
        }
}

std::optional<unsigned> LibraryView::shownCategory() const
{
    if (tabs_->count() == 0 || tabs_->currentIndex() < 0)
        return std::nullopt;
    return tabs_->tabData(tabs_->currentIndex()).toUInt();
}

void LibraryView::selectFirstRow()
{
    // Does nothing when an entry is selected or the tree is empty. Otherwise the change of the
    // current row carries on into the contents through setTreeSelected().
    if (!selectedTree_ && treeModel_->rowCount() > 0)
        tree_->setCurrentIndex(treeModel_->index(0, 0));
}

void LibraryView::activated(QAbstractItemView* view, const QModelIndex& index)
{
    DBRecord* entry = entryAt(index);
    if (!entry)
        return;
    if (entry->isGroup()) {
        // A group opens in the tree: from the contents it becomes the shown
        // group; in the tree, Enter and a double click open and close it.
        if (view == tree_) {
            // This is the one place that toggles on a double click, since the view's own handling
            // is turned off in the constructor. With both active, the group would open and close
            // again at once.
            tree_->setExpanded(index, !tree_->isExpanded(index));
        } else if (selectInTree(entry)) {
            // The click before the double click may have selected it in the tree already.
            setTreeSelected(entry);
            // The index passed in belongs to the contents model here, so the tree's index is
            // looked up by the entry.
            tree_->expand(treeModel_->indexOf(entry));
            tree_->scrollTo(treeModel_->indexOf(entry));
        }
        return;
    }
    if (onOpen)
        onOpen(entry);
}

void LibraryView::refill()
{
    setRedraw(false);
    populateKeepingPlace();
    setRedraw(true);
    repaint();
}

// ---- selection ------------------------------------------------------------

bool LibraryView::isVisibleInTree(const QModelIndex& index) const
{
    // Tests whether the ancestors are open, not whether the row is scrolled into sight. A
    // top-level row counts as visible.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!tree_->isExpanded(parent))
            return false;
    return true;
}

bool LibraryView::selectInTree(DBRecord* entry)
{
    const QModelIndex index = treeModel_->indexOf(entry);
    if (!index.isValid())
        return false;
    // Opening the ancestors sends the tree's expanded signal, so without a quick filter they also
    // join the remembered open groups.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree_->expand(parent);
    tree_->setCurrentIndex(index);
    return true;
}

bool LibraryView::selectInContents(DBRecord* entry)
{
    const int row = contentsModel_->rowOf(entry);
    if (row < 0)
        return false;
    // Moves the selection in the icon view as well, since it shares the selection model. Column 0
    // stands for the row.
    details_->setCurrentIndex(contentsModel_->index(row, 0));
    return true;
}

void LibraryView::selectUnder(bool inTree, const QPoint& position)
{
    if (inTree) {
        const QModelIndex index = tree_->indexAt(position);
        if (!index.isValid())
            return;
        DBRecord* entry = entryAt(index);
        tree_->setCurrentIndex(index);
        // No signal comes when the row was current already. selectedTree_ can still name another
        // entry then, because a choice in the contents inside a closed branch changes the number
        // but not the tree's row. So it is set here in any case.
        selectedTree_ = entry->entryNumber;
        if (selectInContents(entry))
            selectedContents_ = entry->entryNumber;
        return;
    }
    // The cast requires that the stack shows details_ or icons_, the two contents views whose menu
    // requests lead here, and not the hint label.
    auto* view = static_cast<QAbstractItemView*>(shownContentsView());
    const QModelIndex index = view->indexAt(position);
    if (index.isValid())
        selectInContents(entryAt(index));
}

void LibraryView::setSelected(DBRecord* entry, bool fromTree)
{
    // A tree change is dropped while either direction is being carried over. A contents change is
    // dropped just during setDetailsSelected(), so the row that setTreeSelected() makes current
    // still passes through there and is recorded.
    if (fromTree) {
        if (!propagatingTree_ && !propagatingContents_)
            setTreeSelected(entry);
    } else if (!propagatingContents_) {
        setDetailsSelected(entry);
    }
}

void LibraryView::setTreeSelected(DBRecord* entry)
{
    if (!entry)
        return;
    // The flag is up until the contents are filled and their row is set. Otherwise a tree signal
    // caused on the way would start the same work again.
    propagatingTree_ = true;
    selectedTree_ = entry->entryNumber;
    selectedContents_.reset();
    setRedraw(false);
    // The contents show what the tree shows below the group, in the same order.
    if (entry->isGroup())
        contentsModel_->fill(treeModel_->shownMembers(entry), treeModel_->entriesAlive());
    else
        contentsModel_->fill(treeModel_->indexOf(entry).isValid() ? std::vector<DBRecord*>{entry}
                                                                   : std::vector<DBRecord*>{},
                             treeModel_->entriesAlive());
    setDetailsContainerTitle(entry);
    fitColumns();
    setRedraw(true);
    repaint();
    // The row exists when the contents list the entry itself, as for a single document. Otherwise
    // the contents are left without a selected entry.
    if (const int row = contentsModel_->rowOf(entry); row >= 0) {
        selectedContents_ = entry->entryNumber;
        details_->setCurrentIndex(contentsModel_->index(row, 0));
        details_->scrollTo(contentsModel_->index(row, 0));
    }
    propagatingTree_ = false;
    selectionChanged();
}

void LibraryView::setDetailsSelected(DBRecord* entry)
{
    if (!entry)
        return;
    // Moving the tree's row below sends its signal. Without the flag that signal would reach
    // setTreeSelected() and replace the group's list, in which the user has just chosen, with the
    // chosen entry alone.
    propagatingContents_ = true;
    selectedContents_ = entry->entryNumber;
    // The number follows the choice even when the row lies in a closed branch. The next refill
    // then selects this entry in the tree and opens the groups above it.
    const QModelIndex index = treeModel_->indexOf(entry);
    if (index.isValid())
        selectedTree_ = entry->entryNumber;
    // A collapsed branch keeps the tree's selection where it is.
    if (index.isValid() && isVisibleInTree(index) && tree_->currentIndex() != index) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    propagatingContents_ = false;
    selectionChanged();
}

// ---- showing a bookshelf ------------------------------------------------------

ErrorCodes LibraryView::showBookshelf(BookshelfRecord* shelf)
{
    BookshelfManager& library = context_.library;
    if (!shelf)
        return OldVersionError;
    if (shelf == library.getActiveBookshelf())
        return NoError;
    // Kept for the way back if the new bookshelf cannot be opened. From here on there must be no
    // early return: the wait cursor, the painting and changingBookshelf_ are put right at the end.
    BookshelfRecord* previous = library.getActiveBookshelf();
    changingBookshelf_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setRedraw(false);
    selectedTree_.reset();
    selectedContents_.reset();
    // The models point at the records of the previous bookshelf and the comparator was built for
    // it, so both are dropped before deleteAll() destroys those records.
    dropShownEntries();
    openGroups_.clear();
    comparator_.reset();
    if (previous)
        previous->deleteAll();

    ErrorCodes result = NoError;
    if (!library.setActiveBookshelf(shelf)) {
        result = OldVersionError;
    } else {
        const std::string path = shelf->dataFilePath();
        if (!exists(path)) {
            result = FileNotFound;
            std::string text = ErrorAsString(FileNotFound);
            if (const auto at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, path);
            messageBox(context_.ui, text, MessageStyle::error());
        } else if ((result = shelf->load()) != NoError || shelf->isDamaged()) {
            // Damage is tested before the load result. A damaged bookshelf counts as opened, even
            // if load() returned an error, because openReadOnly() replaces the result with
            // NoError.
            if (shelf->isDamaged())
                result = openReadOnly(*shelf);
            else
                messageBox(context_.ui, result, MessageStyle::error());
        }
    }

    bool showContents = true;
    if (result != NoError) {
        // Back to the bookshelf shown before.
        shelf->deleteAll();
        // The result keeps the first error even when the previous bookshelf loads again, so the
        // caller learns that its request failed. If the previous one cannot be activated or its
        // file is gone, just the pointer is put back, which may be null.
        showContents = false;
        if (previous && library.setActiveBookshelf(previous) && exists(previous->dataFilePath()))
            showContents = previous->load() == NoError;
        else
            library.activeBookshelf = previous;
    }
    // Makes the tabs for the bookshelf that is active now, without filling the views, as
    // changingBookshelf_ is still set. The titles are set again because this call does nothing for
    // an unknown filter.
    applyFilterState();
    setContainerTitles();
    // Read before the fill, so that the rows appear with their marks from the start.
    refreshAnnotationMarks();
    if (showContents)
        populateContainers();

    setRedraw(true);
    repaint();
    QApplication::restoreOverrideCursor();
    changingBookshelf_ = false;
    return result;
}

ErrorCodes LibraryView::openReadOnly(BookshelfRecord& shelf)
{
    // What was read stays in memory as it is: another load would throw away
    // the entries the views show, and no command saves a damaged bookshelf.
    shelf.loaded = 1;
    context_.ui.showMessage(
        {messageBoxTitle(), damageMessage(TextId::DamagedBookshelf, shelf.damage()), MessageStyle::warning(),
         TextId::DamagedBookshelf});
    // NoError keeps showBookshelf() from going back to the previous bookshelf.
    return NoError;
}

// ---- facts of the library ---------------------------------------------------

void LibraryView::entryRemoving(BookshelfRecord& shelf, DBRecord& entry)
{
    if (!isShown(shelf))
        return;
    // The entry may be destroyed next: no view keeps a pointer to it.
    forgetOpenGroup(entry);
    if (selectedTree_ == entry.entryNumber)
        selectedTree_.reset();
    if (selectedContents_ == entry.entryNumber)
        selectedContents_.reset();
    // The models are emptied at once, while the new fill waits for the event loop. In between the
    // views are empty but hold no pointer to the entry.
    dropShownEntries();
    refillSoonIfShown(shelf);
}

void LibraryView::entriesReplacing(BookshelfRecord& shelf)
{
    // The selection and the open groups are numbers and find the new entries;
    // only the models point at the entries that go.
    if (isShown(shelf))
        dropShownEntries();
}

void LibraryView::dropShownEntries()
{
    // The stored entry numbers are not touched, so the next fill can find the selection again.
    treeModel_->clear();
    contentsModel_->clear();
}

// The command processor tells of every entry it touches, one command at a
// time: the views are filled again once the commands have returned to the
// event loop, and not at all while releases or packages are applied, whose
// runs end with libraryChanged().
void LibraryView::refillSoonIfShown(BookshelfRecord& shelf)
{
    // One waiting refill serves for many changes: a command that touches 50 entries leads to one
    // fill, not 50.
    if (!isShown(shelf) || refillScheduled_)
        return;
    refillScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refill, so that a change reported during it can schedule another. The
        // timer is bound to this object and does not fire once the view is destroyed.
        refillScheduled_ = false;
        if (!context_.installing())
            refill();
    });
}

void LibraryView::entryChanged(BookshelfRecord& shelf, DBRecord& entry)
{
    // An entry marked deleted leaves the views as a removed one does.
    if (entry.isDeleted())
        entryRemoving(shelf, entry);
    else
        refillSoonIfShown(shelf);
}

// The tabs are built anew and the first one is chosen, so the category shown before is not kept.
void LibraryView::categoriesChanged() { setupCategoryTabs(); }

void LibraryView::libraryChanged()
{
    // The runs of the modes without a window leave the hidden window alone.
    if (!IsInteractiveMode(context_.mode()))
        return;
    setupCategoryTabs();
    // Needed for a library without category tabs, for which the call before fills nothing.
    refill();
}

// ---- the quick filter -------------------------------------------------------

void LibraryView::setUpQuickFilter()
{
    quickFilterBar_->setObjectName("quickFilterBar");
    auto* bar = new QHBoxLayout(quickFilterBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(toQString(libraxis::text(TextId::FindBookFilter)));
    label->setBuddy(quickFilterField_);
    quickFilterField_->setObjectName("quickFilter");
    quickFilterField_->setClearButtonEnabled(true);
    quickFilterField_->setPlaceholderText(toQString(libraxis::text(TextId::FindBookFilterHint)));
    bar->addWidget(label);
    bar->addWidget(quickFilterField_, 1);
    quickFilterBar_->hide();
    // textChanged also reports text set by code, so setQuickFilterText() calls itself through this
    // connection; its comparison with the current text ends the round.
    connect(quickFilterField_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuickFilterText(text); });
    // Enter goes on to what was found; Escape clears the filter.
    connect(quickFilterField_, &QLineEdit::returnPressed, this, [this] { tree_->setFocus(); });
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] { showQuickFilter(); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts while the focus is inside this view, so other parts of the window keep the key
    // for themselves. Ctrl+F works from the whole window.
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, [this] {
        if (quickFilterBar_->isVisible())
            closeQuickFilter();
    });
}

void LibraryView::showQuickFilter()
{
    // The bar is shown first, since a hidden field cannot take the focus. Selecting the old text
    // lets typing replace it.
    quickFilterBar_->show();
    quickFilterField_->setFocus(Qt::ShortcutFocusReason);
    quickFilterField_->selectAll();
}

void LibraryView::setQuickFilterText(const QString& text)
{
    // Spaces at the ends do not count: typing a space after "abc" leaves the wanted text the same,
    // and the views are not filled again.
    const std::string wanted = fromQString(text.trimmed());
    if (wanted == quickFilter_.text())
        return;
    // Stored before the field is changed, so that the signal from setText() finds the same text
    // and returns at once.
    quickFilter_.setText(wanted);
    if (quickFilterField_->text() != text)
        quickFilterField_->setText(text);
    if (!context_.library.getActiveBookshelf())
        return;
    setRedraw(false);
    // With the text emptied, this fill opens the groups that were remembered before the search.
    populateKeepingPlace();
    setRedraw(true);
    repaint();
}

void LibraryView::closeQuickFilter()
{
    // Asked before the bar is hidden, because hiding it takes the focus from the field. The focus
    // goes to the tree only if the field had it.
    const bool hadFocus = quickFilterField_->hasFocus();
    setQuickFilterText(QString());
    quickFilterBar_->hide();
    if (hadFocus)
        tree_->setFocus();
}

} // namespace libraxis
