/*
 * Builds the window that asks what to find and the window that lists the books. The find window
 * copies its preset into widgets, and fields() reads them back whenever it is called. The list
 * window fills its table once from the request and afterwards uses the request only to open a row.
 * It keeps a reference to that request, which must therefore outlive the window. Since sorting
 * moves rows about, each row carries its number in the request, and that number is what gets
 * passed on.
 */
#include "ui/BookListDialogs.h"

#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace libraxis {

namespace {

// The box is made without a parent; it gets its owner when the constructor adds it to the window's
// layout.
QCheckBox* checkBox(const char* name, TextId label, bool checked)
{
    auto* box = new QCheckBox(toQString(libraxis::text(label)));
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// The row number of the request, kept on the first cell of each shown row.
constexpr int requestRowRole = Qt::UserRole + 1;

} // namespace

// The widgets are created parentless in the initializer list and become children of the window
// once their layouts are attached to it.
FindBookDlg::FindBookDlg(QWidget* owner, const FindBookFields& preset)
    : QDialog(owner), preset_(preset), text_(new QLineEdit), title_(checkBox("title", TextId::FindBookInTitle, preset.title)),
      description_(checkBox("description", TextId::FindBookInDescription, preset.description)),
      revision_(checkBox("revision", TextId::FindBookInRevision, preset.revision)),
      pubNumber_(checkBox("pubNumber", TextId::FindBookInPublicationNumber, preset.pubNumber)),
      caseSensitive_(checkBox("caseSensitive", TextId::FindBookMatchCase, preset.caseSensitive))
{
    setObjectName("findBook");
    setWindowTitle(toQString(libraxis::text(TextId::FindBookWindowTitle)));
    text_->setObjectName("findText");
    text_->setText(toQString(preset.text));
    // With the old text selected, typing replaces it and a cursor key keeps it for editing.
    text_->selectAll();
    auto* form = new QFormLayout;
    form->addRow(toQString(libraxis::text(TextId::FindBookFindLabel)), text_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The order of this list is the order of the boxes in the window.
    for (QCheckBox* box : {title_, description_, revision_, pubNumber_, caseSensitive_})
        layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// Does not tell whether OK or Cancel closed the window; the caller has to look at the dialog's
// result before using the fields.
FindBookFields FindBookDlg::fields() const
{
    FindBookFields fields = preset_; // the option the window does not show stays as it was
    fields.text = fromQString(text_->text());
    fields.title = title_->isChecked();
    fields.description = description_->isChecked();
    fields.revision = revision_->isChecked();
    fields.pubNumber = pubNumber_->isChecked();
    fields.caseSensitive = caseSensitive_->isChecked();
    return fields;
}

ViewAllBooksDlg::ViewAllBooksDlg(QWidget* owner, const BookListRequest& request)
    : QDialog(owner), request_(request), table_(new QTableWidget(this))
{
    setObjectName("bookList");
    setWindowTitle(toQString(request.title));
    auto* layout = new QVBoxLayout(this);
    table_->setObjectName("books");
    // The columns must exist before the labels are set, as the labels go to existing columns only.
    // This count also limits how many cells of a row are shown.
    table_->setColumnCount(int(request.headings.size()));
    QStringList headings;
    for (const std::string& heading : request.headings)
        headings << toQString(heading);
    table_->setHorizontalHeaderLabels(headings);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    // Rows as compact as the main window's lists: long lists show many at once.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setShowGrid(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setRowCount(int(request.rows.size()));
    // Filled while sorting is still off: with sorting on, a row could move as soon as its first
    // cell is set, and the remaining cells would land in another row.
    for (int row = 0; row < int(request.rows.size()); ++row) {
        const std::vector<std::string>& cells = request.rows[std::size_t(row)];
        // Rows may be shorter or longer than the headings. With four headings, a row of six cells
        // loses its last two, and a row of three leaves the fourth column empty.
        for (int column = 0; column < int(cells.size()) && column < table_->columnCount(); ++column) {
            auto* cell = new QTableWidgetItem(toQString(cells[std::size_t(column)]));
            // The number moves with the cell when the table is sorted: if request row 5 ends up at
            // the top, the first cell of shown row 0 still holds 5.
            if (column == 0)
                cell->setData(requestRowRole, row);
            table_->setItem(row, column, cell);
        }
    }
    // The rows come in the window's sort order; a heading click sorts anew.
    table_->setSortingEnabled(true);
    // The order the rows came in has no heading: the indicator shows once one is clicked.
    table_->horizontalHeader()->setSortIndicatorShown(false);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { table_->horizontalHeader()->setSortIndicatorShown(true); });
    // Comes after the filling, so that the widths fit the cells and not just the headings.
    table_->resizeColumnsToContents();
    // A current row from the start lets Enter work at once; an empty table has none to set.
    if (table_->rowCount() > 0)
        table_->setCurrentCell(0, 0);
    layout->addWidget(table_);
    // The text carries the place for the number as "%d"; the label is set once, since the number
    // of rows does not change.
    auto* count = new QLabel(toQString(libraxis::text(TextId::FindBookEntries)).replace(QLatin1String("%d"),
                                                                   QString::number(request.rows.size())));
    count->setObjectName("count");
    layout->addWidget(count);
    if (!request.note.empty()) {
        auto* note = new QLabel(toQString(request.note));
        note->setObjectName("note");
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    // The index gives the position as shown, which openShownRow translates into the request's row.
    connect(table_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openShownRow(index.row()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("close");
    // Enter opens the current row; it must not press Close as well.
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    // Close has the reject role in a button box, so pressing it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(760, 460);
}

// Takes a position on screen and hands on the request's own row number. The window is not closed,
// so several rows can be opened one after another.
void ViewAllBooksDlg::openShownRow(int shownRow)
{
    const QTableWidgetItem* first = table_->item(shownRow, 0);
    // There is no first cell when the position is outside the table or the request's row had no
    // cells; both are ignored, as is a request without an open function.
    if (!first || !request_.open)
        return;
    request_.open(std::size_t(first->data(requestRowRole).toInt()));
}

} // namespace libraxis
