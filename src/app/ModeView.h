#pragma once
// What applying an access mode does to the main window: the seam through
// which AccessControl::setMode reaches the window. The Qt main window
// implements it; runs without a window use NullModeView.
//
// setMode calls, in this order: setRedraw(false); after a successful login
// setMenuBar and applyAccessFilter, then createAllColumnsFor; always
// setRedraw(true) and refresh at the end. After a cancelled login only the
// redraw calls and refresh happen, so the menus and columns stay as they were.

#include "common/Constants.h"

namespace libraxis {

class ModeView {
public:
    virtual ~ModeView() = default;

    // Switches redrawing of the tree view and the details view off or on.
    virtual void setRedraw(bool on) = 0;
    // Loads the menu bar resource `menuBarId` (20000 to 20008) and makes it
    // the main window's menu bar.
    virtual void setMenuBar(unsigned long menuBarId) = 0;
    // Re-applies the access filter state to the menus just loaded.
    virtual void applyAccessFilter() = 0;
    // Rebuilds the details view's columns for `mode`: the title column, then
    // the columns headed by AccessControl::detailsColumnHeadings(mode);
    // columns a previous mode created and `mode` does not have are removed.
    virtual void createAllColumnsFor(Mode mode) = 0;
    // Repaints the tree view and the details view.
    virtual void refresh() = 0;
};

// The view of runs without a window: every call does nothing.
class NullModeView final : public ModeView {
public:
    void setRedraw(bool) override {}
    void setMenuBar(unsigned long) override {}
    void applyAccessFilter() override {}
    void createAllColumnsFor(Mode) override {}
    void refresh() override {}
};

} // namespace libraxis
