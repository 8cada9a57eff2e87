// The enabling and check rules of the window's commands, without widgets:
// each case sets up a library, a selection and the window's choices, and
// names the rules that must hold and those that must not.

#include "app/WindowCommandState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace libraxis {
namespace {

using Rule = bool (WindowCommandState::*)() const;

// Keeps a rule together with its name, because a member function pointer cannot be printed
// usefully when an expectation fails.
struct NamedRule {
    const char* name;
    Rule rule;
};

// The text after RULE serves as both the printed name and the member. Template rules such as
// isView<iconView> work because they hold no comma, which would split the macro's argument.
#define RULE(name) NamedRule{#name, &WindowCommandState::name}

// A library of `active` active bookshelves and `deleted` deleted ones (with
// a system name, as a deleted bookshelf that can be recovered has), the first
// active one shown.
struct Library {
    BookshelfManager manager;
    RegistrySettings registry;
    InstallationPaths paths;
    VidFile vid;
    EditHistory history;
    BookRecord book;
    BookRecord deletedBook;
    ProgramRecord program;
    GroupRecord group;
    ExtractGroupRecord extract;

    // The first shelves are the active ones: Library(1, 1) gives SHELF0 active and shown, and
    // SHELF1 deleted.
    Library(int active, int deleted)
    {
        for (int i = 0; i < active + deleted; ++i) {
            auto* shelf = new BookshelfRecord;
            shelf->systemName = "SHELF" + std::to_string(i);
            shelf->active = i < active ? 1 : 0;
            // The manager takes ownership here; the raw pointer stays in use for activeBookshelf,
            // which owns nothing.
            manager.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
            if (i == 0 && active > 0)
                manager.activeBookshelf = shelf;
        }
        deletedBook.status = DBRecord::deleted;
        // Cleared so that the maintain check is off for this book; deletedBook keeps the default,
        // for which the table expects the check to be on.
        book.maintain = 0;
    }
};

enum class Selected { nothing, book, deletedBook, program, group, extract };

// The result points into the library, so the library must outlive each use of it; null stands for
// an empty selection.
const DBRecord* selected(const Library& library, Selected which)
{
    switch (which) {
    case Selected::nothing:
        return nullptr;
    case Selected::book:
        return &library.book;
    case Selected::deletedBook:
        return &library.deletedBook;
    case Selected::program:
        return &library.program;
    case Selected::group:
        return &library.group;
    case Selected::extract:
        return &library.extract;
    }
    return nullptr;
}

TEST(WindowCommandState, EnablingFollowsTheSelectionAndTheBookshelves)
{
    // The bookshelf cases differ in what they count. With one active and one deleted bookshelf
    // hasSeveralBookshelves holds, since deleted ones count too, but canChangeBookshelf and
    // canDeleteBookshelf need a second active one.
    const struct {
        const char* name;
        int active;
        int deleted;
        Selected selection;
        // A rule named in neither list is not checked. The book case leaves out canExportComments,
        // for example, whose hasComment source this test does not set.
        std::vector<NamedRule> hold;
        std::vector<NamedRule> fail;
    } cases[] = {
        {"no bookshelf, nothing selected", 0, 0, Selected::nothing, {},
         {RULE(hasTreeSelection), RULE(canOpenSelection), RULE(canToggleMaintain), RULE(canAddFavorite),
          RULE(canEditComment), RULE(canViewNotes), RULE(canChangeBookshelf), RULE(hasSeveralBookshelves),
          RULE(canDeleteBookshelf), RULE(hasDeletedBookshelf), RULE(hasShownBookshelf), RULE(canEditShelf),
          RULE(canChangeSelection), RULE(canDeleteSelection), RULE(canUndoEdit), RULE(canExportComments)}},
        {"one bookshelf, a book", 1, 0, Selected::book,
         {RULE(hasTreeSelection), RULE(canOpenSelection), RULE(canToggleMaintain), RULE(canAddFavorite),
          RULE(canEditComment), RULE(canViewNotes), RULE(hasShownBookshelf), RULE(canEditShelf),
          RULE(canChangeSelection), RULE(canDeleteSelection)},
         {RULE(isMaintainChecked), RULE(canChangeBookshelf), RULE(hasSeveralBookshelves), RULE(canDeleteBookshelf),
          RULE(hasDeletedBookshelf), RULE(canUndoEdit)}},
        {"a deleted book is not opened", 1, 0, Selected::deletedBook, {RULE(hasTreeSelection), RULE(isMaintainChecked)},
         {RULE(canOpenSelection)}},
        {"a program has comments and notes, is no favorite", 1, 0, Selected::program,
         {RULE(canOpenSelection), RULE(canEditComment), RULE(canViewNotes), RULE(canChangeSelection)},
         {RULE(canAddFavorite)}},
        {"a group has notes only and is not opened", 1, 0, Selected::group,
         {RULE(canViewNotes), RULE(canChangeSelection), RULE(canDeleteSelection)},
         {RULE(canOpenSelection), RULE(canEditComment), RULE(canAddFavorite)}},
        {"an extract group has neither comment nor notes", 1, 0, Selected::extract, {RULE(canDeleteSelection)},
         {RULE(canEditComment), RULE(canViewNotes), RULE(canChangeSelection), RULE(canAddFavorite)}},
        {"two active bookshelves", 2, 0, Selected::nothing,
         {RULE(canChangeBookshelf), RULE(hasSeveralBookshelves), RULE(canDeleteBookshelf)},
         {RULE(hasDeletedBookshelf)}},
        {"one active and one deleted bookshelf", 1, 1, Selected::nothing,
         {RULE(hasSeveralBookshelves), RULE(hasDeletedBookshelf)}, {RULE(canChangeBookshelf), RULE(canDeleteBookshelf)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library library(c.active, c.deleted);
        WindowCommandState state(library.manager, library.registry, library.paths, library.vid, library.history);
        const DBRecord* selection = selected(library, c.selection);
        // The state asks this function for the window's choices when a rule is called, so it must
        // be set first. Fields not named here keep their defaults.
        state.window = [selection] { return WindowChoices{.treeSelection = selection}; };
        for (const NamedRule& rule : c.hold)
            EXPECT_TRUE((state.*rule.rule)()) << rule.name;
        for (const NamedRule& rule : c.fail)
            EXPECT_FALSE((state.*rule.rule)()) << rule.name;
    }
}

TEST(WindowCommandState, ChecksFollowTheWindowsChoicesAndTheSettings)
{
    Library library(1, 0);
    WindowCommandState state(library.manager, library.registry, library.paths, library.vid, library.history);
    const struct {
        const char* name;
        // The sort counts only when sortChosen is set: compareTitles stands in both cases, but
        // isSort<compareTitles> holds only in the second.
        WindowChoices window;
        // 0 means that the welcome is still shown, 1 that it is hidden.
        int liteWelcomeDone;
        std::string updateLog;
        std::vector<NamedRule> hold;
        std::vector<NamedRule> fail;
    } cases[] = {
        {"the first view, no sort chosen", {.view = iconView, .filter = customerDocuments, .sort = compareTitles, .sortChosen = false}, 0, "",
         {RULE(isView<iconView>), RULE(isFilter<customerDocuments>), RULE(isToolBarShown), RULE(isWelcomeShown)},
         {RULE(isView<detailsView>), RULE(isSort<compareTitles>), RULE(isWelcomeHidden), RULE(hasUpdateLog)}},
        {"a chosen sort, the tool bar hidden",
         {.view = nameView, .filter = allDocuments, .sort = compareTitles, .sortChosen = true, .toolBarShown = false}, 1, "/data/ABC.log",
         {RULE(isView<nameView>), RULE(isFilter<allDocuments>), RULE(isSort<compareTitles>), RULE(isWelcomeHidden), RULE(hasUpdateLog)},
         {RULE(isSort<compareNone>), RULE(isToolBarShown), RULE(isWelcomeShown), RULE(isFilter<customerDocuments>)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refers to the case of this pass only; the next pass replaces the function before any
        // rule is called.
        state.window = [&c] { return c.window; };
        // The registry settings are changed after the state was built; the rules see the new
        // values because the state refers to the library's settings and keeps no copy.
        library.registry.liteWelcomeDone = c.liteWelcomeDone;
        library.registry.updateLogPath = c.updateLog;
        for (const NamedRule& rule : c.hold)
            EXPECT_TRUE((state.*rule.rule)()) << rule.name;
        for (const NamedRule& rule : c.fail)
            EXPECT_FALSE((state.*rule.rule)()) << rule.name;
    }
}

TEST(WindowCommandState, ExportAndUndoAskTheirSources)
{
    Library library(1, 0);
    WindowCommandState state(library.manager, library.registry, library.paths, library.vid, library.history);
    const DBRecord* selection = &library.book;
    // Captures the variable and not its value, so that assigning selection below changes what the
    // state sees.
    state.window = [&selection] { return WindowChoices{.treeSelection = selection}; };
    // Stands in for the lookup of comments and knows one for the book alone, so the program is
    // refused.
    state.hasComment = [&library](const DBRecord* entry) { return entry == &library.book; };
    EXPECT_TRUE(state.canExportComments());
    selection = &library.program;
    EXPECT_FALSE(state.canExportComments());

    EXPECT_FALSE(state.canUndoEdit());
    BookshelfRecord& shown = *library.manager.getActiveBookshelf();
    // Ends an edit of the shown bookshelf, which gives the history something to undo.
    library.history.endEdit(shown, "before", true);
    EXPECT_TRUE(state.canUndoEdit());
    library.manager.activeBookshelf = nullptr; // another bookshelf is shown
    // The history still holds the edit, but it belongs to a bookshelf that is no longer shown, so
    // it is not offered.
    EXPECT_FALSE(state.canUndoEdit());
}

} // namespace
} // namespace libraxis
