/*
 * Builds the main window around an Application, runs its commands and keeps its state between
 * sessions. A command id reaches command(), which either shows a bookshelf or lets commands_ run
 * the matching row of commandTable(); the handler then usually makes a short-lived worker, such as
 * an installer, an editor or an opener, from a context of app_. The handlers share the shown
 * bookshelf, navigationBar_, editHistory_ and windowState_. A library change goes between
 * beginLibraryChange() and endLibraryChange(), which guard against another writer of the same
 * files. At start-up setInitialState() must precede setInitialBookshelf(), and closing saves once,
 * through saveOnClose().
 */
#include "ui/MainFrame.h"

#include "app/LibrarySearchHost.h"
#include "installation/PackageInstaller.h"
#include "app/PrintedDocumentsOrder.h"
#include "installation/ReleaseInstaller.h"
#include "app/Startup.h"
#include "changes/CommandProcessor.h"
#include "changes/EntryEditing.h"
#include "common/Branding.h"
#include "common/FileDamage.h"
#include "common/FileSizeLimits.h"
#include "common/FileUtil.h"
#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "indexing/IndexingWithProgress.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "ui/BookshelfBar.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"
#include "ui/QtUserInterface.h"
#include "ui/SplashWindow.h"
#include "viewing/AnnotationCommands.h"
#include "viewing/DocumentColors.h"
#include "viewing/FavoritesCommands.h"
#include "viewing/ItemOpener.h"

#include <QAction>
#include <QByteArray>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSessionManager>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

namespace libraxis {

// Without a user interface from the caller the window makes its own in ownUi_, and that one has to
// exist before app_, which is handed a reference to it. The view and the bookshelf bar are built
// from app_ in turn, so the members depend on each other in this order.
MainFrame::MainFrame(UserInterface* ui)
    : QMainWindow(nullptr),
      ownUi_(ui ? nullptr : std::make_unique<QtUserInterface>(this)),
      app_(std::make_unique<Application>(ui ? *ui : static_cast<UserInterface&>(*ownUi_))),
      view_(new LibraryView(app_->libraryViewContext())), bookshelfBar_(new BookshelfBar(app_->library(), this)),
      commandBar_(new QToolBar(this)),
      commandState_(app_->library(), app_->registry(), app_->paths(), app_->vid(), editHistory_)
{
    // The state that decides which commands are enabled or checked asks the window through this
    // callback when it needs the answer, so no copy of the selection or the view has to be kept up
    // to date.
    commandState_.window = [this] { return windowChoices(); };
    commandState_.hasComment = [this](const DBRecord* entry) {
        ViewingContext context = app_->viewingContext();
        return AnnotationCommands(context).hasComment(entry);
    };
    // The window starts out as the plain user's, in its title here and in its menus at the end of
    // the constructor. modeChanged() replaces both once another mode is set.
    showTitle(Mode::user);
    // The destructor takes this back, so the application counts on a showing window only while
    // there is one.
    app_->setWindowShowsActiveBookshelf(true);
    if (ownUi_)
        ownUi_->setDocumentViewer([this](const std::string& path) {
            // ViewFile() answers -1 when the document could not be shown; the user interface
            // expects true for success.
            return app_->viewers().ViewFile(path, path, 0, 1, nullptr) != -1;
        });
    // A viewer of an extracted copy fails in its own thread; the user is told from this one.
    app_->viewers().setFailureListener([this] {
        // The queued call hands the lambda to the window's own thread, and the failures are taken
        // and shown there, not in the viewer's thread. With the window as context object, a call
        // still waiting when the window is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this] { reportViewerFailures(app_->viewers().takeFailures(), app_->ui()); }, Qt::QueuedConnection);
    });
    // From here the window owns the view as its central widget. The destructor still deletes it by
    // hand, because it must go before app_.
    setCentralWidget(view_);
    // This size holds for a first run only in effect: restoreGeometry() below replaces it when a
    // geometry was stored.
    resize(1000, 700);

    commandBar_->setObjectName("commands");
    commandBar_->setMovable(false);
    commandBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, commandBar_);
    // The break puts the bookshelf bar on a row of its own under the commands.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bookshelfBar_);

    view_->onOpen = [this](DBRecord* entry) { openEntry(entry); };
    // The tool bar's commands show their state at all times, not only when a menu opens.
    view_->onSelectionChanged = [this] {
        // commands_ is created near the end of the constructor, and the view can report a
        // selection before that.
        if (commands_)
            commands_->update();
    };
    view_->onContextMenu = [this](bool inTree, const QPoint& globalPosition) {
        // makePopUpMenu() looks up the row in viewport coordinates, so the global position is
        // mapped into the viewport of the view that was clicked. The menu itself opens at the
        // global position.
        QAbstractItemView* shown = inTree ? static_cast<QAbstractItemView*>(treeView())
                                          : static_cast<QAbstractItemView*>(view_->shownContentsView());
        if (QMenu* menu = makePopUpMenu(shown->viewport()->mapFromGlobal(globalPosition), inTree))
            menu->popup(globalPosition);
    };
    bookshelfBar_->onPressed = [this](unsigned long id) { command(id); };
    // A click on a column heading chooses the sort as the Sort menu does.
    view_->onSortChosen = [this](CompareType compareType) {
        // The number of the compare type is the index into this table, so the order here must
        // follow the numbering of CompareType and not that of the Sort menu. A type numbered 1
        // gives sortByDescription, though the menu lists the title second. isKnown() keeps other
        // numbers from reaching the index.
        static constexpr CommandId sorts[] = {
            CommandId::sortNone,  CommandId::sortByDescription, CommandId::sortByFileName, CommandId::sortByTitle,
            CommandId::sortByDirectory, CommandId::sortByType, CommandId::sortByCategory,
            CommandId::sortByDocumentNumber};
        if (isKnown(compareType))
            command(commandNumber(sorts[numberOf(compareType)]));
    };

    // The end of the desktop session may not close the window first.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { saveForSessionEnd(); });

    // The stored state is read before anything below uses it. setInitialBookshelf() later takes
    // the last bookshelf and category from the same object.
    windowState_.load();
    // The geometry is binary data kept as base64 text. An empty text means that none was stored,
    // and the default size stays.
    if (!windowState_.geometry.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(windowState_.geometry)));
    // The splitter has two panes, tree and contents, so a stored list of any other length is
    // ignored and the default division stays.
    if (windowState_.splitterSizes.size() == 2)
        view_->splitter()->setSizes({windowState_.splitterSizes[0], windowState_.splitterSizes[1]});

    app_->notifier().subscribe(*view_);
    app_->notifier().subscribe(*bookshelfBar_);
    app_->notifier().subscribe(*this);
    // F1 in a dialog opens the guide at the dialog's section.
    QCoreApplication::instance()->installEventFilter(new HelpKeyFilter(app_->ui(), this));
    // The window's own user interface was made before app_, so it learns the data directory only
    // now that app_ can supply the paths.
    if (ownUi_)
        ownUi_->setDataDirectory(toQString(app_->paths().nativePath(app_->paths().getDataPath())));
    // This comes last because the actions are given the command state and the tool bar set up
    // above. Until this line commands_ is null, and command() must not be called.
    commands_ = std::make_unique<CommandActions>(*this, commandState_, commandTable(), *commandBar_);
    commands_->setMenuFiller(MenuPlace::favorites, [this](QMenu& menu) { fillFavoritesMenu(menu); });
    commands_->build(*this, Mode::user);
}

// The order matters. The failure listener goes first, so that a viewer's thread no longer calls
// into a window being taken down. Saving comes next, while the view can still tell its sizes,
// category and open groups. The subscribers leave the notifier before their widgets are deleted.
MainFrame::~MainFrame()
{
    app_->viewers().setFailureListener({});
    // This does nothing when closeEvent() has saved already; it serves a window that is destroyed
    // without having been closed.
    saveOnClose();
    app_->setWindowShowsActiveBookshelf(false);
    app_->notifier().unsubscribe(*this);
    app_->notifier().unsubscribe(*bookshelfBar_);
    app_->notifier().unsubscribe(*view_);
    // The widgets show the application's entries: they go before it does.
    delete view_;
    delete bookshelfBar_;
}

// Takes a fresh snapshot at each call. toolBarShown comes from navigationBar_ and not from the
// widget, so it states the user's choice even while the window itself is hidden.
WindowChoices MainFrame::windowChoices() const
{
    return {.treeSelection = selectedTreeEntry(), .view = view_->view(), .filter = view_->filter(),
            .sort = view_->sort(), .sortChosen = view_->isSortChosen(), .toolBarShown = navigationBar_ != 0};
}

QToolBar* MainFrame::bookshelfToolBar() const { return bookshelfBar_; }

// ---- the command table ------------------------------------------------------

std::vector<WindowCommand> MainFrame::commandTable()
{
    using C = CommandId;
    using M = MenuPlace;
    using G = ChoiceGroup;
    // A row appears only in the modes of its set. The installers set is aboveLite plus admin: an
    // administrator can install a release but gets no sort by file name, which belongs to
    // aboveLite. Neither set holds the modes user and lite.
    const ModeSet all = ModeSet::all();
    const ModeSet notLite = all.without(Mode::lite);
    const ModeSet installers{Mode::admin, Mode::distributor, Mode::internal, Mode::service, Mode::maint};
    const ModeSet aboveLite{Mode::distributor, Mode::internal, Mode::service, Mode::maint};
    const ModeSet maint{Mode::maint};
    const ModeSet lite{Mode::lite};
    // The places are bits joined with "or": the menu bar and the context menus of the tree and of
    // the contents. Rows that act on the selected entry use this set, and "open" adds inToolBar to
    // it.
    const unsigned entryMenus = inMenu | inTreeMenu | inContentsMenu;
    using F = MainFrame;
    using S = WindowCommandState;
    // Menu items in the order the menus show them; a row without a handler stays disabled.
    return {
        {.id = C::open, .label = TextId::MenuOpen, .menu = M::file, .modes = all, .places = entryMenus | inToolBar,
         .shortcut = "Ctrl+O", .icon = "document-open", .enabled = &S::canOpenSelection, .handler = &F::openSelected,
         .aliases = {C::popUpOpen}, .contextId = C::popUpOpen},
        {.id = C::changeBookshelf, .label = TextId::MenuChangeBookshelf, .menu = M::file, .modes = all, .places = inMenu | inTreeMenu | inToolBar,
         .shortcut = "Ctrl+B", .icon = "go-home", .enabled = &S::canChangeBookshelf, .handler = &F::changeBookshelf,
         .aliases = {C::popUpChangeBookshelf}, .contextId = C::popUpChangeBookshelf},
        {.id = C::addBookshelf, .label = TextId::MenuAddBookshelf, .menu = M::file, .modes = installers,
         .handler = &F::maintenanceCmd<&BookshelfMaintenance::addBookshelfCmd>, .separatorBefore = true, .changesLibrary = true},
        {.id = C::deleteBookshelf, .label = TextId::MenuDeleteBookshelf, .menu = M::file, .modes = installers,
         .enabled = &S::canDeleteBookshelf, .handler = &F::maintenanceCmd<&BookshelfMaintenance::deleteBookshelfCmd>, .changesLibrary = true},
        {.id = C::recoverBookshelf, .label = TextId::MenuRecoverBookshelf, .menu = M::file, .modes = installers,
         .enabled = &S::hasDeletedBookshelf, .handler = &F::maintenanceCmd<&BookshelfMaintenance::recoverBookshelfCmd>, .changesLibrary = true},
        {.id = C::copyBookshelf, .label = TextId::MenuCopyBookshelf, .menu = M::file, .modes = installers,
         .handler = &F::maintenanceCmd<&BookshelfMaintenance::copyBookshelfCmd>, .changesLibrary = true},
        {.id = C::installRelease, .label = TextId::MenuInstallRelease, .menu = M::file, .modes = installers, .handler = &F::newReleaseCmd,
         .separatorBefore = true, .changesLibrary = true},
        {.id = C::installPackage, .label = TextId::MenuInstallPackage, .menu = M::file, .modes = installers, .handler = &F::newPackageCmd, .changesLibrary = true},
        {.id = C::packageUpdate, .label = TextId::MenuPackageUpdate, .menu = M::file, .modes = installers, .handler = &F::packageUpdateCmd, .changesLibrary = true},
        {.id = C::indexDocuments, .label = TextId::MenuIndexDocuments, .menu = M::file, .modes = installers, .handler = &F::indexDocumentsCmd, .changesLibrary = true},
        {.id = C::getUpdates, .label = TextId::MenuGetUpdates, .menu = M::file, .modes = all, .enabled = &S::updateProgramAvailable,
         .handler = &F::getUpdatesCmd},
        {.id = C::exportComments, .label = TextId::MenuExportComments, .menu = M::file, .modes = all, .enabled = &S::canExportComments,
         .handler = &F::fileExport},
        {.id = C::orderPrintedDocuments, .label = TextId::MenuOrderPrintedDocuments, .menu = M::file, .modes = notLite,
         .enabled = &S::hasShownBookshelf, .handler = &F::orderPrintedDocs},
        {.id = C::exit, .label = TextId::MenuExit, .menu = M::file, .modes = all, .shortcut = "Ctrl+Q; Alt+F4",
         .icon = "application-exit", .handler = &F::exitCmd,
         .separatorBefore = true, .aliases = {C::systemClose}},

        {.id = C::findBook, .label = TextId::MenuFindBook, .menu = M::book, .modes = all, .places = inMenu | inTreeMenu | inToolBar,
         .icon = "edit-find", .handler = &F::findBook, .aliases = {C::popUpFindBook, C::findBookAgain},
         .contextId = C::popUpFindBook},
        {.id = C::search, .label = TextId::MenuSearch, .menu = M::book, .modes = notLite, .places = inMenu | inToolBar,
         .shortcut = "Ctrl+Shift+F", .icon = "system-search", .handler = &F::searchCmd},
        {.id = C::editComment, .label = TextId::MenuEditComment, .menu = M::book, .modes = all, .places = entryMenus,
         .enabled = &S::canEditComment, .handler = &F::editComment, .aliases = {C::popUpEditComment},
         .contextId = C::popUpEditComment},
        {.id = C::viewNotes, .label = TextId::MenuViewNotes, .menu = M::book, .modes = all, .places = entryMenus,
         .enabled = &S::canViewNotes, .handler = &F::viewNotes, .aliases = {C::popUpViewNotes},
         .contextId = C::popUpViewNotes},
        {.id = C::addEntry, .label = TextId::MenuAddEntry, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::addItemCmd, .separatorBefore = true, .changesLibrary = true},
        {.id = C::addProgram, .label = TextId::MenuAddProgram, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::addProgramCmd, .changesLibrary = true},
        {.id = C::addGroup, .label = TextId::MenuAddGroup, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::addGroupCmd, .changesLibrary = true},
        {.id = C::changeEntry, .label = TextId::MenuChangeEntry, .menu = M::book, .modes = maint, .places = entryMenus,
         .enabled = &S::canChangeSelection, .handler = &F::modifyItemCmd, .changesLibrary = true},
        {.id = C::deleteEntry, .label = TextId::MenuDeleteEntry, .menu = M::book, .modes = maint, .places = entryMenus,
         .enabled = &S::canDeleteSelection, .handler = &F::deleteItemCmd, .changesLibrary = true},
        {.id = C::deleteBook, .label = TextId::MenuDeleteBook, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::deleteBookCmd, .changesLibrary = true},
        {.id = C::recoverBook, .label = TextId::MenuRecoverBook, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::recoverBookCmd, .changesLibrary = true},
        {.id = C::copyBook, .label = TextId::MenuCopyBook, .menu = M::book, .modes = maint, .enabled = &S::canEditShelf,
         .handler = &F::copyBookCmd, .changesLibrary = true},
        {.id = C::undoEdit, .label = TextId::MenuUndoEdit, .menu = M::book, .modes = maint, .shortcut = "Ctrl+Z",
         .icon = "edit-undo", .enabled = &S::canUndoEdit, .handler = &F::undoEditCmd, .changesLibrary = true},
        {.id = C::maintain, .label = TextId::MenuMaintain, .menu = M::book, .modes = maint, .places = entryMenus,
         .choice = G::toggle, .enabled = &S::canToggleMaintain, .checked = &S::isMaintainChecked,
         .handler = &F::editMaintainBook, .separatorBefore = true, .changesLibrary = true},

        {.id = C::addFavorite, .label = TextId::MenuAddFavorite, .menu = M::favorites, .modes = all, .places = entryMenus,
         .shortcut = "Ctrl+D", .icon = "bookmark-new", .enabled = &S::canAddFavorite, .handler = &F::addFavoriteCmd},
        {.id = C::openFavorite, .label = TextId::MenuOpenFavorite, .menu = M::favorites, .modes = all, .icon = "bookmarks",
         .handler = &F::openFavoriteCmd},
        {.id = C::editFavorites, .label = TextId::MenuEditFavorites, .menu = M::favorites, .modes = all, .handler = &F::editFavoriteCmd},
        {.id = C::deleteFavorite, .label = TextId::MenuDeleteFavorite, .menu = M::favorites, .modes = all,
         .handler = &F::deleteFavoriteCmd},

        {.id = C::iconView, .label = TextId::MenuIconView, .menu = M::view, .modes = all, .shortcut = "Ctrl+1", .choice = G::view,
         .checked = &S::isView<iconView>, .handler = &F::viewCmd<iconView>},
        {.id = C::detailsView, .label = TextId::MenuDetailsView, .menu = M::view, .modes = all, .shortcut = "Ctrl+2", .choice = G::view,
         .checked = &S::isView<detailsView>, .handler = &F::viewCmd<detailsView>},
        {.id = C::nameView, .label = TextId::MenuNameView, .menu = M::view, .modes = all, .shortcut = "Ctrl+3", .choice = G::view,
         .checked = &S::isView<nameView>, .handler = &F::viewCmd<nameView>},
        {.id = C::sortNone, .label = TextId::MenuSortNone, .menu = M::sort, .modes = all, .choice = G::sort,
         .checked = &S::isSort<compareNone>, .handler = &F::sortCmd<compareNone>},
        {.id = C::sortByTitle, .label = TextId::MenuSortByTitle, .menu = M::sort, .modes = all, .choice = G::sort,
         .checked = &S::isSort<compareTitles>, .handler = &F::sortCmd<compareTitles>},
        {.id = C::sortByDescription, .label = TextId::MenuSortByDescription, .menu = M::sort, .modes = all, .choice = G::sort,
         .checked = &S::isSort<compareDescriptions>, .handler = &F::sortCmd<compareDescriptions>},
        {.id = C::sortByDocumentNumber, .label = TextId::MenuSortByDocumentNumber, .menu = M::sort, .modes = all, .choice = G::sort,
         .checked = &S::isSort<comparePubNumbers>, .handler = &F::sortCmd<comparePubNumbers>},
        {.id = C::sortByFileName, .label = TextId::MenuSortByFileName, .menu = M::sort, .modes = aboveLite, .choice = G::sort,
         .checked = &S::isSort<compareFileNames>, .handler = &F::sortCmd<compareFileNames>},
        {.id = C::sortByType, .label = TextId::MenuSortByType, .menu = M::sort, .modes = aboveLite, .choice = G::sort,
         .checked = &S::isSort<compareTypes>, .handler = &F::sortCmd<compareTypes>},
        {.id = C::sortByCategory, .label = TextId::MenuSortByCategory, .menu = M::sort, .modes = aboveLite, .choice = G::sort,
         .checked = &S::isSort<compareCategories>, .handler = &F::sortCmd<compareCategories>},
        {.id = C::sortByDirectory, .label = TextId::MenuSortByDirectory, .menu = M::sort, .modes = aboveLite, .choice = G::sort,
         .checked = &S::isSort<compareDirectories>, .handler = &F::sortCmd<compareDirectories>},
        {.id = C::showCustomerDocuments, .label = TextId::MenuShowCustomerDocuments, .menu = M::documents, .modes = aboveLite,
         .choice = G::documents, .checked = &S::isFilter<customerDocuments>,
         .handler = &F::filterCmd<customerDocuments>},
        {.id = C::showDistributorDocuments, .label = TextId::MenuShowDistributorDocuments, .menu = M::documents, .modes = aboveLite,
         .choice = G::documents, .checked = &S::isFilter<distributorDocuments>,
         .handler = &F::filterCmd<distributorDocuments>},
        {.id = C::showInternalDocuments, .label = TextId::MenuShowInternalDocuments, .menu = M::documents,
         .modes = {Mode::internal, Mode::service, Mode::maint}, .choice = G::documents,
         .checked = &S::isFilter<internalDocuments>, .handler = &F::filterCmd<internalDocuments>},
        {.id = C::showServiceDocuments, .label = TextId::MenuShowServiceDocuments, .menu = M::documents, .modes = {Mode::service, Mode::maint},
         .choice = G::documents, .checked = &S::isFilter<serviceDocuments>,
         .handler = &F::filterCmd<serviceDocuments>},
        {.id = C::showAllDocuments, .label = TextId::MenuShowAllDocuments, .menu = M::documents, .modes = aboveLite, .choice = G::documents,
         .checked = &S::isFilter<allDocuments>, .handler = &F::filterCmd<allDocuments>},
        {.id = C::toggleToolBar, .label = TextId::MenuToggleToolBar, .menu = M::view, .modes = all, .shortcut = "Ctrl+T",
         .choice = G::toggle, .enabled = &S::hasSeveralBookshelves, .checked = &S::isToolBarShown,
         .handler = &F::toggleNavigationBar, .separatorBefore = true},
        {.id = C::bookIndex, .label = TextId::MenuBookIndex, .menu = M::view, .modes = all, .handler = &F::viewIndex},
        {.id = C::maintainList, .label = TextId::MenuMaintainList, .menu = M::view, .modes = maint, .handler = &F::viewMaintainList},
        {.id = C::releaseNotes, .label = TextId::MenuReleaseNotes, .menu = M::view, .modes = all, .handler = &F::viewReleaseNotes},
        {.id = C::updateLog, .label = TextId::MenuUpdateLog, .menu = M::view, .modes = all, .enabled = &S::hasUpdateLog,
         .handler = &F::viewUpdateLog},
        {.id = C::installedReleases, .label = TextId::MenuInstalledReleases, .menu = M::view, .modes = all, .handler = &F::viewCDList},

        {.id = C::preferences, .label = TextId::MenuPreferences, .menu = M::options, .modes = notLite, .shortcut = "Ctrl+,",
         .icon = "preferences-system", .handler = &F::showPreferences},
        {.id = C::settings, .label = TextId::MenuSettings, .menu = M::options, .modes = notLite, .handler = &F::showSettings},
        {.id = C::documentColours, .label = TextId::MenuDocumentColours, .menu = M::options, .modes = all, .handler = &F::showDocColorsDlg},
        {.id = C::directories, .label = TextId::MenuDirectories, .menu = M::options, .modes = installers,
         .handler = &F::showDirectories},
        {.id = C::changeServicePassword, .label = TextId::MenuChangePassword, .menu = M::options, .modes = {Mode::service},
         .handler = &F::changePasswordCmd<Mode::service>},
        {.id = C::changeMaintPassword, .label = TextId::MenuChangePassword, .menu = M::options, .modes = maint,
         .handler = &F::changePasswordCmd<Mode::maint>},
        {.id = C::changeAdminPassword, .label = TextId::MenuChangePassword, .menu = M::options, .modes = {Mode::admin},
         .handler = &F::changePasswordCmd<Mode::admin>},
        {.id = C::changeDistributorPassword, .label = TextId::MenuChangePassword, .menu = M::options, .modes = {Mode::distributor},
         .handler = &F::changePasswordCmd<Mode::distributor>},
        {.id = C::changeInternalPassword, .label = TextId::MenuChangePassword, .menu = M::options, .modes = {Mode::internal},
         .handler = &F::changePasswordCmd<Mode::internal>},
        {.id = C::showWelcome, .label = TextId::MenuShowWelcome, .menu = M::options, .modes = lite, .choice = G::welcome,
         .checked = &S::isWelcomeShown, .handler = &F::showWelcomeCmd},
        {.id = C::hideWelcome, .label = TextId::MenuHideWelcome, .menu = M::options, .modes = lite, .choice = G::welcome,
         .checked = &S::isWelcomeHidden, .handler = &F::hideWelcomeCmd},

        {.id = C::generalHelp, .label = TextId::MenuGeneralHelp, .menu = M::help, .modes = all, .shortcut = "F1",
         .icon = "help-contents", .handler = &F::generalHelp},
        {.id = C::keysHelp, .label = TextId::MenuKeysHelp, .menu = M::help, .modes = all, .handler = &F::keysHelp},
        {.id = C::about, .label = TextId::MenuAbout, .menu = M::help, .modes = all, .icon = "help-about",
         .handler = &F::showAbout},

        // Commands of no menu: an information message that they are not available.
        {.id = C::addBook, .label = TextId::None, .menu = M::none, .modes = all, .places = 0, .handler = &F::notAvailable,
         .aliases = {C::notAvailable1, C::notAvailable2, C::notAvailable3, C::addExtractSingle, C::addExtractGroup}},
    };
}

// Bookshelf numbers are assigned at run time and have no row in the table, so they are sorted out
// first. Such an id counts as handled even when no active bookshelf carries it; for other ids the
// answer is that of commands_.
bool MainFrame::command(unsigned long id)
{
    if (isBookshelfCommand(id)) {
        toolBarCmd(id);
        return true;
    }
    return commands_->run(id);
}

// Rebuilds menus and tool bar from the rows allowed in the new mode. The title follows because it
// may name the mode.
void MainFrame::modeChanged(Mode mode)
{
    commands_->build(*this, mode);
    showTitle(mode);
}

// The title names the mode in every mode but the plain user's. The desktop
// ends every title with the program's name (the application's display name):
// a title that begins with it does not say it twice.
void MainFrame::showTitle(Mode mode)
{
    // The qualifier is needed: inside this class the bare name would find QWidget::windowTitle(),
    // which is the title set before.
    std::string title = libraxis::windowTitle();
    const std::string program = QGuiApplication::applicationDisplayName().toStdString();
    // With the program name "Shelf", the title "Shelf Guide" loses six characters and becomes
    // "Guide", while "Shelfmark" stays whole because no space follows the name. The size is
    // compared before title[program.size()] is read, so that index lies within the title.
    if (!program.empty() && title.size() > program.size() && title.compare(0, program.size(), program) == 0 &&
        title[program.size()] == ' ')
        title.erase(0, program.size() + 1);
    // Unattended and package runs keep the bare title too, not just the plain user.
    if (mode != Mode::user && mode != Mode::unattended && mode != Mode::package) {
        title = replace(replace(libraxis::text(TextId::MainWindowTitleWithMode), "%s", title), "%s", AccessControl::getModeAsString(mode));
    }
    setWindowTitle(toQString(title));
}

void MainFrame::showAbout()
{
    AboutRequest request;
    request.title = replaceProgramMacro(libraxis::text(TextId::AboutTitle));
    request.program = replaceOwnerMacro(replaceProductMacro(libraxis::text(TextId::ProductName)) + "(TM) " + libraxis::text(TextId::DocumentationManager) + "\n" +
                                        libraxis::text(TextId::Copyright) + "\n" + libraxis::text(TextId::AllRightsReserved));
    request.version = installedVersionAndRelease(*app_, "\n");
    request.mode = app_->access().getModeAsString();
    app_->ui().showAbout(request);
}

// Takes a position in viewport coordinates and returns null when there is no entry to offer
// commands for, so the caller must test the result before it opens the menu.
QMenu* MainFrame::makePopUpMenu(const QPoint& position, bool inTree)
{
    // The row under the pointer is selected first, because the handlers of the menu act on the
    // selection and not on the clicked position. The enabled states in the menu depend on it as
    // well.
    view_->selectUnder(inTree, position);
    if (inTree ? !selectedTreeEntry() : !selectedContentsEntry())
        return nullptr;
    QMenu* menu = commands_->contextMenu(inTree ? inTreeMenu : inContentsMenu, this);
    // The tree's menu of mode maint holds the maintenance items.
    if (inTree)
        menu->setObjectName(commands_->mode() == Mode::maint ? "popup20004" : "popup20003");
    return menu;
}

// Handler of the row without a menu. The ids listed there as aliases end here too, so they get an
// answer instead of silence.
void MainFrame::notAvailable() { messageBox(app_->ui(), TextId::FunctionNotAvailable, MessageStyle::information()); }

// ---- installing releases and packages -------------------------------------

// The installers change the library through a command processor that tells
// this window what changed; a run that ends the program asks the message
// loop to quit once the command has returned.
template <typename Installer, typename Run>
void MainFrame::runInstaller(Run run)
{
    // Both objects live for one command. The processor is made first because the installer works
    // through it, and it is therefore also destroyed last. The context objects come from app_ anew
    // each time, so nothing is carried over from an earlier run.
    CommandProcessor processor(app_->changeContext());
    Installer installer(app_->installationContext(), processor);
    run(installer);
    if (installer.quitRequested())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// The damage check comes before an installer is built: a true answer ends the command with nothing
// begun. Commands that only show something, such as viewReleaseNotes(), go without the check.
void MainFrame::newReleaseCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    runInstaller<ReleaseInstaller>([](ReleaseInstaller& installer) { installer.newReleaseCmd(); });
}

void MainFrame::newPackageCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    runInstaller<PackageInstaller>([](PackageInstaller& installer) { installer.newPackageCmd(); });
}

// Indexing needs neither an installer nor a command processor. The indexer is given the library,
// the paths and the search data source directly, and indexWithProgress() runs it with the user
// interface for its progress.
void MainFrame::indexDocumentsCmd()
{
    LibraryIndexer indexer(app_->library(), app_->paths(), app_->searchDataSource(), app_->changeFileRoots());
    indexWithProgress(app_->ui(), indexer);
}

void MainFrame::packageUpdateCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    // The lambda may hold this string by reference, because runInstaller() calls it before it
    // returns.
    const std::string listFile = platform::toNativePath(app_->packageUpdateListFile());
    runInstaller<PackageInstaller>([&listFile](PackageInstaller& installer) { installer.packageUpdateCmd(listFile); });
}

void MainFrame::getUpdatesCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    runInstaller<PackageInstaller>([](PackageInstaller& installer) { installer.getUpdatesCmd(); });
}

void MainFrame::viewReleaseNotes()
{
    runInstaller<ReleaseInstaller>([](ReleaseInstaller& installer) { installer.viewReleaseNotes(); });
}

void MainFrame::viewUpdateLog()
{
    runInstaller<ReleaseInstaller>([](ReleaseInstaller& installer) { installer.viewUpdateLog(); });
}

// The installer only supplies the list here; showing it is left to the user interface.
void MainFrame::viewCDList()
{
    runInstaller<ReleaseInstaller>(
        [this](ReleaseInstaller& installer) { app_->ui().showInstalledReleases(installer.installedReleases()); });
}

// The stored flag has the opposite sense: show = 1 sets liteWelcomeDone to 0, so the welcome is
// still to come, and show = 0 sets it to 1. This sets the field only; saveSettings() has the lite
// settings written when the window closes.
void MainFrame::showWelcome(int show)
{
    if (app_->access().mode() != Mode::lite)
        return;
    app_->registry().liteWelcomeDone = show ? 0 : 1;
}

// On true the change is held and endLibraryChange() must follow. On false nothing is held any
// more, so the command must not run and endLibraryChange() must not be called. The files are
// compared after the change has begun, since before that another writer could still alter them
// between the test and the command.
bool MainFrame::beginLibraryChange()
{
    if (!app_->beginChange("libraxis", "the window, mode " + app_->access().getModeAsString(app_->access().mode())))
        return false;
    const std::string settingsFile = app_->settingsFilePath();
    // A settings file that did not exist when its stamp was taken is not compared. If the stamps
    // differ, the settings in memory are out of date, and saving them would overwrite what the
    // other writer stored.
    if (app_->settingsStamp().exists && platform::fileStamp(settingsFile) != app_->settingsStamp()) {
        // The change is given up before the message appears, so others do not have to wait until
        // the user has closed it.
        app_->endChange();
        app_->ui().showMessage({messageBoxTitle(), formatMessage(TextId::SettingsFileChangedMeanwhile, settingsFile), MessageStyle::warning(), TextId::SettingsFileChangedMeanwhile});
        return false;
    }
    // The shown bookshelf can be brought up to date without asking, but only if it was loaded
    // intact and has no unsaved changes; reading the file again would throw those away. Equal
    // stamps mean that nobody wrote since it was loaded, and the reading is spared.
    BookshelfRecord* shown = app_->library().getActiveBookshelf();
    if (shown && shown->loaded && !shown->isDamaged() && !shown->isChanged() &&
        platform::fileStamp(shown->dataFilePath()) != shown->loadedStamp)
        readShownBookshelfAgain(*shown);
    return true;
}

// Closes what beginLibraryChange() opened. The stamps are taken before the change is released:
// taken afterwards, they could include another program's write, and the next command would not
// notice it. A bookshelf with unsaved changes keeps its old stamp.
void MainFrame::endLibraryChange()
{
    // What the files hold now is this window's own doing: it held the lock.
    app_->retakeSettingsStamp();
    if (BookshelfRecord* shown = app_->library().getActiveBookshelf(); shown && shown->loaded && !shown->isChanged())
        shown->loadedStamp = platform::fileStamp(shown->dataFilePath());
    app_->endChange();
}

void MainFrame::readShownBookshelfAgain(BookshelfRecord& shown)
{
    const std::string path = shown.dataFilePath();
    // The stamp is taken before the reading. If the file changes in between, the stored stamp is
    // the older one and the next command reads again; in the other order the change would go
    // unnoticed.
    const platform::FileStamp stamp = platform::fileStamp(path);
    std::string text;
    if (platform::readWholeFile(path, text, fileSizeLimit::bookshelfData) != 0)
        return; // the command meets the file as it finds it and says what is wrong
    // Undo would put back the bookshelf as it was before the other writer's change.
    editHistory_.forget();
    // The subscribers hear of the replacement while the old entries still exist, and of the
    // changed library once the new ones are in place. Pointers to entries of this bookshelf from
    // before this call must not be used after it.
    app_->notifier().entriesReplacing(shown);
    const ErrorCodes loaded = shown.loadFromText(text);
    // This is set even when loading failed. With the new stamp stored, beginLibraryChange() does
    // not read the same faulty file again at each command, and the error is reported once, after
    // the views have been told.
    shown.loaded = 1;
    shown.loadedStamp = stamp;
    app_->notifier().libraryChanged();
    if (IsError(loaded))
        messageBox(app_->ui(), shown.errorText(loaded), MessageStyle::error());
}

// Flips the mark of the entry selected in the tree and saves the bookshelf at once. It does not go
// through runEdit(), so no editor is involved and Undo has no step for it.
void MainFrame::editMaintainBook()
{
    DBRecord* entry = selectedTreeEntry();
    if (!entry || refuseChangeOfDamagedShelf())
        return;
    entry->maintain = entry->maintain ? 0 : 1;
    if (BookshelfRecord* shelf = app_->library().getActiveBookshelf()) {
        shelf->setChanged();
        if (const ErrorCodes result = shelf->save(); result != NoError)
            messageBox(app_->ui(), result, MessageStyle::error());
    }
}

// ---- editing entries ---------------------------------------------------------

// Each edit runs on an editor of its own; the edit to undo outlives them in editHistory_.
template <typename Edit>
void MainFrame::runEdit(Edit edit)
{
    // The refusal comes before any editor exists, so an edit of a damaged bookshelf never starts
    // and its file is not overwritten by one.
    if (refuseChangeOfDamagedShelf())
        return;
    CommandProcessor processor(app_->changeContext());
    EntryEditor editor(processor, editHistory_);
    // This test asks the view's filter at the moment of the call. The one below answers for a
    // filter the editor names, combined with the levels visible when the edit began, so the editor
    // can tell whether an entry would show under another choice.
    editor.levelMatches = [this](SecurityLevel level) { return view_->levelFilter().matches(level); };
    const std::uint8_t visible = view_->levelFilter().visibleLevels;
    editor.levelMatchesFilter = [visible](SecurityLevel level, AccessType filter) {
        return LevelFilter(filter, visible).matches(level);
    };
    edit(editor);
    // An edit can add or use up the step to undo, so the state of the commands is worked out again
    // even if the user cancelled.
    commands_->update();
}

// The adding commands get no entry from the window, unlike those that change, delete or copy one,
// which are handed the selection of the tree.
void MainFrame::addItemCmd()
{
    runEdit([](EntryEditor& editor) { editor.addItemCmd(); });
}

void MainFrame::addProgramCmd()
{
    runEdit([](EntryEditor& editor) { editor.addProgramCmd(); });
}

void MainFrame::addGroupCmd()
{
    runEdit([](EntryEditor& editor) { editor.addGroupCmd(); });
}

// The selection is asked for inside the lambda, so only after the damage check has passed. It may
// be null and is passed on as it is.
void MainFrame::modifyItemCmd()
{
    runEdit([this](EntryEditor& editor) { editor.modifyItemCmd(selectedTreeEntry()); });
}

void MainFrame::deleteItemCmd()
{
    runEdit([this](EntryEditor& editor) { editor.deleteItemCmd(selectedTreeEntry()); });
}

void MainFrame::deleteBookCmd()
{
    runEdit([](EntryEditor& editor) { editor.deleteBookCmd(); });
}

void MainFrame::recoverBookCmd()
{
    runEdit([](EntryEditor& editor) { editor.recoverBookCmd(); });
}

void MainFrame::copyBookCmd()
{
    runEdit([this](EntryEditor& editor) { editor.copyBookCmd(selectedTreeEntry()); });
}

// The editor made for this call is new, but it works on the same editHistory_ as the editor that
// made the edit, which is how it finds what to put back.
void MainFrame::undoEditCmd()
{
    runEdit([](EntryEditor& editor) { editor.undo(); });
}

// Returns true when the caller has to stop; the user has then been told already. A missing
// bookshelf is not refused, so a caller has to handle that case itself.
bool MainFrame::refuseChangeOfDamagedShelf()
{
    const BookshelfRecord* shelf = app_->library().getActiveBookshelf();
    if (!shelf || !shelf->isDamaged())
        return false;
    app_->ui().showMessage({messageBoxTitle(), damageMessage(shelf->damage()), MessageStyle::error(), TextId::None});
    return true;
}

// ---- favorites, comments, notes and document colours ----------------------

void MainFrame::addFavoriteCmd()
{
    ViewingContext context = app_->viewingContext();
    FavoritesCommands(context).addFavoriteCmd(selectedTreeEntry());
    // The marks in the view show what the favorites list held before the command, so they are
    // refreshed after it.
    view_->refreshAnnotationMarks();
}

void MainFrame::openFavoriteCmd()
{
    ViewingContext context = app_->viewingContext();
    // The opener and the favorites commands work on the same context, which therefore is a named
    // object that outlives both.
    ItemOpener opener(context);
    FavoritesCommands(context).openFavoriteCmd(opener);
    view_->refreshAnnotationMarks();
}

void MainFrame::editFavoriteCmd()
{
    ViewingContext context = app_->viewingContext();
    FavoritesCommands(context).editFavoriteCmd();
    view_->refreshAnnotationMarks();
}

void MainFrame::deleteFavoriteCmd()
{
    ViewingContext context = app_->viewingContext();
    FavoritesCommands(context).deleteFavoriteCmd();
    view_->refreshAnnotationMarks();
}

// Called from a menu action that captured the pointer when the menu was filled. The record may be
// gone by now, so the pointer is looked up in the list before anything is read through it.
void MainFrame::openFavorite(FavoriteBookRecord* favorite)
{
    // The menu was made from the list as it was then: a favorite deleted since is not opened.
    if (!app_->favorites().contains(favorite))
        return;
    ViewingContext context = app_->viewingContext();
    ItemOpener opener(context);
    FavoritesCommands(context).openFavorite(favorite, opener);
}

void MainFrame::fillFavoritesMenu(QMenu& menu)
{
    ViewingContext context = app_->viewingContext();
    // The list is read from its file on first need, and this menu can be that first need. The loop
    // below would otherwise find it empty.
    FavoritesCommands(context).readIfNotRead();
    menu.addSeparator();
    std::size_t shown = 0;
    for (FavoriteBookRecord& listed : app_->favorites().all()) {
        FavoriteBookRecord* favorite = &listed; // the menu opens it later only if it is still listed
        // The menu holds at most favoritesInMenu favorites; the rest can be reached through the
        // command that opens a favorite.
        if (shown == favoritesInMenu)
            break;
        QString label = toQString(favorite->name);
        // Qt takes a single "&" in a label as the mark of the access key, so "Q&A" must be written
        // "Q&&A" to show as typed. This is done before the number is put in front, because that
        // prefix needs its own "&" left single.
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine get a digit as access key: shown = 0 gives "&1 " before the name. A tenth
        // would need two digits and gets none. arg() fills only the prefix, so a "%1" within a
        // name stays as it is.
        if (shown < 9)
            label = QStringLiteral("&%1 ").arg(shown + 1) + label;
        QAction* item = menu.addAction(label);
        item->setObjectName(QStringLiteral("favorite%1").arg(shown + 1));
        // The row object turns the record into readable texts. The tip then reads like "Shelf:
        // Book", followed by the page only if the favorite has one.
        const FavoriteBookObj row(favorite);
        QString where = toQString(row.Shelf) + QStringLiteral(": ") + toQString(row.Book);
        if (!row.Page.empty())
            where += QStringLiteral(", ") + toQString(libraxis::text(TextId::FavoritesColumnPage)) + QLatin1Char(' ') + toQString(row.Page);
        item->setToolTip(where);
        item->setStatusTip(where);
        // The lambda copies the pointer, which differs for each item. The window is the context
        // object, so the connection ends with it.
        connect(item, &QAction::triggered, this, [this, favorite] { openFavorite(favorite); });
        ++shown;
    }
    // An empty list shows one disabled line instead of nothing after the separator.
    if (shown == 0)
        menu.addAction(toQString(libraxis::text(TextId::FavoritesNone)))->setEnabled(false);
}

void MainFrame::editComment()
{
    ViewingContext context = app_->viewingContext();
    PortCommentWindow window(app_->ui());
    AnnotationCommands(context).editComment(selectedTreeEntry(), window);
    // A comment may have been added or removed, so the marks are refreshed. viewNotes() and
    // fileExport() leave this out.
    view_->refreshAnnotationMarks();
}

void MainFrame::viewNotes()
{
    ViewingContext context = app_->viewingContext();
    AnnotationCommands(context).viewNotes(selectedTreeEntry());
}

void MainFrame::fileExport()
{
    ViewingContext context = app_->viewingContext();
    AnnotationCommands(context).fileExport(selectedTreeEntry());
}

// The qualifier picks the free function; without it the name would find this method, which takes
// no arguments.
void MainFrame::showDocColorsDlg() { libraxis::showDocColorsDlg(app_->paths(), app_->ui()); }

// Opens the entry it is given, whatever is selected. A null entry, as from a view with no row
// under the pointer, is ignored.
void MainFrame::openEntry(DBRecord* entry)
{
    if (!entry)
        return;
    ViewingContext context = app_->viewingContext();
    ItemOpener(context).openItem(entry);
}

// ---- the exit check and closing ------------------------------------------

bool MainFrame::okayToExit()
{
    // One viewer still running is enough to refuse, and no extracted copy is touched in that case.
    if (ThreadedViewer::GetViewerCount() >= 1)
        return false;
    // Deleting serves as the test: a copy that cannot be removed is taken to be open still. A copy
    // that is gone already is no obstacle. The loop stops at the first failure, and copies removed
    // before it stay removed.
    for (const std::string& path : app_->temporaryFiles().extractedCopies()) {
        platform::FileSystem& files = platform::fileSystem();
        if (files.status(path).exists() && files.removeFile(path) != 0)
            return false;
    }
    return true;
}

// A refused close leaves the window as it was, with nothing saved, and the user can try again
// after closing the document. Otherwise saving is done before the event is accepted, while the
// window is still up.
void MainFrame::closeEvent(QCloseEvent* event)
{
    if (!okayToExit()) {
        messageBox(app_->ui(), replaceProgramMacro(libraxis::text(TextId::CannotCloseWhileDocumentOpen)), MessageStyle::error());
        event->ignore();
        return;
    }
    saveOnClose();
    event->accept();
}

// Both closeEvent() and the destructor come here, and closed_ lets only the first of them through.
// The flag also silences saveForSessionEnd() afterwards. The temporary files go last, after the
// settings are written.
void MainFrame::saveOnClose()
{
    if (closed_)
        return;
    closed_ = true;
    saveSettings();
    app_->temporaryFiles().deleteAll();
}

// The end of a session can still be called off, so this saves without setting closed_ and keeps
// the temporary files that open documents may need. A later close saves again with the newer
// state.
void MainFrame::saveForSessionEnd()
{
    if (!closed_)
        saveSettings();
}

void MainFrame::saveSettings()
{
    // A window whose start-up never got as far as its initial state has
    // nothing of its own to save, and must not write defaults over the settings.
    if (started_ && IsInteractiveMode(app_->access().mode()))
        saveWindowState();
    // Mode lite is tested first, so it writes its own few settings and never reaches the branch
    // that saves the settings file and the favorites.
    if (started_ && app_->access().mode() == Mode::lite) {
        app_->registry().saveLiteSettings();
    } else if (started_ && IsInteractiveMode(app_->access().mode())) {
        app_->saveSettings();
        // The settings file is shared with other writers, so it is written only if needed and only
        // while the change is held. If the change cannot be had, the file stays as it is and the
        // closing goes on.
        if (app_->library().needToSave()) {
            const ChangeScope change(*app_, "libraxis", "saving the settings file at the end");
            if (change.held())
                app_->saveIniFile();
        }
        // An unchanged list is not written, and a list without a file name has nowhere to go.
        if (app_->favorites().isChanged() && !app_->favorites().fileName().empty())
            app_->favorites().Save();
    }
}

// The counterpart of what the constructor and setInitialBookshelf() restore. The base64 form makes
// the binary geometry storable as text.
void MainFrame::saveWindowState()
{
    windowState_.geometry = saveGeometry().toBase64().toStdString();
    const QList<int> sizes = view_->splitter()->sizes();
    windowState_.splitterSizes.assign(sizes.begin(), sizes.end());
    // With no category shown the one stored earlier is kept, and likewise the last bookshelf when
    // none is active, so that ending with an empty window does not erase them.
    if (const std::optional<unsigned> category = view_->shownCategory())
        windowState_.categoryId = category;
    if (const BookshelfRecord* shelf = app_->library().getActiveBookshelf())
        windowState_.lastBookshelf = shelf->systemName;
    // The groups of the shown bookshelf are otherwise recorded only when another one is chosen, so
    // they are added here before save().
    rememberOpenGroups();
    // What the window was left with is a convenience: a registry that cannot be written loses only that.
    windowState_.save();
}

// The open groups are kept for each bookshelf under its system name. One without a name has no
// key, so nothing is stored for it.
void MainFrame::rememberOpenGroups()
{
    const BookshelfRecord* shelf = app_->library().getActiveBookshelf();
    if (!shelf || shelf->systemName.empty())
        return;
    windowState_.setOpenGroups(shelf->systemName, view_->openGroups());
}

// Works on the bookshelf that is active now, so it must run after the switch, whereas
// rememberOpenGroups() must run before it.
void MainFrame::restoreOpenGroups()
{
    const BookshelfRecord* shelf = app_->library().getActiveBookshelf();
    if (!shelf || shelf->systemName.empty())
        return;
    view_->openGroups(windowState_.openGroups(shelf->systemName));
}

// ---- bookshelves ----------------------------------------------------------

BookshelfRecord* MainFrame::selectBookshelf()
{
    BookshelfManager& library = app_->library();
    // Returns null when there is no active bookshelf, when the user cancels, or when none can be
    // listed. A single active one is returned without a question.
    const unsigned count = library.getActiveBookshelfCount();
    if (count == 0)
        return nullptr;
    // The list given to the user has the same order as this vector, so the number of the chosen
    // row leads back to the record. Bookshelves without a system name are not offered.
    std::vector<BookshelfRecord*> rows;
    for (BookshelfRecord& shelf : library.shelves())
        if (shelf.active && !shelf.systemName.empty())
            rows.push_back(&shelf);
    // The single active bookshelf is looked up in the library and not taken from rows, so it is
    // found even if it has no system name.
    if (count == 1) {
        for (BookshelfRecord& shelf : library.shelves())
            if (shelf.active)
                return &shelf;
        return nullptr;
    }
    if (rows.empty())
        return nullptr;
    ListRequest request{libraxis::text(TextId::BookshelvesListTitle), {}, {}, {}, libraxis::text(TextId::ChooseBookshelfToShow)};
    // The current bookshelf is preselected; at start, the one shown when the program last ended.
    const BookshelfRecord* current = library.getActiveBookshelf();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        request.rows.push_back(rows[row]->displayName());
        // lastBookshelf counts only while no bookshelf is active, which is the case at start-up.
        // Afterwards the active one is marked.
        if (current ? rows[row] == current : rows[row]->systemName == windowState_.lastBookshelf)
            request.preselected.push_back(row);
    }
    const std::optional<ListAnswer> answer = app_->ui().chooseFromList(request);
    // No answer, an empty selection and a row number outside the list are treated alike: nothing
    // is chosen.
    if (!answer || answer->selected.empty() || answer->selected.front() >= rows.size())
        return nullptr;
    return rows[answer->selected.front()];
}

// A cancelled choice, or choosing the bookshelf already shown, leaves the view and its selection
// alone.
void MainFrame::changeBookshelf()
{
    BookshelfRecord* shelf = selectBookshelf();
    if (shelf && shelf != app_->library().getActiveBookshelf())
        changeBookshelfTo(shelf);
}

// The open groups are recorded while the view still shows the old bookshelf. Whether the switch
// took place is judged by comparing the active bookshelf before and after, since showBookshelf()
// may fail; groups and selection are set only if it changed. The result of showBookshelf() is
// passed on unchanged.
ErrorCodes MainFrame::changeBookshelfTo(BookshelfRecord* shelf)
{
    const BookshelfRecord* shown = app_->library().getActiveBookshelf();
    if (shelf && shelf != shown)
        rememberOpenGroups();
    const ErrorCodes result = view_->showBookshelf(shelf);
    // The button of the bookshelf that is active now is pressed in, not that of the one asked for,
    // so the bar stays true after a failed switch.
    bookshelfBar_->latch(app_->library().getActiveBookshelf());
    if (app_->library().getActiveBookshelf() != shown) {
        restoreOpenGroups();
        view_->selectFirstRow();
    }
    return result;
}

// With fewer than two bookshelves there is nothing to switch between, so the bar is hidden. Only
// navigationBar_ is cleared; the stored setting stays, and maintenanceCmd() uses it to bring the
// bar back once a second bookshelf exists.
void MainFrame::setInitialBookshelf()
{
    if (app_->library().getTotalBookshelfCount() < 2) {
        navigationBar_ = 0;
        bookshelfBar_->hide();
    } else {
        // The numbers assigned here are what toolBarCmd() later looks for when a button is
        // pressed.
        bookshelfBar_->numberAndLoad();
    }
    commands_->update();
    if (BookshelfRecord* shelf = selectBookshelf())
        changeBookshelfTo(shelf);
    // The tab shown when the program last ended, with the groups open as they were then.
    if (windowState_.categoryId && view_->shownCategory() != windowState_.categoryId) {
        // Showing another category changes what the tree holds, so the groups restored with the
        // bookshelf are opened a second time, now in the right tab.
        view_->showCategory(*windowState_.categoryId);
        restoreOpenGroups();
    }
    view_->selectFirstRow();
    // The arrow keys work at once.
    treeView()->setFocus();
}

// Finds the active bookshelf that carries the number; if there is none, nothing happens. Unlike
// changeBookshelf() it also passes on the one already shown, so latch() runs again after a press
// on its button.
void MainFrame::toolBarCmd(unsigned long id)
{
    for (BookshelfRecord& shelf : app_->library().shelves())
        if (shelf.active && shelf.cmdId == id) {
            changeBookshelfTo(&shelf);
            return;
        }
}

// Brings the bar and the check mark of its menu item into line with navigationBar_. Code that
// changes that value calls this afterwards.
void MainFrame::setNavigationBar()
{
    bookshelfBar_->setVisible(navigationBar_ != 0);
    commands_->update();
}

void MainFrame::toggleNavigationBar()
{
    navigationBar_ = navigationBar_ ? 0 : 1;
    setNavigationBar();
}

// ---- start-up ---------------------------------------------------------------

void MainFrame::showSplash(const std::string& firstLine, const std::string& secondLine, const std::string& bitmapPath,
                           int seconds)
{
    showSplashWindow(this, firstLine, secondLine, bitmapPath, seconds);
}

// Must run before setInitialBookshelf(): that clears navigationBar_ for a small library, and the
// stored value taken over here would show the bar again.
void MainFrame::setInitialState()
{
    // From here on saveSettings() may write. Before this point the view holds defaults that must
    // not replace what is stored.
    started_ = true;
    const RegistrySettings& settings = app_->registry();
    // The registry keeps the choices as plain numbers, which are turned into the enumerations
    // here. restoreState() comes first and the three apply calls after it put the choices into
    // effect.
    view_->restoreState(choiceFromNumber<ViewType>(settings.viewSetting),
                        choiceFromNumber<AccessType>(settings.accessFilterView),
                        choiceFromNumber<CompareType>(settings.sortSetting));
    navigationBar_ = settings.navigationSetting;
    view_->applyViewState();
    view_->applySortState();
    view_->applyFilterState();
    setNavigationBar();
}

// ---- bookshelf maintenance --------------------------------------------------

template <BookshelfRecord* (BookshelfMaintenance::*maintain)()>
void MainFrame::maintenanceCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    // The template argument names the operation, so the add, delete, recover and copy commands
    // share this check before it and the care of the bar after it.
    ChangeContext context = app_->changeContext();
    // A null answer ends the command here, with the bar and the buttons left alone.
    if (!(BookshelfMaintenance(context).*maintain)())
        return;
    // A library that started with one bookshelf has no numbered buttons and no tool bar yet.
    const bool unnumbered = std::ranges::any_of(app_->library().shelves(),
                                                [](const BookshelfRecord& shelf) { return shelf.cmdId == 0; });
    if (unnumbered)
        bookshelfBar_->numberAndLoad();
    // Suppose the library started with one bookshelf: navigationBar_ is 0 whatever the setting
    // says. After a second one is added the count is 2, and the bar appears if the stored setting
    // asks for it. The buttons were loaded just before, so it does not come up empty.
    if (!navigationBar_ && app_->registry().navigationSetting && app_->library().getTotalBookshelfCount() >= 2) {
        navigationBar_ = 1;
        setNavigationBar();
    }
    commands_->update();
}

// ---- preferences, settings and directories ---------------------------------

void MainFrame::showPreferences()
{
    const Mode mode = app_->access().mode();
    if (mode == Mode::lite || !IsInteractiveMode(mode))
        return;
    // The second value is true in the four modes to which commandTable() gives the sort by file
    // name and the choice of all documents.
    PreferencesRequest request{app_->registry().initialPreferences(),
                               mode == Mode::distributor || mode == Mode::internal || mode == Mode::service ||
                                   mode == Mode::maint};
    const std::optional<ViewPreferences> chosen = app_->ui().editPreferences(request);
    if (!chosen)
        return;
    const ViewPreferences before = request.values;
    app_->registry().setInitialPreferences(*chosen);
    app_->saveSettings();
    // A changed initial value that differs from what the window shows now is applied at once.
    if (chosen->sort != before.sort && chosen->sort != view_->sort())
        view_->setSort(chosen->sort);
    // Say the initial view was iconView and the window shows nameView. Leaving the initial value
    // alone keeps nameView; changing it to detailsView switches the window; changing it to
    // nameView does nothing more, since that is shown already. Sort and filter follow the same
    // rule.
    if (chosen->view != before.view && chosen->view != view_->view())
        view_->setView(chosen->view);
    if (chosen->filter != before.filter && chosen->filter != view_->filter())
        view_->setFilter(chosen->filter);
    // The label setting affects the text of the rows, so a change needs them filled again; there
    // is no separate current value to compare with.
    if (chosen->label != before.label)
        view_->refill();
    // The tool bar follows the answer each time, even if the setting is unchanged and the user had
    // toggled the bar in this session.
    navigationBar_ = chosen->toolBar ? 1 : 0;
    setNavigationBar();
}

void MainFrame::showSettings()
{
    std::optional<std::string> extension = app_->ui().editSettings(app_->registry().notesExtension);
    if (!extension)
        return;
    // "txt" and ".txt" name the same extension.
    while (!extension->empty() && extension->front() == '.')
        extension->erase(0, 1);
    // A lone "." is empty by now and is refused. A slash or backslash would turn the extension
    // into part of a path. In both cases the old extension stays in force.
    if (extension->empty() || extension->find_first_of("/\\") != std::string::npos) {
        messageBox(app_->ui(), libraxis::text(TextId::PreferencesNotesExtensionHint), MessageStyle::warning());
        return;
    }
    app_->registry().notesExtension = *extension;
    app_->saveSettings();
}

void MainFrame::showDirectories()
{
    InstallationPaths& paths = app_->paths();
    // The values are given by position: CD drive, application base, local base. They are shown in
    // native form, and since the answer is compared with the same object, confirming without a
    // change saves nothing.
    const DirectoryChoices shown{platform::toNativePath(paths.getCDRomDrive()),
                                 platform::toNativePath(paths.getAppBasePath()),
                                 platform::toNativePath(paths.getLocalBasePath())};
    const std::optional<DirectoryChoices> chosen = app_->ui().editDirectories(shown);
    if (!chosen || *chosen == shown)
        return;
    paths.setAppBasePath(chosen->appBase);
    paths.setLocalBasePath(chosen->localBase);
    paths.setCDRomDrive(chosen->cdDrive);
    app_->saveSettings();
    // The path macros stand for other directories now: what the views show follows.
    view_->refill();
    commands_->update();
}

// ---- help ---------------------------------------------------------------------

void MainFrame::generalHelp() { showHelp(this, {}, app_->ui()); }

// Builds the list from the same table as the menus, so a new shortcut appears here by itself. Rows
// without a shortcut, without a label or outside the current mode are left out.
void MainFrame::keysHelp()
{
    const Mode mode = commands_->mode();
    std::vector<std::pair<QString, QString>> rows;
    for (const WindowCommand& row : commandTable()) {
        if (!row.shortcut || !row.modes.contains(mode) || row.label == TextId::None)
            continue;
        QString label = toQString(libraxis::text(row.label));
        // Removes each "&" that is not followed by another: "&Open" becomes "Open". In "A && B"
        // the first stays because a second follows, the second goes, and "A & B" is left.
        label.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        label.remove(QStringLiteral("..."));
        QStringList keys;
        // A row may name several keys: "Ctrl+Q; Alt+F4" yields two sequences, which are joined
        // with a comma in the platform's own notation.
        for (const QKeySequence& key : QKeySequence::listFromString(QString::fromLatin1(row.shortcut)))
            keys << key.toString(QKeySequence::NativeText);
        rows.emplace_back(label, keys.join(QStringLiteral(", ")));
    }
    // F1 in a dialog is answered by the HelpKeyFilter set up in the constructor and has no row in
    // the table, so its line is added by hand.
    rows.emplace_back(toQString(libraxis::text(TextId::HelpWindowInFront)), QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
    KeysHelpDlg dialog(this, rows);
    dialog.exec();
}

// ---- ordering printed documents ---------------------------------------------

void MainFrame::orderPrintedDocs()
{
    const BookshelfRecord* shelf = app_->library().getActiveBookshelf();
    if (!shelf)
        return;
    // The selection in the tree takes part in the choice of the books and may be null. An empty
    // result ends the command before any file is asked for.
    const std::vector<const BookRecord*> books = booksToOrder(*shelf, selectedTreeEntry());
    if (books.empty()) {
        messageBox(app_->ui(), libraxis::text(TextId::OrderNothingToOrder), MessageStyle::information());
        return;
    }
    // The form is optional: if its file is missing, the text stays empty and the order is made
    // without it. The last argument limits the reading to 64 * 1024 = 65536 bytes.
    std::string form;
    const std::string formPath = app_->paths().nativePath(app_->paths().getDataPath() + libraxis::text(TextId::OrderFormFileName));
    if (exists(formPath))
        platform::readWholeFile(formPath, form, 64 * 1024);
    const std::string order = printedDocumentsOrder(books, form);
    SaveFileRequest request{libraxis::text(TextId::OrderWindowTitle), fromQString(QDir::home().filePath(QStringLiteral("order.txt"))),
                            libraxis::text(TextId::OrderFileFilter)};
    const std::optional<std::string> path = app_->ui().askSaveFileName(request);
    if (!path)
        return;
    // The file is replaced in one step, so a failure does not leave half an order behind. The
    // clipboard is filled only after the file was written.
    if (platform::fileSystem().writeFileAtomically(*path, order) != 0) {
        messageBox(app_->ui(), replace(libraxis::text(TextId::OrderListNotWritten), "%s", *path), MessageStyle::error());
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(toQString(order));
    // The count is put in before the path, so a "%d" that happens to be part of the chosen path is
    // not taken for the placeholder.
    messageBox(app_->ui(), replace(replace(libraxis::text(TextId::OrderListWritten), "%d", std::to_string(books.size())), "%s", *path),
               MessageStyle::information());
}

} // namespace libraxis
