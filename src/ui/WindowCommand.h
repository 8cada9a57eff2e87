#pragma once
// One row of the window's command table: what a command is called, where it
// appears, in which modes, when it is enabled or checked, and what it does.
// The menus of every mode, the context menus, the command tool bar and the
// shortcuts are all made from these rows (ui/CommandActions).

#include "common/TextId.h"
#include "app/CommandId.h"
#include "common/Constants.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace libraxis {

// The menus of the menu bar, in their order; `none` for commands reached
// only from a context menu or the tool bar.
enum class MenuPlace { none, file, book, favorites, view, sort, documents, options, help };

// Where else a command appears besides its menu.
enum Places : unsigned {
    inMenu = 1,
    inTreeMenu = 2,     // the context menu of the tree
    inContentsMenu = 4, // the context menu of the contents view
    inToolBar = 8,      // the command tool bar
};

// Commands whose items are shown with a radio mark: one choice of each group.
enum class ChoiceGroup { none, toggle, view, sort, documents, welcome };

// The modes whose menus hold a command.
class ModeSet {
public:
    constexpr ModeSet(std::initializer_list<Mode> modes)
    {
        for (Mode mode : modes)
            bits_ |= bit(mode);
    }
    static constexpr ModeSet all()
    {
        return {Mode::unattended, Mode::package, Mode::user, Mode::admin, Mode::lite,
                Mode::distributor, Mode::internal, Mode::service, Mode::maint};
    }
    constexpr bool contains(Mode mode) const { return (bits_ & bit(mode)) != 0; }
    constexpr ModeSet without(Mode mode) const
    {
        ModeSet result = *this;
        result.bits_ &= ~bit(mode);
        return result;
    }

private:
    static constexpr unsigned bit(Mode mode) { return 1u << unsigned(mode); }
    unsigned bits_ = 0;
};

class MainFrame;
class WindowCommandState;

struct WindowCommand {
    // Rules are predicates of app/WindowCommandState, so that they are tested without widgets.
    using Rule = bool (WindowCommandState::*)() const;
    using Handler = void (MainFrame::*)();

    CommandId id;
    TextId label;       // numbered text of the item, with its & mnemonic
    MenuPlace menu;
    ModeSet modes;
    unsigned places = inMenu;
    const char* shortcut = nullptr; // portable key sequence text ("Ctrl+O"; several joined by "; ")
    const char* icon = nullptr;     // icon theme name, for the tool bar
    ChoiceGroup choice = ChoiceGroup::none;
    Rule enabled = nullptr;    // null: always enabled (while there is a handler)
    Rule checked = nullptr;    // for commands of a choice group
    Handler handler = nullptr; // null: the command's window is not built yet, the item stays disabled
    bool separatorBefore = false;
    // The command changes the installation (the library, its settings or its
    // identity file): it runs holding the installation's lock, after the
    // window has read again what another writer changed.
    bool changesLibrary = false;
    // Other ids that reach the same command (the pop-up menu's, the window system's).
    std::vector<CommandId> aliases = {};
    // The id the context menus give the item when it is not the command's own.
    CommandId contextId = id;
};

} // namespace libraxis
