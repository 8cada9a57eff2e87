/*
 * Builds the windows for favorites, for comments on a document and for the document colours. The
 * favorites windows share a base that shows its rows through a model and a sorting proxy; the
 * action button, a double click and the Enter key all run enter(), which hands the selected row to
 * DoEnter. In the derived windows DoButtonEvent either stores the row and accepts, or runs the
 * request's action and refreshes the list. Row numbers handed over this way count in the unsorted
 * order of the request's rows. The other two windows keep edits in their widgets, from which
 * fields() and colors() collect them.
 */
#include "ui/AnnotationDialogs.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdlib>

namespace libraxis {

namespace {

QString uiText(TextId id) { return toQString(libraxis::text(id)); }

// The label text without its mnemonic and colon, as other texts name the field.
QString plainLabel(TextId id)
{
    QString label = uiText(id);
    // Every ampersand goes, but at most one colon, and only at the end: "&Name:" gives "Name".
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label;
}

} // namespace

// ---- the favorites windows ---------------------------------------------------

void FavoritesModel::setRows(std::vector<FavoriteRow> rows)
{
    // The rows change only between these two calls, so the proxy and the view drop their old
    // indexes. The selection is lost with them, which is why refresh() notes it beforehand.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A valid parent is a cell of the table, and cells have no children.
int FavoritesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int FavoritesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// The proxy sorts by the user role, not by the shown text. As text "10" would come before "9"; as
// numbers 9 comes first. A page without leading digits counts as 0.
QVariant FavoritesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const FavoriteRow& row = rows_[std::size_t(index.row())];
    // The order here is the column order. It must agree with the headings in headerData(), with
    // the four columns of columnCount() and with column 3 being the page.
    const std::string* fields[] = {&row.name, &row.shelf, &row.book, &row.page};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return toQString(*fields[index.column()]);
    // Pages sort as numbers, the texts without regard to case.
    if (role == Qt::UserRole)
        return index.column() == 3 ? QVariant(qlonglong(std::strtoll(row.page.c_str(), nullptr, 10)))
                                   : QVariant(toQString(*fields[index.column()]).toLower());
    return {};
}

QVariant FavoritesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static constexpr TextId headings[] = {TextId::ColumnName, TextId::FavoritesColumnBookshelf, TextId::FavoritesColumnBook, TextId::FavoritesColumnPage};
    return section >= 0 && section < 4 ? uiText(headings[section]) : QVariant();
}

BaseFavoritesDlg::BaseFavoritesDlg(QWidget* owner, const FavoritesRequest& request, const QString& buttonText)
    : QDialog(owner), request_(request), model_(new FavoritesModel(this)), sorted_(new QSortFilterProxyModel(this)),
      list_(new QTreeView(this)), button_(new QPushButton(buttonText, this))
{
    setWindowTitle(toQString(request.title));
    setObjectName("favorites");
    // The model, the proxy, the list and the button have the dialog as parent, so Qt deletes them
    // with it.
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(Qt::UserRole);
    list_->setObjectName("favoritesList");
    list_->setModel(sorted_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(toQString(request.title));
    // The font of the main window's contents.
    QFont font(uiText(TextId::FontName));
    font.setPointSize(8);
    list_->setFont(font);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsClickable(true);
    // Turning sorting on sorts at once by the header's current section. The indicator and the
    // proxy are therefore set to column -1 afterwards, which for the proxy means the order of the
    // source.
    list_->setSortingEnabled(true);
    // The favorites come in the order of the file until a heading is clicked.
    list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    sorted_->sort(-1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    button_->setObjectName("action");
    buttons->addButton(button_, QDialogButtonBox::ActionRole);
    // Cancel and Close both carry the reject role, so the one connection to rejected below serves
    // either button.
    QPushButton* close = buttons->addButton(request.action == FavoritesAction::open ? QDialogButtonBox::Cancel
                                                                                    : QDialogButtonBox::Close);
    close->setObjectName("close");
    // Without this the button would become the default one whenever it has the focus.
    close->setAutoDefault(false);
    button_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(button_, &QPushButton::clicked, this, [this] { enter(); });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { enter(); });
    // Needs the selection model that setModel() created above, as does the connection after it.
    // Setting another model on the list later would replace that selection model and lose the
    // connection.
    refresh();
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        button_->setEnabled(selectedRow().has_value());
        DoSelected();
    });
    // Measured in the dialog's font, about 90 average characters by 20 lines, so the window grows
    // with the font.
    resize(QSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 20));
}

// Reads the rows again and keeps the selection by number, not by content. If row 4 of five rows is
// removed, four remain, 4 < 4 fails and row 3 is selected; if row 2 is removed, the former row 3
// is now selected. An empty list leaves nothing selected.
void BaseFavoritesDlg::refresh()
{
    // Must come before setRows(), whose reset clears the selection.
    const std::optional<std::size_t> selected = selectedRow();
    model_->setRows(request_.rows ? request_.rows() : std::vector<FavoriteRow>());
    // The last column is left out because the header stretches it over the remaining width.
    for (int column = 0; column < 3; ++column)
        list_->resizeColumnToContents(column);
    if (selected && int(*selected) < model_->rowCount())
        selectRow(*selected);
    else if (selected && model_->rowCount() > 0)
        selectRow(std::size_t(model_->rowCount() - 1));
    // A model reset clears the selection without sending selectionChanged, so the button is
    // updated here by hand.
    button_->setEnabled(selectedRow().has_value());
}

std::optional<std::size_t> BaseFavoritesDlg::selectedRow() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // The view counts in sorted order. With the rows B, A sorted by name, the first line shown is
    // A, and its source row is 1.
    return std::size_t(sorted_->mapToSource(rows.first()).row());
}

void BaseFavoritesDlg::selectRow(std::size_t row)
{
    // The way back from source to sorted position. A row outside the model gives an invalid index,
    // and the selection stays as it was.
    const QModelIndex index = sorted_->mapFromSource(model_->index(int(row), 0));
    if (!index.isValid())
        return;
    // The Rows flag selects all cells of the line; selectedRows() reports only lines that are
    // selected completely.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void BaseFavoritesDlg::enter()
{
    if (const std::optional<std::size_t> row = selectedRow())
        DoEnter(*row);
}

void BaseFavoritesDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter on the list acts on the selected favorite; without one it does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enter();
        // Returning without the base class matters: QDialog would click the default button on
        // Enter, and the action would run a second time.
        return;
    }
    QDialog::keyPressEvent(event);
}

OpenFavoritesDlg::OpenFavoritesDlg(QWidget* owner, const FavoritesRequest& request)
    : BaseFavoritesDlg(owner, request, uiText(TextId::FavoritesOpenButton))
{
}

void OpenFavoritesDlg::DoButtonEvent(std::size_t row)
{
    // The row is stored before accept(), which ends the dialog.
    chosen_ = row;
    accept();
}

EditFavoritesDlg::EditFavoritesDlg(QWidget* owner, const FavoritesRequest& request)
    : BaseFavoritesDlg(owner, request, uiText(TextId::FavoritesEditButton))
{
}

void EditFavoritesDlg::DoButtonEvent(std::size_t row)
{
    if (request().act)
        request().act(row);
    // The action may have changed the favorite, so the rows are fetched again; the same row number
    // stays selected.
    refresh();
}

DeleteFavoritesDlg::DeleteFavoritesDlg(QWidget* owner, const FavoritesRequest& request)
    : BaseFavoritesDlg(owner, request, uiText(TextId::FavoritesDeleteButton))
{
}

void DeleteFavoritesDlg::DoButtonEvent(std::size_t row)
{
    if (request().act)
        request().act(row);
    // Once the row is gone, refresh() selects the favorite that moved up to its number, or the
    // last one, so several can be deleted in succession.
    refresh();
}

// ---- the comment window ---------------------------------------------------------

CommentDlg::CommentDlg(QWidget* owner, const CommentFields& fields)
    : QDialog(owner), shown_(fields), comment_(new QLineEdit(this))
{
    setWindowTitle(uiText(TextId::CommentWindowTitle));
    setObjectName("comment");
    auto* layout = new QVBoxLayout(this);

    auto* about = new QFormLayout;
    // The entries are paired by index with the object names below, so both lists must change
    // together. The pointers into fields are used only inside this constructor.
    const std::pair<TextId, const std::string*> shownTexts[] = {
        {TextId::CommentTitleLabel, &fields.title}, {TextId::CommentDocumentNumberLabel, &fields.documentNumber}, {TextId::CommentRevisionLabel, &fields.revision}, {TextId::CommentFileNameLabel, &fields.fileName}};
    static constexpr const char* names[] = {"title", "documentNumber", "revision", "fileName"};
    for (std::size_t i = 0; i < std::size(shownTexts); ++i) {
        auto* value = new QLabel(toQString(*shownTexts[i].second), this);
        value->setObjectName(names[i]);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        about->addRow(uiText(shownTexts[i].first), value);
    }
    layout->addLayout(about);

    auto* answers = new QGridLayout;
    for (std::size_t i = 0; i < CommentFields::answerCount; ++i) {
        const int row = int(i);
        // textAfter derives the question from the first one and i, so the order of the question
        // texts must match that of answers and remarks.
        const QString question = uiText(textAfter(TextId::CommentQuestionEasyToFind, std::size_t(i)));
        auto* label = new QLabel(question, this);
        yes_[i] = new QRadioButton(uiText(TextId::CommentYes), this);
        no_[i] = new QRadioButton(uiText(TextId::CommentNo), this);
        remarks_[i] = new QLineEdit(toQString(fields.remarks[i]), this);
        // Object names count from 1: the first row has yes1, no1 and remark1.
        yes_[i]->setObjectName(QStringLiteral("yes%1").arg(i + 1));
        no_[i]->setObjectName(QStringLiteral("no%1").arg(i + 1));
        remarks_[i]->setObjectName(QStringLiteral("remark%1").arg(i + 1));
        // The bare words Yes and No are the same in every row, so the question is added for screen
        // readers.
        yes_[i]->setAccessibleName(uiText(TextId::CommentYes) + QStringLiteral(": ") + question);
        no_[i]->setAccessibleName(uiText(TextId::CommentNo) + QStringLiteral(": ") + question);
        remarks_[i]->setAccessibleName(toQString(replace(libraxis::text(TextId::CommentRemarkOn), "%s", fromQString(question))));
        label->setBuddy(yes_[i]);
        // All the radio buttons have the dialog as parent and would otherwise exclude one another
        // across rows, leaving one checked in the whole window. A group for each row limits this
        // to its own pair.
        auto* pair = new QButtonGroup(this);
        pair->addButton(yes_[i]);
        pair->addButton(no_[i]);
        (fields.answers[i] ? yes_[i] : no_[i])->setChecked(true);
        answers->addWidget(label, row, 0);
        answers->addWidget(yes_[i], row, 1);
        answers->addWidget(no_[i], row, 2);
        answers->addWidget(remarks_[i], row, 3);
    }
    // Only the remarks take up extra width when the window grows.
    answers->setColumnStretch(3, 1);
    layout->addLayout(answers);

    auto* commentForm = new QFormLayout;
    comment_->setObjectName("commentText");
    comment_->setText(toQString(fields.comment));
    commentForm->addRow(uiText(TextId::CommentLabel), comment_);
    if (auto* label = qobject_cast<QLabel*>(commentForm->labelForField(comment_)))
        label->setBuddy(comment_);
    layout->addLayout(commentForm);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Tab order follows reading order: each answer, then its remark.
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < CommentFields::answerCount; ++i) {
        // The first row has no remark before it to be linked from.
        if (previous)
            setTabOrder(previous, yes_[i]);
        setTabOrder(yes_[i], no_[i]);
        setTabOrder(no_[i], remarks_[i]);
        previous = remarks_[i];
    }
    // After the loop previous is the last remark, so the comment field follows all the rows.
    setTabOrder(previous, comment_);
    // Typing starts in the first remark, although the first Yes button comes earlier in the tab
    // order.
    remarks_[0]->setFocus();
    resize(QSize(fontMetrics().averageCharWidth() * 110, sizeHint().height()));
}

CommentFields CommentDlg::fields() const
{
    // Starting from the values given to the constructor carries over what the window only
    // displays, such as the title and file name.
    CommentFields result = shown_;
    for (std::size_t i = 0; i < CommentFields::answerCount; ++i) {
        // The No button need not be read, since the two exclude each other and one was checked
        // from the start.
        result.answers[i] = yes_[i]->isChecked();
        result.remarks[i] = fromQString(remarks_[i]->text());
    }
    result.comment = fromQString(comment_->text());
    return result;
}

// ---- the document colours ----------------------------------------------------------

DocColorsDlg::DocColorsDlg(QWidget* owner, const ColorChoices& colors) : QDialog(owner)
{
    setWindowTitle(uiText(TextId::ColoursWindowTitle));
    setObjectName("docColors");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // One index i serves the names, the label texts, the entries of colors and the rows of the
    // grid, so their orders must agree.
    static constexpr const char* names[] = {"hypertext", "matchForeground", "windowBackground", "windowText"};
    const int swatchWidth = fontMetrics().averageCharWidth() * 12;
    for (int i = 0; i < 4; ++i) {
        const std::size_t at = std::size_t(i);
        labels_[at] = new QLabel(uiText(textAfter(TextId::ColoursLinks, std::size_t(i))), this);
        swatches_[at] = new QLabel(this);
        swatches_[at]->setObjectName(QStringLiteral("%1Swatch").arg(QLatin1String(names[i])));
        // Makes the label paint its palette's window colour, which is where setColor() puts the
        // colour.
        swatches_[at]->setAutoFillBackground(true);
        swatches_[at]->setFrameShape(QFrame::Box);
        swatches_[at]->setMinimumSize(swatchWidth, fontMetrics().height() + 8);
        swatches_[at]->setAccessibleName(plainLabel(textAfter(TextId::ColoursLinks, std::size_t(i))));
        buttons_[at] = new QPushButton(uiText(TextId::ColoursChangeButton), this);
        buttons_[at]->setObjectName(QStringLiteral("%1Change").arg(QLatin1String(names[i])));
        buttons_[at]->setAccessibleName(uiText(TextId::ColoursChangeButton) + QStringLiteral(" ") + plainLabel(textAfter(TextId::ColoursLinks, std::size_t(i))));
        // Keeps OK the default button while a change button has the focus.
        buttons_[at]->setAutoDefault(false);
        labels_[at]->setBuddy(buttons_[at]);
        // An entry without a colour leaves the swatch in the window colour it has by default.
        if (colors[at])
            setColor(i, QColor(colors[at]->red, colors[at]->green, colors[at]->blue));
        grid->addWidget(labels_[at], i, 0);
        grid->addWidget(swatches_[at], i, 1);
        grid->addWidget(buttons_[at], i, 2);
        // The index is captured by value because the loop variable is gone by the time of a click.
        connect(buttons_[at], &QPushButton::clicked, this, [this, i] { change(i); });
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The label's palette is the only store of the chosen colour: color() reads it back from the same
// role. The tool tip shows it in hexadecimal, #ff0000 for pure red.
void DocColorsDlg::setColor(int swatch, const QColor& color)
{
    QLabel* label = swatches_[std::size_t(swatch)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    label->setPalette(palette);
    label->setToolTip(color.name());
}

QColor DocColorsDlg::color(int swatch) const { return swatches_[std::size_t(swatch)]->palette().color(QPalette::Window); }

// Reads the swatches as they are now, each component from 0 to 255.
std::array<RgbColor, 4> DocColorsDlg::colors() const
{
    std::array<RgbColor, 4> result;
    for (int i = 0; i < 4; ++i) {
        const QColor shown = color(i);
        result[std::size_t(i)] = {shown.red(), shown.green(), shown.blue()};
    }
    return result;
}

void DocColorsDlg::change(int swatch)
{
    // The chooser opens with the colour now shown. If it is cancelled, the swatch keeps that
    // colour.
    QColorDialog dialog(color(swatch), this);
    dialog.setObjectName("colorChooser");
    dialog.setWindowTitle(toQString(replace(libraxis::text(TextId::ColoursChooseTitle), "%s", fromQString(plainLabel(textAfter(TextId::ColoursLinks, std::size_t(swatch)))))));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        setColor(swatch, dialog.selectedColor());
}

} // namespace libraxis
