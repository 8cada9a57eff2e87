#pragma once
// The main window: the category tabs over a tree of the shown bookshelf (40 %)
// and the contents of what is selected there (60 %), a tool bar with one
// button per bookshelf and the menus of the mode. It owns the application
// object of the run and turns every menu, accelerator and tool-bar command
// into one of its operations.

#include "app/Application.h"
#include "app/Startup.h"
#include "library/BookshelfRecord.h"
#include "library/LibraryEvents.h"
#include "ui/ContainerRules.h"
#include "ui/EntryModels.h"

#include <QIcon>
#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QPoint;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeView;

namespace libraxis {

class QtUserInterface;

class MainFrame final : public QMainWindow, public LibraryObserver, public StartupWindow {
public:
    // Without `ui` the windows of the program answer the user-interface port.
    explicit MainFrame(UserInterface* ui = nullptr);
    ~MainFrame() override;

    Application& application() { return *app_; }

    // The command dispatch: true when the command was handled.
    bool command(unsigned long id);
    static bool isToolBarCmd(unsigned long id) { return id >= BASE_TOOL_BAR_CMD_ID && id < BASE_TOOL_BAR_CMD_ID + 32; }
    void toolBarCmd(unsigned long id);

    // Choosing and showing a bookshelf.
    BookshelfRecord* selectBookshelf();
    void changeBookshelf();
    ErrorCodes changeBookshelfTo(BookshelfRecord* shelf);
    void setInitialBookshelf();

    // The exit check: 0 while a viewer of an extracted copy runs or a copy cannot be deleted.
    int OkayToExit();

    // Filling and arranging the views.
    void populateContainers();
    void setupCategoryTabs();
    void handleCategoryChange(unsigned categoryId);
    void setAccessFilterState();
    void setSortState();
    void setViewState();
    int currentFilter() const { return filter_; }
    int currentSort() const { return sort_; }
    int currentView() const { return view_; }
    bool isNavigationBarShown() const { return navigationBar_ != 0; }

    // The entries the views show, in view order (for tests and commands).
    DBRecord* selectedTreeEntry() const { return selectedTree_; }
    DBRecord* selectedContentsEntry() const { return selectedContents_; }
    bool selectInTree(DBRecord* entry);
    bool selectInContents(DBRecord* entry);
    void openEntry(DBRecord* entry);

    // The widgets, for the tests that drive the window.
    QTreeView* treeView() const { return tree_; }
    QTreeView* detailsTreeView() const { return details_; }
    QListView* iconListView() const { return icons_; }
    EntryTreeModel* treeModel() const { return treeModel_; }
    EntryListModel* contentsModel() const { return contentsModel_; }
    QTabBar* categoryTabs() const { return tabs_; }
    QLabel* categoryLabel() const { return categoryLabel_; }
    QLabel* treeTitle() const { return treeTitle_; }
    QLabel* contentsTitle() const { return contentsTitle_; }
    QToolBar* bookshelfToolBar() const { return toolBar_; }
    // The menu item of a command; null when the mode's menus lack it.
    QAction* menuAction(unsigned long id) const;
    // Applies the enabling rules of the menus, as when a menu opens.
    void updateMenuItems();
    // The pop-up menu of the tree for the object at `position` (viewport
    // coordinates), selecting it first; null when no tree object is selected.
    // The caller shows it; it deletes itself when closed.
    QMenu* makePopUpMenu(const QPoint& position);

    // What a mode changes: redrawing, the menu bar resource `menuBarId`
    // (20000 to 20008), the details view's columns.
    void setRedraw(bool on);
    void setMenuBar(unsigned long menuBarId);
    void createAllColumnsFor(Mode mode);
    void refresh();

    // LibraryObserver (subscribed to the application's notifier): changes of
    // the shown bookshelf's entries refill the views, the tool bar follows
    // the bookshelves, a new mode brings its menus and columns.
    void modeChanged(Mode mode) override;
    void entryAdded(BookshelfRecord& shelf, DBRecord& entry) override;
    void entryChanged(BookshelfRecord& shelf, DBRecord& entry) override;
    void entryRemoving(BookshelfRecord& shelf, DBRecord& entry) override;
    void bookshelvesChanged() override { rebuildToolBarButtons(); }
    void libraryChanged() override;

    // StartupWindow
    void show(bool visible) override { setVisible(visible); }
    void showSplash(const std::string& firstLine, const std::string& secondLine, const std::string& bitmapPath,
                    int seconds) override;
    void setFocus() override { activateWindow(); }
    void setInitialState() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct DetailColumn {
        Column field;
        unsigned long headingId;
    };

    void buildMenus(Mode mode);
    QAction* addCommand(QMenu* menu, unsigned long id, const QString& text, bool works, bool checkable = false);
    void setChecked(unsigned long id, bool on);
    void setFilter(int filter);
    void filterCommand(int filter);
    void setView(int view);
    void setSort(int sort);
    void setMenuCheckMarksForSort();
    void setMenuCheckMarksForSecurityLevel();
    void setMenuCheckMarksForView();
    void setContainerTitles(unsigned long id);
    void setTreeContainerTitle(unsigned long id);
    void setDetailsContainerTitle(const DBRecord* entry);
    unsigned long filterTitleId() const;
    QIcon entryIcon(const DBRecord& entry) const;
    bool isVisibleInTree(const QModelIndex& index) const;
    void setSelected(DBRecord* entry, bool fromTree);
    void setTreeSelected(DBRecord* entry);
    void setDetailsSelected(DBRecord* entry);
    void renewComparator();
    void loadToolbarButtons();
    // One button per active bookshelf, in the library's order.
    void rebuildToolBarButtons();
    void createButton(const BookshelfRecord& shelf);
    void latchToolBarButton(BookshelfRecord* shelf);
    bool isShown(const BookshelfRecord& shelf) const { return &shelf == app_->library.getActiveBookshelf(); }
    // An entry of the shown bookshelf is about to go: no view keeps it.
    void entryRemoved(DBRecord& entry);
    void setNavigationBar();
    void toggleNavigationBar();
    void editMaintainBook();
    // A damaged bookshelf is shown read-only with what was read before the
    // damaged line; its changes are refused (with a message naming the line).
    ErrorCodes openReadOnly(BookshelfRecord& shelf);
    bool refuseChangeOfDamagedShelf();
    bool activeShelfIsDamaged() const
    {
        const BookshelfRecord* shelf = app_->library.getActiveBookshelf();
        return shelf && shelf->isDamaged();
    }
    template <typename Installer, typename Run>
    void runInstaller(Run run);
    void newReleaseCmd();
    void newPackageCmd();
    void packageUpdateCmd();
    void getUpdatesCmd();
    void viewReleaseNotes();
    void viewUpdateLog();
    void viewCDList();
    bool updateProgramAvailable() const;
        void changePassword(Mode mode);
    void showWelcomeCmd(int show);
    void refill();
    void refillSoon();
    void saveOnClose();

    std::unique_ptr<QtUserInterface> ownUi_;
    std::unique_ptr<Application> app_;

    QTabBar* tabs_;
    QLabel* categoryLabel_;
    QLabel* treeTitle_;
    QLabel* contentsTitle_;
    QTreeView* tree_;
    QTreeView* details_;
    QListView* icons_;
    QStackedWidget* contentsStack_;
    EntryLook look_;
    EntryTreeModel* treeModel_;
    EntryListModel* contentsModel_;
    QToolBar* toolBar_;
    std::map<unsigned long, QAction*> actions_;
    mutable std::map<int, QIcon> entryIcons_;
    // The tool-bar button of each bookshelf that has one; only bookshelves of
    // the library's list are looked up.
    std::map<const BookshelfRecord*, QAction*> buttons_;

    // The current sort order; made again when the order or the shown entries change.
    std::unique_ptr<EntryComparator> comparator_;
    std::vector<DetailColumn> columns_;       // every column made so far, in the order made
    std::vector<Column> presentColumns_;      // those the details view shows now
    Mode menuMode_ = Mode::user;

    int sort_ = compareNone;
    int view_ = detailsView;
    int filter_ = customerDocuments;
    int navigationBar_ = 1;
    bool sortSet_ = false;
    bool changingBookshelf_ = false;
    bool propagatingTree_ = false;
    bool propagatingContents_ = false;
    bool closed_ = false;
    bool started_ = false;
    bool refillScheduled_ = false;
    DBRecord* selectedTree_ = nullptr;
    DBRecord* selectedContents_ = nullptr;
};

} // namespace libraxis
