/*
 * Turns one table of commands into the menu bar, the tool bar and the context menus, and runs
 * whatever is triggered in them. Each action made here leads to run(), which finds the table row
 * by number, calls its handler on the main window and then refreshes the enabled and checked
 * states. build() makes the actions for one mode and remembers that mode, and contextMenu() relies
 * on it. Menu fillers take effect only if they are registered before build() runs.
 */
#include "ui/CommandActions.h"

#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"
#include "ui/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace libraxis {

namespace {

// The menus of the menu bar and the submenus of View, with the numbered
// texts of their titles.
struct MenuTitle {
    MenuPlace place;
    TextId label;
};
// The order here is the order on the menu bar. Every place that a command's menu can name needs an
// entry, because build() looks up the titles of submenus here and expects to find them.
constexpr MenuTitle menuTitles[] = {
    {MenuPlace::file, TextId::MenuFile},   {MenuPlace::book, TextId::MenuBook},    {MenuPlace::favorites, TextId::MenuFavorites}, {MenuPlace::view, TextId::MenuView},
    {MenuPlace::sort, TextId::MenuSort},   {MenuPlace::documents, TextId::MenuDocuments}, {MenuPlace::options, TextId::MenuOptions},
    {MenuPlace::help, TextId::MenuHelp},
};

QString labelOf(TextId id) { return toQString(text(id)); }

// Where a submenu hangs: Sort and Documents are submenus of View.
bool isSubmenuOfView(MenuPlace place) { return place == MenuPlace::sort || place == MenuPlace::documents; }

} // namespace

// The maps point into table_, so the table must not grow, shrink or be reordered afterwards. A
// command's own number and its aliases lead to the same row; if a number occurs twice, the later
// row wins.
CommandActions::CommandActions(MainFrame& target, const WindowCommandState& rules, std::vector<WindowCommand> table,
                               QToolBar& toolBar)
    : target_(target), rules_(rules), table_(std::move(table)), toolBar_(toolBar)
{
    for (const WindowCommand& row : table_) {
        byId_[commandNumber(row.id)] = &row;
        for (CommandId alias : row.aliases)
            byId_[commandNumber(alias)] = &row;
    }
}

const WindowCommand* CommandActions::rowOf(unsigned long id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

// Knows only the commands' own numbers in the mode last built. An alias, which rowOf() would
// resolve, normally gives null here.
QAction* CommandActions::action(unsigned long id) const
{
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// The number stored in the action's data may differ from the one it runs: a context menu item
// carries its context number but still runs the row's own command.
QAction* CommandActions::makeAction(const WindowCommand& row, QObject* owner, unsigned long dataId)
{
    auto* action = new QAction(labelOf(row.label), owner);
    action->setData(QVariant::fromValue<qulonglong>(dataId));
    action->setCheckable(row.choice != ChoiceGroup::none);
    const unsigned long id = commandNumber(row.id);
    QObject::connect(action, &QAction::triggered, action, [this, id] { run(id); });
    applyRules(*action, row);
    return action;
}

// Can be called again to change the mode. The new menu bar owns the new actions, and the window
// disposes of the old bar together with the actions it owned.
void CommandActions::build(QMainWindow& window, Mode mode)
{
    mode_ = mode;
    // Both still refer to actions of the previous menu bar, which goes away below.
    actions_.clear();
    toolBar_.clear();
    auto* bar = new QMenuBar(&window);
    std::map<MenuPlace, QMenu*> menus;
    for (const MenuTitle& title : menuTitles) {
        // Submenus are left until a command needs one, so a mode without such commands shows no
        // empty submenu.
        if (isSubmenuOfView(title.place))
            continue;
        menus[title.place] = bar->addMenu(labelOf(title.label));
        // The enabling rules apply as a menu opens, as they do after every command.
        QObject::connect(menus[title.place], &QMenu::aboutToShow, bar, [this] { update(); });
    }
    std::map<ChoiceGroup, QActionGroup*> groups;
    for (const WindowCommand& row : table_) {
        // Commands found only in context menus get no action here; contextMenu() makes its own
        // each time.
        if (!row.modes.contains(mode) || !(row.places & (inMenu | inToolBar)))
            continue;
        QAction* action = makeAction(row, bar, commandNumber(row.id));
        // The string may hold several shortcuts, separated by "; ". They are set here and not in
        // makeAction(), since a second action with the same shortcut in a context menu would make
        // the key ambiguous.
        if (row.shortcut)
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.shortcut)));
        if (row.icon)
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(row.icon)));
        // Toggles switch independently, so they stay out of the groups in which marking one item
        // clears the others.
        if (row.choice != ChoiceGroup::none && row.choice != ChoiceGroup::toggle) {
            QActionGroup*& group = groups[row.choice];
            if (!group) {
                group = new QActionGroup(bar);
                // A choice may be shown with none of its items marked (no sort chosen yet).
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        if (row.places & inMenu && row.menu != MenuPlace::none) {
            QMenu*& menu = menus[row.menu];
            if (!menu) {
                // Sort and Documents are made where their first item comes.
                const auto title = std::find_if(std::begin(menuTitles), std::end(menuTitles),
                                                 [&](const MenuTitle& t) { return t.place == row.menu; });
                // View already exists, as the first loop made it. Opening View also refreshes the
                // items of its submenus, because update() goes through all the actions built.
                menu = menus[MenuPlace::view]->addMenu(labelOf(title->label));
            }
            if (row.separatorBefore)
                menu->addSeparator();
            menu->addAction(action);
        } else {
            // Reached by the tool bar or its shortcut only: the window holds it.
            window.addAction(action);
        }
        // The same action serves menu and tool bar, so both show one state.
        if (row.places & inToolBar)
            toolBar_.addAction(action);
        actions_[commandNumber(row.id)] = action;
    }
    for (const auto& [place, filler] : fillers_) {
        const auto found = menus.find(place);
        if (found == menus.end() || !found->second)
            continue;
        QMenu* menu = found->second;
        menu->setToolTipsVisible(true);
        // The items after the commands are made again each time the menu opens.
        const int fixed = int(menu->actions().size());
        // If a menu has 3 fixed items and shows 5, items 3 and 4 are removed before the filler
        // adds new ones. The loop runs over a copy of the list, so removal does not shift the
        // positions. Deletion is deferred because an item may still be handling its own trigger.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fixed, fill = filler] {
            const QList<QAction*> items = menu->actions();
            for (int at = fixed; at < items.size(); ++at) {
                menu->removeAction(items[at]);
                items[at]->deleteLater();
            }
            fill(*menu);
        });
    }
    menus_ = menus;
    window.setMenuBar(bar);
    toolBar_.setVisible(!toolBar_.actions().isEmpty());
    update();
}

QMenu* CommandActions::menu(MenuPlace place) const
{
    const auto found = menus_.find(place);
    return found == menus_.end() ? nullptr : found->second;
}

// The menu deletes itself when it closes, so the caller must not keep or delete it. Its items are
// not entered in actions_; their states are worked out once, as they are made.
QMenu* CommandActions::contextMenu(Places place, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    bool first = true;
    for (const WindowCommand& row : table_) {
        if (!row.modes.contains(mode_) || !(row.places & place))
            continue;
        // Only rows actually shown clear the flag, so the menu never begins with a separator.
        if (row.separatorBefore && !first)
            menu->addSeparator();
        menu->addAction(makeAction(row, menu, commandNumber(row.contextId)));
        first = false;
    }
    return menu;
}

void CommandActions::applyRules(QAction& action, const WindowCommand& row) const
{
    // Without a handler the command is always disabled; with a handler but no rule it is always
    // enabled.
    action.setEnabled(row.handler && (!row.enabled || (rules_.*row.enabled)()));
    // Setting the mark in code does not emit triggered, so a refresh cannot run the command.
    if (row.checked)
        action.setChecked((rules_.*row.checked)());
}

void CommandActions::update() const
{
    for (const auto& [id, action] : actions_)
        if (const WindowCommand* row = rowOf(id))
            applyRules(*action, *row);
}

// True means that the number has a handler, even when the library change could not begin. The
// enabled rule is not asked here; it acts on the actions.
bool CommandActions::run(unsigned long id)
{
    const WindowCommand* row = rowOf(id);
    if (!row || !row->handler)
        return false;
    if (row->changesLibrary) {
        // Another writer waited for gives up the command; the window stays as it was.
        if (target_.beginLibraryChange()) {
            (target_.*row->handler)();
            // Paired with a successful begin only; after a refused one there is nothing to end.
            target_.endLibraryChange();
        }
    } else {
        (target_.*row->handler)();
    }
    update();
    return true;
}

} // namespace libraxis
