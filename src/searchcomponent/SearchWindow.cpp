/*
 * Builds the search dialog and turns what the user types into a two-level tree of books and the
 * places found in them. A change in the field restarts a short timer, which leads to searchNow();
 * that asks the host and passes the answer to showAnswer(). The places are kept in places_ and
 * each one's position is stored in its row, so that openRow() can hand the right place back to the
 * host. lastSearch_ suppresses repeated searches and databaseFailed_ holds searching back after an
 * error; tryAgain() resets both.
 */
#include "searchcomponent/SearchWindow.h"

#include "common/TextId.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>
#include <utility>

namespace libraxis {

namespace {

// The program's texts are Latin-1 or UTF-8; what is valid UTF-8 is read so.
QString fromProgram(const std::string& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QString utf8 = QString::fromUtf8(bytes);
    // A lone byte E9, the Latin-1 "é", is not valid UTF-8: decoding it yields the replacement
    // character, so the same bytes are then read as Latin-1.
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}

// The header labels and the cells of both kinds of row must follow this order. Counting starts at
// 0, so columnCount is 4.
enum ResultColumn { bookshelfColumn, bookColumn, pageColumn, foundColumn, columnCount };

QStandardItem* item(const QString& text)
{
    auto* made = new QStandardItem(text);
    made->setEditable(false);
    return made;
}

// Keeps the number as a number, so that sorting puts page 9 before page 10; as text, "10" would
// come first.
QStandardItem* numberItem(long long number)
{
    auto* made = new QStandardItem;
    made->setData(QVariant::fromValue<qlonglong>(number), Qt::DisplayRole);
    made->setEditable(false);
    return made;
}

} // namespace

// The field, scope box, tree, label and button start without a parent; placing them in the
// window's layouts makes them its children, and Qt deletes them with it. The scope box is
// connected after it is filled, since adding its first item changes the current index and would
// start a search from the constructor.
SearchWindow::SearchWindow(QWidget* parent, SearchHost& host, std::string contextText)
    : QDialog(parent), host_(host), context_(std::move(contextText)), pattern_(new QLineEdit), scope_(new QComboBox),
      results_(new QTreeView), status_(new QLabel), tryAgain_(new QPushButton), model_(new QStandardItemModel(this)), typing_(new QTimer(this))
{
    setObjectName("searchWindow");
    setWindowTitle(text(TextId::SearchWindowTitle));
    pattern_->setObjectName("pattern");
    pattern_->setClearButtonEnabled(true);
    pattern_->setPlaceholderText(text(TextId::SearchHint));
    scope_->setObjectName("scope");
    // The whole library first: where a user looks for a word by default.
    const std::pair<SearchScope, TextId> scopes[] = {
        {SearchScope::library, TextId::SearchScopeLibrary}, {SearchScope::bookshelf, TextId::SearchScopeBookshelf}, {SearchScope::category, TextId::SearchScopeCategory}};
    // The scope itself is stored with each item, so a position in the box carries no meaning and
    // scopes the host does not offer can be left out.
    for (const auto& [scope, label] : scopes)
        if (host_.offersScope(context_, scope))
            scope_->addItem(text(label), static_cast<int>(scope));

    model_->setHorizontalHeaderLabels({text(TextId::FindBookColumnBookshelf), text(TextId::SearchColumnBook), text(TextId::SearchColumnPage), text(TextId::SearchColumnFound)});
    results_->setObjectName("results");
    results_->setModel(model_);
    results_->setUniformRowHeights(true);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSortingEnabled(true);
    // With no sort column, the rows stay in the order of the answer until the user clicks a
    // header.
    results_->sortByColumn(-1, Qt::AscendingOrder);
    results_->header()->setStretchLastSection(true);
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tryAgain_->setObjectName("tryAgain");
    tryAgain_->setText(text(TextId::SearchTryAgain));
    tryAgain_->setAutoDefault(false);
    tryAgain_->hide();
    connect(tryAgain_, &QPushButton::clicked, this, [this] { tryAgain(); });

    auto* form = new QFormLayout;
    form->addRow(text(TextId::SearchPatternLabel), pattern_);
    form->addRow(text(TextId::SearchScopeLabel), scope_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter belongs to the field and the results: no button takes it.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(results_, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(tryAgain_, 0, Qt::AlignTop);
    layout->addLayout(statusRow);
    layout->addWidget(buttons);
    resize(760, 480);

    // Each change restarts the 150 ms, so four letters typed 100 ms apart cause one search, 150 ms
    // after the last.
    typing_->setSingleShot(true);
    typing_->setInterval(150);
    connect(typing_, &QTimer::timeout, this, [this] { searchNow(); });
    connect(pattern_, &QLineEdit::textChanged, this, [this] { typing_->start(); });
    // A new scope searches without the pause and, through tryAgain(), also lifts the block left by
    // a database error.
    connect(scope_, &QComboBox::currentIndexChanged, this, [this] { tryAgain(); });
    connect(results_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { openRow(index); });
    showStatus(text(TextId::SearchHint), false);
}

QString SearchWindow::text(TextId id) const { return fromProgram(host_.text(id)); }

void SearchWindow::showStatus(const QString& message, bool isError)
{
    status_->setText(message);
    status_->setStyleSheet(isError ? QStringLiteral("color: #b00020;") : QString());
}

void SearchWindow::tryAgain()
{
    // Both marks must be reset before searchNow(), which returns early on either: on the error
    // flag, or on a key equal to the last one.
    databaseFailed_ = false;
    tryAgain_->hide();
    lastSearch_.clear();
    searchNow();
}

void SearchWindow::searchNow()
{
    typing_->stop();
    if (databaseFailed_)
        return;
    const QString typed = pattern_->text().trimmed();
    const std::string pattern = typed.toStdString();
    const int scope = scope_->currentData().isValid() ? scope_->currentData().toInt() : int(SearchScope::library);
    // Scope and trimmed text together identify a search, so an added trailing space does not ask
    // the host again.
    const std::string key = std::to_string(scope) + '\t' + pattern;
    if (key == lastSearch_)
        return;
    lastSearch_ = key;
    if (pattern.empty()) {
        places_.clear();
        model_->removeRows(0, model_->rowCount());
        showStatus(text(TextId::SearchHint), false);
        return;
    }
    // A word typed without wildcards is looked for as the beginning of a string.
    const bool hasWildcard = typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'));
    // "axis" is sent as "axis*", while "ax?s" goes out as typed.
    showAnswer(host_.find(context_, static_cast<SearchScope>(scope), hasWildcard ? pattern : pattern + "*", placesShown));
}

void SearchWindow::showAnswer(const SearchAnswer& answer)
{
    // The rows refer to places by their position in this vector, so the vector and the rows must
    // be replaced together.
    places_ = answer.places;
    model_->removeRows(0, model_->rowCount());
    if (!answer.error.empty()) {
        QString message = text(TextId::SearchDatabaseNotOpenedDetails);
        message.replace(message.indexOf(QLatin1String("%s")), 2, fromProgram(answer.error));
        message.replace(message.indexOf(QLatin1String("%s")), 2, fromProgram(answer.whatToCheck));
        showStatus(message, true);
        databaseFailed_ = true;
        tryAgain_->show();
        return;
    }
    // Switching sorting off and, after the rows are in, on again applies the column last chosen in
    // the header to the new rows.
    results_->setSortingEnabled(false);
    std::map<std::pair<long long, long long>, QStandardItem*> books;
    for (std::size_t number = 0; number < places_.size(); ++number) {
        const SearchPlace& place = places_[number];
        // The slot is null for a book not met before. Places with the IDs (1,7), (1,9) and (1,7)
        // make two book rows, the first holding two places; the IDs decide, so two books of the
        // same title stay apart.
        QStandardItem*& book = books[{place.bookshelf, place.book}];
        if (!book) {
            QList<QStandardItem*> row{item(fromProgram(place.bookshelfName)), item(fromProgram(place.bookTitle)),
                                      item(QString()), item(QString())};
            for (QStandardItem* cell : row)
                cell->setData(-1, placeRole);
            model_->appendRow(row);
            book = row.front();
        }
        QList<QStandardItem*> row{item(QString()), item(QString()), numberItem(place.page),
                                  item(fromProgram(place.string))};
        // The position moves with the row when the tree is sorted, so it still leads to the right
        // place.
        for (QStandardItem* cell : row)
            cell->setData(QVariant::fromValue<qlonglong>(qlonglong(number)), placeRole);
        book->appendRow(row);
        // A book shows how many places it has.
        model_->itemFromIndex(book->index().siblingAtColumn(foundColumn))->setText(QString::number(book->rowCount()));
    }
    results_->setSortingEnabled(true);
    results_->expandAll();
    // The last column is left out because it stretches to fill the width.
    for (int column = 0; column < columnCount - 1; ++column)
        results_->resizeColumnToContents(column);
    // A current row lets Enter in the field open a result at once.
    if (model_->rowCount() > 0)
        results_->setCurrentIndex(model_->index(0, 0));
    if (places_.empty()) {
        showStatus(text(TextId::SearchNoPlacesFound), false);
        return;
    }
    QString summary = text(TextId::SearchSummary);
    // Each replacement uses up the first "%d" left, so the text must name the places first and the
    // books second.
    summary.replace(summary.indexOf(QLatin1String("%d")), 2, QString::number(places_.size()));
    summary.replace(summary.indexOf(QLatin1String("%d")), 2, QString::number(books.size()));
    if (answer.truncated) {
        QString more = text(TextId::SearchMorePlaces);
        more.replace(more.indexOf(QLatin1String("%d")), 2, QString::number(places_.size()));
        summary += QLatin1Char(' ') + more;
    }
    showStatus(summary, false);
}

void SearchWindow::openRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Child rows hang under the first column, so the row is looked up there whichever of its cells
    // was activated.
    const QModelIndex first = index.siblingAtColumn(0);
    long long number = first.data(placeRole).toLongLong();
    // A book row opens at its first place as the rows are sorted now.
    if (number < 0 && model_->hasChildren(first))
        number = model_->index(0, 0, first).data(placeRole).toLongLong();
    if (number < 0 || static_cast<std::size_t>(number) >= places_.size())
        return;
    if (!host_.open(places_[static_cast<std::size_t>(number)]))
        showStatus(text(TextId::SearchPlaceBookGone), true);
}

void SearchWindow::keyPressEvent(QKeyEvent* event)
{
    // Down from the field goes to the results; Enter in the field opens the current result.
    if (pattern_->hasFocus() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Return ||
                                 event->key() == Qt::Key_Enter)) {
        // The typing timer may still be waiting; searching now makes Enter act on the text in the
        // field and not on the results of an earlier one.
        searchNow();
        if (event->key() == Qt::Key_Down) {
            results_->setFocus();
            if (!results_->currentIndex().isValid() && model_->rowCount() > 0)
                results_->setCurrentIndex(model_->index(0, 0));
        } else {
            openRow(results_->currentIndex());
        }
        return;
    }
    // Enter in the results opens through their `activated`; the window has no
    // default button for it to press as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep their usual effect in a dialog, such as Escape closing it.
    QDialog::keyPressEvent(event);
}

} // namespace libraxis
