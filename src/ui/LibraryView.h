#pragma once
// The library as the window shows it: the category tabs over a tree of the
// shown bookshelf (40 %) and the contents of what is selected there (60 %).
// It owns the view, sort and filter state, keeps the selections of the two
// views in step, shows a bookshelf, and refreshes itself from the facts the
// library notifier tells it.

#include "common/TextId.h"
#include "app/LibraryViewContext.h"
#include "library/LibraryEvents.h"
#include "ui/ContainerRules.h"
#include "ui/EntryModels.h"
#include "ui/QuickFilter.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListView;
class QPoint;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTreeView;

namespace libraxis {

class LibraryView final : public QWidget, public LibraryObserver {
public:
    explicit LibraryView(LibraryViewContext context, QWidget* parent = nullptr);
    ~LibraryView() override;

    // What the frame is told: an entry is to be opened (double click, Enter);
    // a context menu is asked for over the tree or the contents (global position).
    std::function<void(DBRecord*)> onOpen;
    std::function<void(bool inTree, const QPoint& globalPosition)> onContextMenu;
    // The selection of either view changed.
    std::function<void()> onSelectionChanged;
    // A click on a column heading of the details view asks for this sort order.
    std::function<void(CompareType)> onSortChosen;

    // Reads again which entries have a comment or are favorites, and shows
    // their marks (done when a bookshelf is shown and after the commands that change them).
    void refreshAnnotationMarks();
    // The marks an entry shows (AnnotationMarks::comment, favorite).
    unsigned annotationMarks(const DBRecord& entry) const { return marks_.marksOf(entry); }

    // Showing a bookshelf: loads it (a damaged one read-only, with a message),
    // drops the entries of the one shown before, and falls back to that one
    // when the new one cannot be loaded.
    ErrorCodes showBookshelf(BookshelfRecord* shelf);

    // Filter, sort and view.
    AccessType filter() const { return filter_; }
    // The filter within the levels the mode sees.
    LevelFilter levelFilter() const { return {filter_, context_.mode()}; }
    CompareType sort() const { return sort_; }
    ViewType view() const { return view_; }
    bool isSortChosen() const { return sortSet_; }
    void setFilter(AccessType filter);
    void setSort(CompareType sort);
    void setView(ViewType view);
    // Applies the stored state again (when it is in range).
    void applyFilterState();
    void applySortState();
    void applyViewState();
    // Sets the three without applying them (the initial state applies them next).
    void restoreState(ViewType view, AccessType filter, CompareType sort);

    // Filling.
    void populateContainers();
    void setupCategoryTabs();
    void handleCategoryChange(unsigned categoryId);
    void refill();
    // The details columns of `mode`: a column is made once and keeps the heading it was made with.
    void createAllColumnsFor(Mode mode);

    // The entry numbers of the groups the user opened in the shown bookshelf,
    // also those the shown tab or filter hides now, in ascending order; and
    // opening groups by number (those not shown open when they show).
    std::vector<int> openGroups() const;
    void openGroups(const std::vector<int>& groupNumbers);
    // Shows the tab of a category, when the tab is there.
    void showCategory(unsigned categoryId);
    // The category of the shown tab; nothing when no tab is shown.
    std::optional<unsigned> shownCategory() const;

    // Selection.
    // Selects the first row of the tree when nothing is selected there.
    void selectFirstRow();
    // The selected entries, found again in the shown bookshelf by their
    // numbers: a bookshelf read again (Undo, a reload) keeps the selection.
    DBRecord* selectedTreeEntry() const { return shownEntry(selectedTree_); }
    DBRecord* selectedContentsEntry() const { return shownEntry(selectedContents_); }
    bool selectInTree(DBRecord* entry);
    bool selectInContents(DBRecord* entry);
    // Selects the object under `position` (viewport coordinates of the tree or
    // of the shown contents view) and the object of the same entry in the other view.
    void selectUnder(bool inTree, const QPoint& position);

    // The widgets, for the tests that drive the window.
    QTreeView* treeView() const { return tree_; }
    QTreeView* detailsTreeView() const { return details_; }
    QListView* iconListView() const { return icons_; }
    QWidget* shownContentsView() const;
    EntryTreeModel* treeModel() const { return treeModel_; }
    EntryListModel* contentsModel() const { return contentsModel_; }
    QTabBar* categoryTabs() const { return tabs_; }
    QLabel* categoryLabel() const { return categoryLabel_; }
    QLabel* treeTitle() const { return treeTitle_; }
    QLabel* contentsTitle() const { return contentsTitle_; }
    QLabel* emptyHint() const { return emptyHint_; }
    QSplitter* splitter() const { return split_; }
    QLineEdit* quickFilterField() const { return quickFilterField_; }

    // The quick filter (Ctrl+F): shows its field and gives it the focus;
    // setting its text narrows both views at once, an empty text shows all
    // again; closing it (Escape) clears it and hides the field.
    void showQuickFilter();
    void setQuickFilterText(const QString& text);
    void closeQuickFilter();
    const QuickFilter& quickFilter() const { return quickFilter_; }

    // LibraryObserver
    void modeChanged(Mode mode) override;
    void entryAdded(BookshelfRecord& shelf, DBRecord&) override { refillSoonIfShown(shelf); }
    void entryChanged(BookshelfRecord& shelf, DBRecord& entry) override;
    void entryRemoving(BookshelfRecord& shelf, DBRecord& entry) override;
    void entriesReplacing(BookshelfRecord& shelf) override;
    void categoriesChanged() override;
    void libraryChanged() override;

private:
    struct DetailColumn {
        Column field;
        TextId headingId;
    };

    void setUpQuickFilter();
    void setRedraw(bool on);
    void repaint();
    QIcon entryIcon(const DBRecord& entry) const;
    QString marksText(const DBRecord& entry) const;
    AccessType offeredFilter(AccessType filter) const;
    TextId filterTitleId() const;
    void setContainerTitles();
    void setDetailsContainerTitle(const DBRecord* entry);
    bool isVisibleInTree(const QModelIndex& index) const;
    void setSelected(DBRecord* entry, bool fromTree);
    void setTreeSelected(DBRecord* entry);
    void setDetailsSelected(DBRecord* entry);
    void renewComparator();
    ErrorCodes openReadOnly(BookshelfRecord& shelf);
    bool isShown(const BookshelfRecord& shelf) const { return context_.library.getActiveBookshelf() == &shelf; }
    void refillSoonIfShown(BookshelfRecord& shelf);
    // Fills both views again, keeping the open groups and the selection.
    void populateKeepingPlace();
    void forgetOpenGroup(DBRecord& entry);
    // The entry of the shown bookshelf with this number; null when there is none.
    DBRecord* shownEntry(std::optional<int> number) const;
    // Empties both models, which point at the shown bookshelf's entries.
    void dropShownEntries();
    void activated(QAbstractItemView* view, const QModelIndex& index);
    void sortByHeading(int section);
    void showSortIndicator();
    void fitColumns();
    // Shows the contents view of the chosen view type, or the hint when no bookshelf is shown.
    void showContentsPage();
    void selectionChanged()
    {
        if (onSelectionChanged)
            onSelectionChanged();
    }

    LibraryViewContext context_;
    QTabBar* tabs_;
    QLabel* categoryLabel_;
    QLabel* treeTitle_;
    QLabel* contentsTitle_;
    QTreeView* tree_;
    QTreeView* details_;
    QListView* icons_;
    QStackedWidget* contentsStack_;
    QLabel* emptyHint_;
    QSplitter* split_;
    QWidget* quickFilterBar_;
    QLineEdit* quickFilterField_;
    QuickFilter quickFilter_;
    EntryLook look_;
    EntryTreeModel* treeModel_;
    EntryListModel* contentsModel_;
    mutable std::map<int, QIcon> entryIcons_;
    AnnotationMarks marks_;

    // The current sort order; made again when the order or the shown entries change.
    std::unique_ptr<EntryComparator> comparator_;
    std::vector<DetailColumn> columns_;  // every column made so far, in the order made
    std::vector<Column> presentColumns_; // those the details view shows now

    CompareType sort_ = compareNone;
    ViewType view_ = detailsView;
    AccessType filter_ = customerDocuments;
    bool sortSet_ = false;
    bool changingBookshelf_ = false;
    bool propagatingTree_ = false;
    bool propagatingContents_ = false;
    bool refillScheduled_ = false;
    bool fittingColumns_ = false;
    std::optional<Column> clickedHeading_;
    bool userSizedColumns_ = false; // a column width set by hand is kept for the run
    // The view's place is kept as entry numbers, never as pointers: the
    // entries are destroyed and made again whenever the bookshelf is read
    // again, and the numbers find their successors.
    std::optional<int> selectedTree_;
    std::optional<int> selectedContents_;
    // Kept across refills, tab and filter changes; emptied when another bookshelf is shown.
    std::set<int> openGroups_;
};

} // namespace libraxis
