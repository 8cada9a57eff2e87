// The main window's commands for finding documents: Find Book, Book Index,
// Maintain List, and the search command that hands over to the search component.
#include "ui/MainFrame.h"

#include "app/LibrarySearchHost.h"
#include "common/FileUtil.h"
#include "common/ResourceTexts.h"
#include "platform/ProgramLocation.h"
#include "search/SearchHandOver.h"
#include "ui/Dialogs.h"
#include "viewing/ItemOpener.h"

#include <QVariant>

#include <algorithm>

namespace libraxis {

namespace {

// The columns of the book list: the bookshelf, then the detail columns a user sees.
struct ListColumn {
    Column field;
    TextId headingId;
};

// The comparisons rest on the numeric order of Mode, so each threshold adds a column to those
// before it. A mode above lite but not above distributor gets five columns here, and six cells per
// row once the bookshelf is put in front.
std::vector<ListColumn> listColumnsFor(Mode mode)
{
    std::vector<ListColumn> columns{{Column::Title, TextId::ColumnTitle}, {Column::Description, TextId::ColumnDescription},
                                    {Column::PubNumber, TextId::ColumnPubNumber}, {Column::Revision, TextId::ColumnRevision}};
    if (int(mode) > int(Mode::lite))
        columns.push_back({Column::FileType, TextId::ColumnFileType});
    if (int(mode) > int(Mode::distributor))
        columns.push_back({Column::FileName, TextId::ColumnFileName});
    return columns;
}

} // namespace

// Collects the matching entries, sorts them, turns them into text rows and hands the rows to the
// user interface. Row n of the request is entry n of the collected list, so the list must not be
// reordered once the rows are built.
void MainFrame::showBookList(TextId titleId, const BookSelection& select, bool opens)
{
    Application& app = *app_;
    setCursor(Qt::WaitCursor);
    CollectedBooks collected = collectBooks(app.library(), select, app.ui());
    unsetCursor();
    // A list that ran to its end takes the window's sort order; a cancelled one shows as collected.
    if (!collected.cancelled && view_->isSortChosen() && view_->sort() != compareNone) {
        const EntryComparator order(view_->sort(), nullptr, app.library(), &app.paths().macroPaths());
        // The stable sort leaves entries that compare equal in the order they were collected.
        std::stable_sort(collected.entries.begin(), collected.entries.end(), order);
    }
    BookListRequest request;
    request.title = libraxis::text(titleId);
    const std::vector<ListColumn> columns = listColumnsFor(app.access().mode());
    request.headings.push_back(libraxis::text(TextId::FindBookColumnBookshelf));
    for (const ListColumn& column : columns)
        request.headings.push_back(libraxis::text(column.headingId));
    for (const DBRecord* entry : collected.entries) {
        // The bookshelf cell comes first to match the headings; an entry without a bookshelf gets
        // an empty cell, which keeps the later cells under their own headings.
        std::vector<std::string> row{entry->bookshelf ? entry->bookshelf->displayName() : std::string()};
        for (const ListColumn& column : columns)
            row.push_back(columnText(column.field, *entry, app.library(), &app.paths().macroPaths()));
        request.rows.push_back(std::move(row));
    }
    if (collected.cancelled)
        request.note = libraxis::text(TextId::FindBookCancelled);
    // The closure refers to this call's local list and to the caller's predicate, so it must not
    // run after this method has returned.
    if (opens)
        request.open = [this, &collected, &select](std::size_t row) {
            DBRecord* entry = collected.entries.at(row);
            // The entry may have changed since it was collected; one that no longer matches is
            // passed over without a message.
            if (!select(*entry))
                return;
            ViewingContext context = app_->viewingContext();
            ItemOpener opener(context);
            OpenFunc(entry, opener);
        };
    app.ui().showBookList(request);
}

void MainFrame::viewIndex()
{
    // The filter is captured by value, so collecting and opening test against the same one.
    const LevelFilter filter = view_->levelFilter();
    showBookList(TextId::BookIndexTitle, [filter](const DBRecord& entry) { return ShowActiveBooksFunc(entry, filter); }, true);
}

void MainFrame::viewMaintainList()
{
    showBookList(TextId::MaintainListTitle, [](const DBRecord& entry) { return ShowMaintainFunc(entry); }, false);
}

void MainFrame::findBook()
{
    const std::optional<FindBookFields> fields = app_->ui().askFindBook(findOptions_);
    // Without an answer the remembered options stay as they were.
    if (!fields)
        return;
    findOptions_ = *fields;
    const FindBookFields options = findOptions_;
    const LevelFilter filter = view_->levelFilter();
    showBookList(TextId::BooksFoundTitle, [options, filter](const DBRecord& entry) { return MatchStringFunc(entry, options, filter); },
                 true);
}

void MainFrame::searchCmd()
{
    // The host is built once and reused by later searches of this window.
    if (!searchHost_)
        searchHost_ = std::make_unique<LibrarySearchHost>(*app_);
    // The component finds the program's side of the search through this window.
    setProperty(searchHostProperty, QVariant::fromValue<void*>(static_cast<SearchHost*>(searchHost_.get())));
    const std::string component = searchComponentPath(platform::programDirectory());
    const bool ran = runSearchComponent(component, this, searchContextText(app_->searchContext(view_->filter())));
    // Disconnects whether or not the component ran, and before any error message is shown.
    searchHost_->disconnect();
    if (!ran) {
        std::string text = libraxis::text(TextId::SearchWindowNotStarted);
        // Only the first placeholder is replaced, its two characters giving way to the component's
        // path; a text without one is shown unchanged.
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, component);
        messageBox(app_->ui(), text, MessageStyle::error());
    }
}

} // namespace libraxis
