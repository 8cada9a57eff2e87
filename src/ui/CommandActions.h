#pragma once
// The actions of the window's commands for one mode, made from the command
// table: the menu bar, the context menus of the tree and of the contents
// view, the command tool bar and the shortcuts. Every trigger goes through
// `run`, which finds the command's row and calls its handler.

#include "app/WindowCommandState.h"
#include "ui/WindowCommand.h"

#include <functional>
#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;

namespace libraxis {

class CommandActions {
public:
    CommandActions(MainFrame& target, const WindowCommandState& rules, std::vector<WindowCommand> table, QToolBar& toolBar);

    // Makes the menu bar of `mode` for `window`, the tool bar's buttons and
    // the shortcuts; the actions of the previous mode go.
    void build(QMainWindow& window, Mode mode);
    Mode mode() const { return mode_; }

    // The action of a command in the current mode's menus; null when they lack it.
    QAction* action(unsigned long id) const;
    // The context menu of the tree (`inTreeMenu`) or of the contents view
    // (`inContentsMenu`), made from the rows of the current mode; it deletes
    // itself when closed.
    QMenu* contextMenu(Places place, QWidget* parent);

    // A menu of the menu bar of the current mode; null when the mode has none.
    QMenu* menu(MenuPlace place) const;
    // Items a menu lists after its commands (the favorites themselves): made
    // by `fill` each time the menu opens. Set before build.
    void setMenuFiller(MenuPlace place, std::function<void(QMenu&)> fill) { fillers_[place] = std::move(fill); }

    // Applies the enabling and check rules to every action.
    void update() const;
    // Runs the command of `id` (its own id or an alias); false when no row has it.
    bool run(unsigned long id);

private:
    const WindowCommand* rowOf(unsigned long id) const;
    QAction* makeAction(const WindowCommand& row, QObject* owner, unsigned long dataId);
    void applyRules(QAction& action, const WindowCommand& row) const;

    MainFrame& target_;
    const WindowCommandState& rules_;
    std::vector<WindowCommand> table_;
    std::map<unsigned long, const WindowCommand*> byId_; // own ids and aliases
    QToolBar& toolBar_;
    Mode mode_ = Mode::user;
    std::map<unsigned long, QAction*> actions_;
    std::map<MenuPlace, QMenu*> menus_;
    std::map<MenuPlace, std::function<void(QMenu&)>> fillers_;
};

} // namespace libraxis
