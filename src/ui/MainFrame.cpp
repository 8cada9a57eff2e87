#include "ui/MainFrame.h"

#include "app/PackageInstaller.h"
#include "app/ReleaseInstaller.h"
#include "changes/CommandProcessor.h"
#include "common/Branding.h"
#include "platform/NativePath.h"
#include "common/ResourceTexts.h"
#include "common/FileUtil.h"
#include "ui/Dialogs.h"
#include "ui/QtUserInterface.h"
#include "viewing/ItemOpener.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace libraxis {

namespace {

bool isAboveLite(Mode mode) { return int(mode) > int(Mode::lite); }

// The message that opens a damaged bookshelf read-only and says how to repair it.
constexpr unsigned long damagedBookshelfText = 11046;

// The start-up picture with two centred lines; a click or a key closes it early.
class SplashWindow final : public QLabel {
public:
    // Owned by the main window, so that it never outlives it; still a window of its own.
    SplashWindow(const QString& text, QPixmap picture, QWidget* owner)
        : QLabel(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("splash");
        setAlignment(Qt::AlignCenter);
        if (picture.isNull()) {
            setText(text);
            setMinimumSize(400, 200);
            return;
        }
        // The two lines are written centred over the picture.
        QPainter painter(&picture);
        painter.drawText(picture.rect(), Qt::AlignCenter, text);
        painter.end();
        setPixmap(picture);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
    void keyReleaseEvent(QKeyEvent*) override { close(); }
};

QStyle::StandardPixmap pixmapOf(const DBRecord& entry)
{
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

} // namespace

MainFrame::MainFrame(UserInterface* ui)
    : QMainWindow(nullptr),
      ownUi_(ui ? nullptr : std::make_unique<QtUserInterface>(this)),
      app_(std::make_unique<Application>(ui ? *ui : static_cast<UserInterface&>(*ownUi_))),
      tabs_(new QTabBar), categoryLabel_(new QLabel), treeTitle_(new QLabel), contentsTitle_(new QLabel),
      tree_(new QTreeView), details_(new QTreeView), icons_(new QListView), contentsStack_(new QStackedWidget),
      look_{[this](const DBRecord& entry) { return entryIcon(entry); },
            [this](const DBRecord& entry) { return toQString(labelText(entry, app_->registry.iconTitleSetting)); },
            [this](Column column, const DBRecord& entry) {
                return toQString(columnText(column, entry, app_->library, &app_->paths.macroPaths()));
            }},
      treeModel_(new EntryTreeModel(look_, this)), contentsModel_(new EntryListModel(look_, this)),
      toolBar_(new QToolBar(this))
{
    setWindowTitle(toQString(libraxis::windowTitle()));
    app_->notifier.subscribe(*this);
    app_->windowShowsActiveBookshelf = true;
    if (ownUi_)
        ownUi_->setDocumentViewer([this](const std::string& path) {
            return app_->viewers.ViewFile(path, path, 0, 1, nullptr) != -1;
        });

    tree_->setObjectName("tree");
    tree_->setModel(treeModel_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->setObjectName("details");
    details_->setModel(contentsModel_);
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setObjectName("icons");
    icons_->setModel(contentsModel_);
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    contentsStack_->addWidget(details_);
    contentsStack_->addWidget(icons_);

    QFont font(toQString(LoadStringA(10294)));
    tree_->setFont(font);
    font.setPointSize(8);
    details_->setFont(font);
    icons_->setFont(font);

    auto* treePane = new QWidget;
    auto* treeLayout = new QVBoxLayout(treePane);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeTitle_->setObjectName("treeTitle");
    treeLayout->addWidget(treeTitle_);
    treeLayout->addWidget(tree_);
    auto* contentsPane = new QWidget;
    auto* contentsLayout = new QVBoxLayout(contentsPane);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsTitle_->setObjectName("contentsTitle");
    contentsLayout->addWidget(contentsTitle_);
    contentsLayout->addWidget(contentsStack_);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName("split");
    split->addWidget(treePane);
    split->addWidget(contentsPane);
    split->setStretchFactor(0, 40);
    split->setStretchFactor(1, 60);
    split->setSizes({400, 600});

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    tabs_->setObjectName("categories");
    tabs_->setEnabled(false);
    categoryLabel_->setObjectName("categoryLabel");
    categoryLabel_->setAutoFillBackground(true);
    layout->addWidget(tabs_);
    layout->addWidget(categoryLabel_);
    layout->addWidget(split, 1);
    setCentralWidget(central);
    resize(1000, 700);

    toolBar_->setObjectName("bookshelves");
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(40, 40));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            handleCategoryChange(tabs_->tabData(index).toUInt());
    });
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
    auto open = [this](const QModelIndex& index) { openEntry(entryAt(index)); };
    connect(tree_, &QAbstractItemView::activated, this, open);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (QMenu* menu = makePopUpMenu(position))
            menu->popup(tree_->viewport()->mapToGlobal(position));
    });
    connect(details_, &QAbstractItemView::activated, this, open);
    connect(icons_, &QAbstractItemView::activated, this, open);

    buildMenus(Mode::user);
}

MainFrame::~MainFrame()
{
    saveOnClose();
    app_->notifier.unsubscribe(*this);
    app_->windowShowsActiveBookshelf = false;
    // The views outlive the application object by a moment: they must not call back.
    QObject::disconnect(tree_->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(details_->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(tabs_, nullptr, this, nullptr);
    QObject::disconnect(tree_, nullptr, this, nullptr);
    QObject::disconnect(details_, nullptr, this, nullptr);
    QObject::disconnect(icons_, nullptr, this, nullptr);
}

QIcon MainFrame::entryIcon(const DBRecord& entry) const
{
    // A style makes its icons from image files: made once, they are shared by every object.
    const QStyle::StandardPixmap pixmap = pixmapOf(entry);
    auto found = entryIcons_.find(int(pixmap));
    if (found == entryIcons_.end())
        found = entryIcons_.emplace(int(pixmap), style()->standardIcon(pixmap)).first;
    return found->second;
}

// ---- menus and commands -------------------------------------------------

QAction* MainFrame::addCommand(QMenu* menu, unsigned long id, const QString& text, bool works, bool checkable)
{
    QAction* action = menu->addAction(text);
    action->setData(QVariant::fromValue<qulonglong>(id));
    action->setCheckable(checkable);
    // Commands whose windows this program does not have yet stay disabled.
    action->setEnabled(works);
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = action;
    return action;
}

QAction* MainFrame::menuAction(unsigned long id) const
{
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void MainFrame::setChecked(unsigned long id, bool on)
{
    // A mode's menus may lack the item.
    if (QAction* action = menuAction(id))
        action->setChecked(on);
}

void MainFrame::buildMenus(Mode mode)
{
    menuMode_ = mode;
    actions_.clear();
    QMenuBar* bar = new QMenuBar(this);
    const bool maint = mode == Mode::maint;

    QMenu* file = bar->addMenu(tr("&File"));
    addCommand(file, 31009, tr("&Open"), true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(file, 31024, tr("Change &Bookshelf..."), true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    if (mode == Mode::admin || isAboveLite(mode)) {
        addCommand(file, 31064, tr("Install New &Release..."), true);
        addCommand(file, 31065, tr("Install New &Package..."), true);
        addCommand(file, 31079, tr("Package &Update from List..."), true);
    }
    addCommand(file, 31080, tr("&Get Updates"), true);
    if (maint)
        addCommand(file, 31045, tr("E&xport Comments..."), false);
    file->addSeparator();
    addCommand(file, 31010, tr("E&xit"), true)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(file, &QMenu::aboutToShow, this, &MainFrame::updateMenuItems);

    QMenu* edit = bar->addMenu(tr("&Book"));
    addCommand(edit, 31049, tr("&Find Book..."), false);
    if (mode != Mode::lite)
        addCommand(edit, 31069, tr("&Search..."), false);
    addCommand(edit, 31067, tr("Edit &Comment..."), false);
    addCommand(edit, 31056, tr("View &Notes"), false);
    addCommand(edit, 31052, tr("Add to Fa&vorites"), false);
    addCommand(edit, 31047, tr("Open F&avorite..."), false);
    if (maint) {
        edit->addSeparator();
        addCommand(edit, 31008, tr("&Add Entry..."), false);
        addCommand(edit, 31007, tr("C&hange Entry..."), false);
        addCommand(edit, 31006, tr("&Delete Entry"), false);
        addCommand(edit, 31036, tr("Add &Group..."), false);
        addCommand(edit, 31050, tr("&Maintain"), true, true);
    }
    connect(edit, &QMenu::aboutToShow, this, &MainFrame::updateMenuItems);

    QMenu* view = bar->addMenu(tr("&View"));
    addCommand(view, 31004, tr("&Icon"), true, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    addCommand(view, 31005, tr("&Details"), true, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    addCommand(view, 31025, tr("&Name"), true, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
    QMenu* sort = view->addMenu(tr("&Sort"));
    addCommand(sort, 31011, tr("&None"), true, true);
    addCommand(sort, 31015, tr("by &Title"), true, true);
    addCommand(sort, 31017, tr("by &Description"), true, true);
    addCommand(sort, 31018, tr("by Document N&umber"), true, true);
    if (isAboveLite(mode)) {
        addCommand(sort, 31012, tr("by &File Name"), true, true);
        addCommand(sort, 31013, tr("by T&ype"), true, true);
        addCommand(sort, 31016, tr("by &Category"), true, true);
        addCommand(sort, 31014, tr("by D&irectory"), true);
    }
    if (isAboveLite(mode)) {
        QMenu* filter = view->addMenu(tr("&Documents"));
        addCommand(filter, 31003, tr("&Customer"), true, true);
        addCommand(filter, 31062, tr("&Distributor"), true, true);
        if (int(mode) > int(Mode::distributor))
            addCommand(filter, 31063, tr("&Internal"), true, true);
        if (int(mode) > int(Mode::internal))
            addCommand(filter, 31002, tr("&Service"), true, true);
        addCommand(filter, 31021, tr("&All"), true, true);
    }
    view->addSeparator();
    addCommand(view, 31060, tr("Bookshelf &Toolbar"), true, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    addCommand(view, 31054, tr("Book Inde&x"), false);
    if (maint)
        addCommand(view, 31055, tr("&Maintain List"), false);
    addCommand(view, 31057, tr("&Release Notes"), true);
    addCommand(view, 31058, tr("Update &Log"), true);
    addCommand(view, 31061, tr("Installed Re&leases"), true);
    connect(view, &QMenu::aboutToShow, this, &MainFrame::updateMenuItems);

    QMenu* options = bar->addMenu(tr("&Options"));
    addCommand(options, 31038, tr("&Preferences..."), false);
    addCommand(options, 31039, tr("Document &Colours..."), false);
    if (maint)
        addCommand(options, 31075, tr("&Directories..."), false);
    const std::map<Mode, unsigned long> passwordCommand{{Mode::service, 31019}, {Mode::maint, 31020},
                                                         {Mode::admin, 31026}, {Mode::distributor, 31071},
                                                         {Mode::internal, 31073}};
    if (const auto found = passwordCommand.find(mode); found != passwordCommand.end())
        addCommand(options, found->second, tr("Change Pass&word..."), true);
    if (mode == Mode::lite) {
        addCommand(options, 31043, tr("Show &Welcome at Start-up"), true, true);
        addCommand(options, 31042, tr("Do &Not Show Welcome"), true, true);
    }

    QMenu* help = bar->addMenu(tr("&Help"));
    addCommand(help, 31023, tr("&General Help"), false);
    addCommand(help, 31022, tr("&Keys Help"), false);
    addCommand(help, 31001, tr("&About..."), false);

    QMainWindow::setMenuBar(bar);
    updateMenuItems();
}

void MainFrame::updateMenuItems()
{
    if (QAction* updates = menuAction(31080))
        updates->setEnabled(updateProgramAvailable());
    if (QAction* log = menuAction(31058))
        log->setEnabled(!app_->registry.updateLogPath.empty());
    if (QAction* change = menuAction(31024))
        change->setEnabled(app_->library.getActiveBookshelfCount() >= 2);
    if (QAction* maintain = menuAction(31050)) {
        maintain->setEnabled(selectedTree_ != nullptr && !activeShelfIsDamaged());
        maintain->setChecked(selectedTree_ && selectedTree_->maintain);
    }
}

QMenu* MainFrame::makePopUpMenu(const QPoint& position)
{
    const QModelIndex index = tree_->indexAt(position);
    if (index.isValid()) {
        DBRecord* entry = entryAt(index);
        tree_->setCurrentIndex(index);
        selectedTree_ = entry;
        if (selectInContents(entry))
            selectedContents_ = entry;
    }
    if (!selectedTree_)
        return nullptr;
    // Menu 20004 in mode maint, 20003 in the others.
    auto* menu = new QMenu(this);
    menu->setObjectName(menuMode_ == Mode::maint ? "popup20004" : "popup20003");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto item = [this, menu](unsigned long id, const QString& text, bool works) {
        QAction* action = menu->addAction(text);
        action->setData(QVariant::fromValue<qulonglong>(id));
        action->setEnabled(works);
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
        return action;
    };
    item(38110, tr("&Open"), true);
    item(38113, tr("Edit &Comment..."), false);
    item(38114, tr("View &Notes"), false);
    item(38112, tr("&Find Book..."), false);
    item(38111, tr("Change &Bookshelf..."), app_->library.getActiveBookshelfCount() >= 2);
    if (menuMode_ == Mode::maint) {
        menu->addSeparator();
        QAction* maintain = item(31050, tr("&Maintain"), !activeShelfIsDamaged());
        maintain->setCheckable(true);
        maintain->setChecked(selectedTree_->maintain != 0);
    }
    return menu;
}

bool MainFrame::command(unsigned long id)
{
    switch (id) {
    case 28674:
    case 33152:
    case 33153:
    case 31029:
    case 31081:
    case 31082:
        messageBox(app_->ui(), 10250, MessageStyle::information());
        return true;
    case 31002: filterCommand(serviceDocuments); return true;
    case 31003: filterCommand(customerDocuments); return true;
    case 31021: filterCommand(allDocuments); return true;
    case 31062: filterCommand(distributorDocuments); return true;
    case 31063: filterCommand(internalDocuments); return true;
    case 31004: setView(iconView); return true;
    case 31005: setView(detailsView); return true;
    case 31025: setView(nameView); return true;
    case 31009:
    case 38110:
        openEntry(selectedTree_);
        return true;
    case 31010:
    case 61536:
        close();
        return true;
    case 31011: setSort(compareNone); return true;
    case 31012: setSort(compareFileNames); return true;
    case 31013: setSort(compareTypes); return true;
    case 31014: setSort(compareDirectories); return true;
    case 31015: setSort(compareTitles); return true;
    case 31016: setSort(compareCategories); return true;
    case 31017: setSort(compareDescriptions); return true;
    case 31018: setSort(comparePubNumbers); return true;
    case 31019: changePassword(Mode::service); return true;
    case 31020: changePassword(Mode::maint); return true;
    case 31026: changePassword(Mode::admin); return true;
    case 31071: changePassword(Mode::distributor); return true;
    case 31073: changePassword(Mode::internal); return true;
    case 31024:
    case 38111:
        changeBookshelf();
        return true;
    case 31042: showWelcomeCmd(0); return true;
    case 31043: showWelcomeCmd(1); return true;
    case 31050: editMaintainBook(); return true;
    case 31057: viewReleaseNotes(); return true;
    case 31058: viewUpdateLog(); return true;
    case 31061: viewCDList(); return true;
    case 31064: newReleaseCmd(); return true;
    case 31065: newPackageCmd(); return true;
    case 31079: packageUpdateCmd(); return true;
    case 31080: getUpdatesCmd(); return true;
    case 31060: toggleNavigationBar(); return true;
    default:
        if (isToolBarCmd(id)) {
            toolBarCmd(id);
            return true;
        }
        return false;
    }
}

// ---- installing releases and packages -------------------------------------

// The installers change the library through a command processor that tells
// the application's notifier, and with it this window, what changed; a run
// that ends the program asks the message loop to quit once the command has returned.
template <typename Installer, typename Run>
void MainFrame::runInstaller(Run run)
{
    CommandProcessor processor(app_->changeContext());
    Installer installer(*app_, processor);
    run(installer);
    if (installer.quitRequested())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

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

void MainFrame::packageUpdateCmd()
{
    if (app_->refuseWhileSettingsDamaged())
        return;
    const std::string listFile = platform::toNativePath(app_->packageUpdateListFile);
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

void MainFrame::viewCDList()
{
    runInstaller<ReleaseInstaller>(
        [this](ReleaseInstaller& installer) { app_->ui().showInstalledReleases(installer.installedReleases()); });
}

bool MainFrame::updateProgramAvailable() const
{
    // The update program keeps its Windows name in the settings; the same name without ".exe" also counts.
    const std::string program = app_->paths.nativePath(app_->paths.getBinPath() + "lum.exe");
    if (!exists(program) && !exists(program.substr(0, program.size() - 4)))
        return false;
    return std::any_of(app_->vid.distributions().begin(), app_->vid.distributions().end(),
                       [](const DistributionID* distribution) {
                           return std::strtol(distribution->siteID.c_str(), nullptr, 10) > 0;
                       });
}

void MainFrame::filterCommand(int filter)
{
    setFilter(filter);
    // Choosing the first category tab has filled the views already.
    if (tabs_->count() == 0)
        populateContainers();
}

void MainFrame::changePassword(Mode mode)
{
    app_->access.changePassword(mode, app_->ui());
}

void MainFrame::showWelcomeCmd(int show)
{
    if (app_->access.mode() != Mode::lite)
        return;
    setChecked(31043, show != 0);
    setChecked(31042, show == 0);
    app_->registry.liteWelcomeDone = show ? 0 : 1;
}

void MainFrame::editMaintainBook()
{
    if (!selectedTree_ || refuseChangeOfDamagedShelf())
        return;
    selectedTree_->maintain = selectedTree_->maintain ? 0 : 1;
    setChecked(31050, selectedTree_->maintain != 0);
    if (BookshelfRecord* shelf = app_->library.getActiveBookshelf()) {
        shelf->setChanged();
        if (const ErrorCodes result = shelf->save(); result != NoError)
            messageBox(app_->ui(), result, MessageStyle::error());
    }
}

// ---- the exit check and closing ------------------------------------------

int MainFrame::OkayToExit()
{
    if (ThreadedViewer::GetViewerCount() >= 1)
        return 0;
    for (const std::string& path : app_->temporaryFiles.extractedCopies()) {
        std::error_code error;
        if (std::filesystem::exists(path, error) && !std::filesystem::remove(path, error))
            return 0;
    }
    return 1;
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    if (!OkayToExit()) {
        messageBox(app_->ui(), replaceProgramMacro(LoadStringA(10361)), MessageStyle::error());
        event->ignore();
        return;
    }
    saveOnClose();
    event->accept();
}

void MainFrame::saveOnClose()
{
    if (closed_)
        return;
    closed_ = true;
    // A window whose start-up never got as far as its initial state has
    // nothing of its own to save, and must not write defaults over the settings.
    if (started_ && app_->access.mode() == Mode::lite) {
        app_->registry.saveLiteSettings();
    } else if (started_ && IsInteractiveMode(app_->access.mode())) {
        app_->saveSettings();
        if (app_->library.needToSave())
            app_->saveIniFile();
        if (app_->favorites.isChanged() && !app_->favorites.fileName().empty())
            app_->favorites.Save();
    }
    app_->temporaryFiles.deleteAll();
}

// ---- the mode -------------------------------------------------------------

void MainFrame::setRedraw(bool on)
{
    tree_->setUpdatesEnabled(on);
    details_->setUpdatesEnabled(on);
    icons_->setUpdatesEnabled(on);
}

void MainFrame::setMenuBar(unsigned long menuBarId)
{
    Mode mode = Mode::user;
    for (int value = int(Mode::unattended); value <= int(Mode::maint); ++value)
        if (AccessControl::menuBarId(Mode(value)) == menuBarId)
            mode = Mode(value);
    buildMenus(mode);
    setMenuCheckMarksForView();
    setMenuCheckMarksForSort();
    setChecked(31060, navigationBar_ != 0);
}

void MainFrame::createAllColumnsFor(Mode mode)
{
    std::vector<std::pair<Column, unsigned long>> wanted{
        {Column::icon, 0}, {Column::Title, 10208}, {Column::Description, 10211}, {Column::PubNumber, 10292},
        {Column::Revision, 10293}};
    if (isAboveLite(mode)) {
        wanted.emplace_back(Column::FileType, 10212);
        const unsigned long levelHeading = mode == Mode::distributor ? 10213
                                           : mode == Mode::service   ? 10214
                                                                     : 10215;
        wanted.emplace_back(Column::SecurityLevel, levelHeading);
    }
    if (int(mode) > int(Mode::distributor)) {
        wanted.emplace_back(Column::FileName, 10209);
        wanted.emplace_back(Column::Directory, 10210);
    }
    if (mode == Mode::maint)
        wanted.emplace_back(Column::ChangeID, 10216);

    // A column is made once and keeps the heading it was made with.
    for (const auto& [field, heading] : wanted) {
        const bool made = std::any_of(columns_.begin(), columns_.end(),
                                      [field = field](const DetailColumn& column) { return column.field == field; });
        if (!made)
            columns_.push_back({field, heading});
    }
    presentColumns_.clear();
    QStringList headings;
    for (const DetailColumn& column : columns_) {
        const bool present = std::any_of(wanted.begin(), wanted.end(),
                                         [&](const auto& entry) { return entry.first == column.field; });
        if (!present)
            continue;
        presentColumns_.push_back(column.field);
        headings << (column.headingId ? toQString(LoadStringA(column.headingId)) : QString());
    }
    contentsModel_->setColumns(presentColumns_, headings);
    if (selectedTree_)
        setTreeSelected(selectedTree_);
}

void MainFrame::modeChanged(Mode mode)
{
    setRedraw(false);
    setMenuBar(AccessControl::menuBarId(mode));
    setAccessFilterState(); // on the menus just made
    createAllColumnsFor(mode);
    setRedraw(true);
    refresh();
}

void MainFrame::refresh()
{
    tree_->viewport()->update();
    details_->viewport()->update();
    icons_->viewport()->update();
}

// ---- filter, view and sort ------------------------------------------------

void MainFrame::setFilter(int filter)
{
    filter_ = filter;
    setMenuCheckMarksForSecurityLevel();
    setupCategoryTabs();
}

void MainFrame::setAccessFilterState()
{
    if (filter_ >= customerDocuments && filter_ <= allDocuments)
        setFilter(filter_);
}

void MainFrame::setView(int view)
{
    view_ = view;
    switch (view) {
    case iconView:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        contentsStack_->setCurrentWidget(icons_);
        break;
    case nameView:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        contentsStack_->setCurrentWidget(icons_);
        break;
    default:
        contentsStack_->setCurrentWidget(details_);
        break;
    }
    setMenuCheckMarksForView();
}

void MainFrame::setViewState()
{
    if (view_ >= iconView && view_ <= nameView)
        setView(view_);
}

void MainFrame::setSort(int sort)
{
    sort_ = sort;
    sortSet_ = true;
    setMenuCheckMarksForSort();
    if (app_->library.getActiveBookshelf())
        refill();
}

void MainFrame::setSortState()
{
    if (sort_ >= compareNone && sort_ <= comparePubNumbers)
        setSort(sort_);
}

void MainFrame::setMenuCheckMarksForSort()
{
    const std::pair<unsigned long, int> items[] = {{31011, compareNone}, {31017, compareDescriptions},
                                                   {31015, compareTitles}, {31018, comparePubNumbers},
                                                   {31012, compareFileNames}, {31013, compareTypes},
                                                   {31016, compareCategories}};
    for (const auto& [id, order] : items)
        setChecked(id, sortSet_ && sort_ == order);
}

void MainFrame::setMenuCheckMarksForSecurityLevel()
{
    setChecked(31003, filter_ == customerDocuments);
    setChecked(31062, filter_ == distributorDocuments);
    setChecked(31021, filter_ == allDocuments);
    setChecked(31063, filter_ == internalDocuments);
    setChecked(31002, filter_ == serviceDocuments);
    setContainerTitles(filterTitleId());
}

void MainFrame::setMenuCheckMarksForView()
{
    setChecked(31004, view_ == iconView);
    setChecked(31005, view_ == detailsView);
    setChecked(31025, view_ == nameView);
}

unsigned long MainFrame::filterTitleId() const
{
    switch (filter_) {
    case serviceDocuments:
        return 10234;
    case distributorDocuments:
        return 10351;
    case internalDocuments:
        return 10352;
    case allDocuments:
        return 10235;
    default:
        return 10227;
    }
}

void MainFrame::setContainerTitles(unsigned long id)
{
    setTreeContainerTitle(id);
    setDetailsContainerTitle(nullptr);
}

void MainFrame::setTreeContainerTitle(unsigned long id)
{
    treeTitle_->setText(toQString(app_->library.getSystem() + " " + LoadStringA(id)));
}

void MainFrame::setDetailsContainerTitle(const DBRecord* entry)
{
    if (!entry || containedFile(entry)) {
        contentsTitle_->setText(toQString(LoadStringA(10295)));
    } else if (entry->isGroup()) {
        std::string text = LoadStringA(10296);
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, entry->description);
        contentsTitle_->setText(toQString(text));
    }
}

// ---- category tabs and filling ---------------------------------------------

void MainFrame::setupCategoryTabs()
{
    const QSignalBlocker blocker(tabs_);
    tabs_->setEnabled(false);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    BookshelfRecord* shelf = app_->library.getActiveBookshelf();
    if (!shelf)
        return;
    for (const CategoryRecord* category : app_->library.categories) {
        if (!isValidCategory(category, filter_))
            continue;
        const bool used = std::any_of(shelf->allRecords.begin(), shelf->allRecords.end(), [&](const DBRecord* entry) {
            return !entry->isGroup() && entry->category == category->id;
        });
        if (!used)
            continue;
        const int index = tabs_->addTab(toQString(category->name));
        tabs_->setTabData(index, QVariant::fromValue<uint>(category->id));
    }
    if (tabs_->count() > 0) {
        tabs_->setCurrentIndex(0);
        handleCategoryChange(tabs_->tabData(0).toUInt());
    }
    tabs_->setEnabled(true);
}

void MainFrame::handleCategoryChange(unsigned categoryId)
{
    app_->library.setActiveCategoryID(categoryId);
    if (!app_->library.getActiveBookshelf())
        return;
    if (!changingBookshelf_) {
        setRedraw(false);
        populateContainers();
        setRedraw(true);
        refresh();
    }
    if (const CategoryRecord* category = app_->library.findCategory(categoryId)) {
        QPalette palette = categoryLabel_->palette();
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Window));
        palette.setColor(QPalette::WindowText, QColor(int(category->red & 0xff), int(category->green & 0xff),
                                                      int(category->blue & 0xff)));
        categoryLabel_->setPalette(palette);
        categoryLabel_->setText(toQString(category->description));
    }
}

void MainFrame::renewComparator()
{
    comparator_.reset();
    if (sortSet_)
        comparator_ = std::make_unique<EntryComparator>(sort_, app_->library.getActiveBookshelf(), app_->library,
                                                        &app_->paths.macroPaths());
}

void MainFrame::populateContainers()
{
    contentsModel_->clear();
    selectedTree_ = nullptr;
    selectedContents_ = nullptr;
    renewComparator();
    if (BookshelfRecord* shelf = app_->library.getActiveBookshelf()) {
        const BookshelfManager& library = app_->library;
        const int filter = filter_;
        treeModel_->fill(
            shelf->records,
            [&library, filter](const DBRecord& entry) { return isValidApartFromMembers(&entry, library, filter); },
            comparator_.get());
    } else {
        treeModel_->clear();
    }
    setDetailsContainerTitle(nullptr);
}

void MainFrame::refill()
{
    DBRecord* selected = selectedTree_;
    setRedraw(false);
    populateContainers();
    if (selected)
        selectInTree(selected);
    setRedraw(true);
    refresh();
}

// ---- selection ------------------------------------------------------------

bool MainFrame::isVisibleInTree(const QModelIndex& index) const
{
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!tree_->isExpanded(parent))
            return false;
    return true;
}

bool MainFrame::selectInTree(DBRecord* entry)
{
    const QModelIndex index = treeModel_->indexOf(entry);
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree_->expand(parent);
    tree_->setCurrentIndex(index);
    return true;
}

bool MainFrame::selectInContents(DBRecord* entry)
{
    const int row = contentsModel_->rowOf(entry);
    if (row < 0)
        return false;
    details_->setCurrentIndex(contentsModel_->index(row, 0));
    return true;
}

void MainFrame::setSelected(DBRecord* entry, bool fromTree)
{
    if (fromTree) {
        if (!propagatingTree_ && !propagatingContents_)
            setTreeSelected(entry);
    } else if (!propagatingContents_) {
        setDetailsSelected(entry);
    }
}

void MainFrame::setTreeSelected(DBRecord* entry)
{
    if (!entry)
        return;
    propagatingTree_ = true;
    setChecked(31050, entry->maintain != 0);
    selectedTree_ = entry;
    selectedContents_ = nullptr;
    setRedraw(false);
    // The contents show what the tree shows below the group, in the same order.
    if (entry->isGroup())
        contentsModel_->fill(treeModel_->shownMembers(entry));
    else
        contentsModel_->fill(treeModel_->indexOf(entry).isValid() ? std::vector<DBRecord*>{entry}
                                                                   : std::vector<DBRecord*>{});
    setDetailsContainerTitle(entry);
    setRedraw(true);
    refresh();
    if (const int row = contentsModel_->rowOf(entry); row >= 0) {
        selectedContents_ = entry;
        details_->setCurrentIndex(contentsModel_->index(row, 0));
        details_->scrollTo(contentsModel_->index(row, 0));
    }
    propagatingTree_ = false;
}

void MainFrame::setDetailsSelected(DBRecord* entry)
{
    if (!entry)
        return;
    propagatingContents_ = true;
    selectedContents_ = entry;
    const QModelIndex index = treeModel_->indexOf(entry);
    if (index.isValid())
        selectedTree_ = entry;
    setChecked(31050, entry->maintain != 0);
    // A collapsed branch keeps the tree's selection where it is.
    if (index.isValid() && isVisibleInTree(index) && tree_->currentIndex() != index) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    propagatingContents_ = false;
}

void MainFrame::openEntry(DBRecord* entry)
{
    if (!entry)
        return;
    ViewingContext context = app_->viewingContext();
    ItemOpener(context).openItem(entry);
}

// ---- bookshelves ----------------------------------------------------------

BookshelfRecord* MainFrame::selectBookshelf()
{
    BookshelfManager& library = app_->library;
    const unsigned count = library.getActiveBookshelfCount();
    if (count == 0)
        return nullptr;
    std::vector<BookshelfRecord*> rows;
    for (BookshelfRecord* shelf : library.shelves)
        if (shelf->active && !shelf->systemName.empty())
            rows.push_back(shelf);
    if (count == 1) {
        for (BookshelfRecord* shelf : library.shelves)
            if (shelf->active)
                return shelf;
        return nullptr;
    }
    if (rows.empty())
        return nullptr;
    ListRequest request{LoadStringA(10261), {}, {}, {}};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        request.rows.push_back(rows[row]->description.empty() ? rows[row]->systemName : rows[row]->description);
        if (rows[row] == library.getActiveBookshelf())
            request.preselected.push_back(row);
    }
    const std::optional<ListAnswer> answer = app_->ui().chooseFromList(request);
    if (!answer || answer->selected.empty() || answer->selected.front() >= rows.size())
        return nullptr;
    return rows[answer->selected.front()];
}

void MainFrame::changeBookshelf()
{
    BookshelfRecord* shelf = selectBookshelf();
    if (shelf && shelf != app_->library.getActiveBookshelf())
        changeBookshelfTo(shelf);
}

ErrorCodes MainFrame::changeBookshelfTo(BookshelfRecord* shelf)
{
    BookshelfManager& library = app_->library;
    if (!shelf)
        return OldVersionError;
    if (shelf == library.getActiveBookshelf()) {
        latchToolBarButton(shelf);
        return NoError;
    }
    BookshelfRecord* previous = library.getActiveBookshelf();
    changingBookshelf_ = true;
    latchToolBarButton(shelf);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setRedraw(false);
    selectedTree_ = nullptr;
    selectedContents_ = nullptr;
    treeModel_->clear();
    contentsModel_->clear();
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
            messageBox(app_->ui(), text, MessageStyle::error());
        } else if ((result = shelf->load()) != NoError || shelf->isDamaged()) {
            if (shelf->isDamaged())
                result = openReadOnly(*shelf);
            else
                messageBox(app_->ui(), result, MessageStyle::error());
        }
    }

    bool showContents = true;
    if (result != NoError) {
        // Back to the bookshelf shown before.
        shelf->deleteAll();
        latchToolBarButton(previous);
        showContents = false;
        if (previous && library.setActiveBookshelf(previous) &&
            exists(previous->dataFilePath()))
            showContents = previous->load() == NoError;
        else
            library.activeBookshelf = previous;
    }
    setAccessFilterState();
    setContainerTitles(filterTitleId());
    if (showContents)
        populateContainers();

    setRedraw(true);
    refresh();
    QApplication::restoreOverrideCursor();
    changingBookshelf_ = false;
    return result;
}

ErrorCodes MainFrame::openReadOnly(BookshelfRecord& shelf)
{
    // What was read stays in memory as it is: another load would throw away
    // the entries the views show, and no command saves a damaged bookshelf.
    shelf.loaded = 1;
    app_->ui().showMessage(
        {messageBoxTitle(), damageMessage(damagedBookshelfText, shelf.damage()), MessageStyle::warning(),
         damagedBookshelfText});
    return NoError;
}

bool MainFrame::refuseChangeOfDamagedShelf()
{
    const BookshelfRecord* shelf = app_->library.getActiveBookshelf();
    if (!shelf || !shelf->isDamaged())
        return false;
    app_->ui().showMessage({messageBoxTitle(), damageMessage(shelf->damage()), MessageStyle::error(), 0});
    return true;
}

void MainFrame::setInitialBookshelf()
{
    if (app_->library.getTotalBookshelfCount() < 2) {
        navigationBar_ = 0;
        if (QAction* item = menuAction(31060)) {
            item->setChecked(false);
            item->setEnabled(false);
        }
        toolBar_->hide();
    } else {
        loadToolbarButtons();
    }
    if (BookshelfRecord* shelf = selectBookshelf())
        changeBookshelfTo(shelf);
}

void MainFrame::loadToolbarButtons()
{
    unsigned long n = 0;
    for (BookshelfRecord* shelf : app_->library.shelves)
        shelf->setCmdId(BASE_TOOL_BAR_CMD_ID + n++);
    rebuildToolBarButtons();
}

void MainFrame::rebuildToolBarButtons()
{
    // A bookshelf removed from the library may be destroyed already: its
    // button goes without looking at it.
    for (const auto& [shelf, action] : buttons_) {
        toolBar_->removeAction(action);
        delete action;
    }
    buttons_.clear();
    for (const BookshelfRecord* shelf : app_->library.shelves)
        if (shelf->active)
            createButton(*shelf);
    latchToolBarButton(app_->library.getActiveBookshelf());
}

void MainFrame::toolBarCmd(unsigned long id)
{
    for (BookshelfRecord* shelf : app_->library.shelves)
        if (shelf->active && shelf->cmdId == id) {
            latchToolBarButton(shelf);
            changeBookshelfTo(shelf);
            return;
        }
}

void MainFrame::latchToolBarButton(BookshelfRecord* shelf)
{
    auto buttonOf = [this](const BookshelfRecord* of) {
        const auto found = buttons_.find(of);
        return found == buttons_.end() ? nullptr : found->second;
    };
    if (QAction* current = buttonOf(app_->library.getActiveBookshelf()))
        current->setChecked(false);
    if (QAction* button = buttonOf(shelf))
        button->setChecked(true);
}

void MainFrame::createButton(const BookshelfRecord& shelf)
{
    // The standard bookshelf bitmap also stands in for a file that cannot be loaded.
    const std::string bitmapPath = shelf.bitmapPath();
    QIcon icon;
    if (!bitmapPath.empty() && QFile::exists(toQString(bitmapPath)))
        icon = QIcon(toQString(bitmapPath));
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DirHomeIcon);
    QAction* action = toolBar_->addAction(icon, toQString(shelf.systemName));
    action->setCheckable(true);
    action->setToolTip(toQString(shelf.description));
    action->setData(QVariant::fromValue<qulonglong>(shelf.cmdId));
    // The command id is read when the button is pressed: a bookshelf keeps its button when renumbered.
    connect(action, &QAction::triggered, this, [this, action](bool) {
        // A latched button stays latched; the bookshelf decides what is shown.
        latchToolBarButton(app_->library.getActiveBookshelf());
        command(action->data().toULongLong());
    });
    buttons_[&shelf] = action;
}

void MainFrame::setNavigationBar()
{
    toolBar_->setVisible(navigationBar_ != 0);
    setChecked(31060, navigationBar_ != 0);
}

void MainFrame::toggleNavigationBar()
{
    navigationBar_ = navigationBar_ ? 0 : 1;
    setNavigationBar();
}

// ---- notifications and start-up --------------------------------------------

void MainFrame::entryAdded(BookshelfRecord& shelf, DBRecord&)
{
    if (isShown(shelf))
        refillSoon();
}

void MainFrame::entryChanged(BookshelfRecord& shelf, DBRecord& entry)
{
    if (!isShown(shelf))
        return;
    // An entry marked deleted leaves the views as a removed one does.
    if (entry.isDeleted())
        entryRemoved(entry);
    else
        refillSoon();
}

void MainFrame::entryRemoving(BookshelfRecord& shelf, DBRecord& entry)
{
    if (isShown(shelf))
        entryRemoved(entry);
}

void MainFrame::entryRemoved(DBRecord& entry)
{
    // The entry may be destroyed next: no view keeps a pointer to it.
    if (selectedTree_ == &entry)
        selectedTree_ = nullptr;
    if (selectedContents_ == &entry)
        selectedContents_ = nullptr;
    treeModel_->clear();
    contentsModel_->clear();
    refillSoon();
}

// The command processor tells of every entry it touches, one command at a
// time: the views are filled again once the commands have returned to the
// event loop, and not at all while releases or packages are applied, whose
// runs end with libraryChanged().
void MainFrame::refillSoon()
{
    if (refillScheduled_)
        return;
    refillScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refillScheduled_ = false;
        const auto processing = app_->access.processingType();
        if (processing != AccessControl::ReleaseProcessing && processing != AccessControl::PackageProcessing)
            refill();
    });
}

void MainFrame::libraryChanged()
{
    // The runs of the modes without a window leave the hidden window alone.
    if (!IsInteractiveMode(app_->access.mode()))
        return;
    setupCategoryTabs();
    refill();
}

void MainFrame::showSplash(const std::string& firstLine, const std::string& secondLine, const std::string& bitmapPath,
                           int seconds)
{
    QPixmap picture;
    if (!bitmapPath.empty())
        picture.load(toQString(bitmapPath));
    auto* splash = new SplashWindow(toQString(firstLine) + "\n" + toQString(secondLine), picture, this);
    splash->show();
    QTimer::singleShot(seconds * 1000, splash, &QWidget::close);
}

void MainFrame::setInitialState()
{
    started_ = true;
    const RegistrySettings& settings = app_->registry;
    view_ = settings.viewSetting;
    filter_ = settings.accessFilterView;
    sort_ = settings.sortSetting;
    navigationBar_ = settings.navigationSetting;
    setViewState();
    setSortState();
    setAccessFilterState();
    setNavigationBar();
    if (app_->access.mode() == Mode::lite) {
        setChecked(31043, settings.liteWelcomeDone == 0);
        setChecked(31042, settings.liteWelcomeDone != 0);
    }
}

} // namespace libraxis
