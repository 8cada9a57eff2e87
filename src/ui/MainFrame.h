#pragma once
// The main window: a thin frame that joins the library view (category tabs,
// tree, contents), the bookshelf tool bar and the command table. It owns the
// application object of the run; the widgets learn what changed from the
// application's library notifier, and every menu item, context-menu item,
// tool-bar button and shortcut runs a row of the command table.

#include "common/TextId.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "app/WindowCommandState.h"
#include "app/WindowState.h"
#include "changes/BookshelfMaintenance.h"
#include "changes/EntryEditing.h"
#include "library/BookshelfRecord.h"
#include "library/LibraryEvents.h"
#include "ui/BookList.h"
#include "ui/CommandActions.h"
#include "ui/LibraryView.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QPoint;
class QTabBar;
class QToolBar;
class QTreeView;

namespace libraxis {

class BookshelfBar;
class LibrarySearchHost;
class QtUserInterface;

class MainFrame final : public QMainWindow, public StartupWindow, public LibraryObserver {
public:
    // Without `ui` the windows of the program answer the user-interface port.
    explicit MainFrame(UserInterface* ui = nullptr);
    ~MainFrame() override;

    Application& application() { return *app_; }
    LibraryNotifier& notifier() { return app_->notifier(); }
    LibraryView& libraryView() const { return *view_; }

    // Runs the command of `id` from the command table: true when a row has it.
    bool command(unsigned long id);
    // The commands that change the installation run between these two: the
    // installation's lock is taken (waiting while another writer holds it,
    // with a window that names it), and the shown bookshelf is read again
    // when another writer changed its data file, so that the command never
    // writes over that change. False when the command must not run: the lock
    // was not had, or the settings file was changed by another writer (the
    // window cannot take that in while it runs: the user is told to start it again).
    bool beginLibraryChange();
    void endLibraryChange();
    static bool isToolBarCmd(unsigned long id) { return isBookshelfCommand(id); }
    void toolBarCmd(unsigned long id);

    // Choosing and showing a bookshelf.
    BookshelfRecord* selectBookshelf();
    void changeBookshelf();
    ErrorCodes changeBookshelfTo(BookshelfRecord* shelf);
    void setInitialBookshelf();

    // The exit check: 0 while a viewer of an extracted copy runs or a copy cannot be deleted.
    bool okayToExit();
    // Saves the settings and what the window was left with, without closing:
    // the desktop session is ending, and the program may not get to close.
    void saveForSessionEnd();

    ViewType currentView() const { return view_->view(); }

    // The entries the views show and select (for tests and commands).
    DBRecord* selectedTreeEntry() const { return view_->selectedTreeEntry(); }
    DBRecord* selectedContentsEntry() const { return view_->selectedContentsEntry(); }
    bool selectInTree(DBRecord* entry) { return view_->selectInTree(entry); }
    bool selectInContents(DBRecord* entry) { return view_->selectInContents(entry); }
    void openEntry(DBRecord* entry);

    // The widgets, for the tests that drive the window.
    QTreeView* treeView() const { return view_->treeView(); }
    QTreeView* detailsTreeView() const { return view_->detailsTreeView(); }
    QListView* iconListView() const { return view_->iconListView(); }
    EntryTreeModel* treeModel() const { return view_->treeModel(); }
    EntryListModel* contentsModel() const { return view_->contentsModel(); }
    QTabBar* categoryTabs() const { return view_->categoryTabs(); }
    QLabel* categoryLabel() const { return view_->categoryLabel(); }
    QLabel* treeTitle() const { return view_->treeTitle(); }
    QLabel* contentsTitle() const { return view_->contentsTitle(); }
    QToolBar* bookshelfToolBar() const;
    QToolBar* commandToolBar() const { return commandBar_; }
    // How many favorites the Favorites menu lists.
    static constexpr std::size_t favoritesInMenu = 20;
    // A menu of the menu bar (the Favorites menu lists the favorites when it opens).
    QMenu* menu(MenuPlace place) const { return commands_->menu(place); }

    // The menu item of a command; null when the mode's menus lack it.
    QAction* menuAction(unsigned long id) const { return commands_->action(id); }
    QAction* menuAction(CommandId id) const { return menuAction(commandNumber(id)); }
    // Applies the enabling rules of the menus, as when a menu opens.
    void updateMenuItems() { commands_->update(); }
    // The context menu of the tree (`inTree`) or of the contents view for the
    // object at `position` (viewport coordinates), selecting it first; null
    // when nothing is selected there. The caller shows it; it deletes itself
    // when closed.
    QMenu* makePopUpMenu(const QPoint& position, bool inTree = true);

    // LibraryObserver: the menus of a new mode; the enabling rules again
    // when the bookshelves change.
    void modeChanged(Mode mode) override;
    void bookshelvesChanged() override { commands_->update(); }
    // After many changes at once (a change-file run, a bookshelf read again)
    // the bookshelf Undo would put back is out of date: it would undo them too.
    void libraryChanged() override
    {
        editHistory_.forget();
        commands_->update();
    }

    // StartupWindow
    void show(bool visible) override { setVisible(visible); }
    void showSplash(const std::string& firstLine, const std::string& secondLine, const std::string& bitmapPath,
                    int seconds) override;
    void setFocus() override { activateWindow(); }
    void setInitialState() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The command table: one row per command.
    std::vector<WindowCommand> commandTable();

    // Handlers of the table.
    void notAvailable();
    void showAbout();
    void openSelected() { openEntry(selectedTreeEntry()); }
    void exitCmd() { close(); }
    template <AccessType value> void filterCmd() { view_->setFilter(value); }
    template <ViewType value> void viewCmd() { view_->setView(value); }
    template <CompareType value> void sortCmd() { view_->setSort(value); }
    template <Mode mode> void changePasswordCmd() { app_->access().changePassword(mode, app_->ui()); }
    void showWelcomeCmd() { showWelcome(1); }
    void hideWelcomeCmd() { showWelcome(0); }
    void showWelcome(int show);
    void editMaintainBook();
    // Reads the shown bookshelf's data file again, as another writer left it.
    void readShownBookshelfAgain(BookshelfRecord& shown);
    void toggleNavigationBar();
    void newReleaseCmd();
    void newPackageCmd();
    void packageUpdateCmd();
    void indexDocumentsCmd();
    void getUpdatesCmd();
    void viewReleaseNotes();
    void viewUpdateLog();
    void viewCDList();
    void addFavoriteCmd();
    void openFavoriteCmd();
    void editFavoriteCmd();
    void deleteFavoriteCmd();
    void editComment();
    void viewNotes();
    void fileExport();
    void showDocColorsDlg();
    // Bookshelf maintenance: a command of BookshelfMaintenance, then the tool bar in line.
    template <BookshelfRecord* (BookshelfMaintenance::*maintain)()>
    void maintenanceCmd();
    void showPreferences();
    void showSettings();
    void showDirectories();
    void generalHelp();
    void keysHelp();
    void orderPrintedDocs();
    void addItemCmd();
    void addProgramCmd();
    void addGroupCmd();
    void modifyItemCmd();
    void deleteItemCmd();
    void deleteBookCmd();
    void recoverBookCmd();
    void undoEditCmd();
    void copyBookCmd();
    template <typename Edit>
    void runEdit(Edit edit);
    // Finding documents (MainFrameFinding.cpp).
    void findBook();
    void viewIndex();
    void viewMaintainList();
    void searchCmd();
    // The book list window over every active bookshelf: the entries `select`
    // accepts; opening one opens it when `opens` and `select` still accepts it.
    void showBookList(TextId titleId, const BookSelection& select, bool opens);
    void openFavorite(FavoriteBookRecord* favorite);
    // The favorites themselves, after the commands of the Favorites menu.
    void fillFavoritesMenu(QMenu& menu);
    template <typename Installer, typename Run>
    void runInstaller(Run run);

    bool refuseChangeOfDamagedShelf();
    // What the rules of the command table see of the window now.
    WindowChoices windowChoices() const;
    void setNavigationBar();
    void saveOnClose();
    void saveSettings();
    // What the window was left with: kept when a bookshelf is left and when the program ends.
    void rememberOpenGroups();
    void saveWindowState();
    void restoreOpenGroups();
    void showTitle(Mode mode);

    std::unique_ptr<QtUserInterface> ownUi_;
    std::unique_ptr<Application> app_;
    LibraryView* view_;
    BookshelfBar* bookshelfBar_;
    QToolBar* commandBar_;
    WindowState windowState_;
    // The bookshelf as it was before the last edit of the session, for Undo.
    EditHistory editHistory_;
    // The enabling and check rules of the command table, over the state above.
    WindowCommandState commandState_;
    std::unique_ptr<CommandActions> commands_;
    // The last find's text and options, kept for the run.
    FindBookFields findOptions_;
    // What the search component asks of the program; made on the first search.
    std::unique_ptr<LibrarySearchHost> searchHost_;

    int navigationBar_ = 1;
    bool closed_ = false;
    bool started_ = false;
};

} // namespace libraxis
