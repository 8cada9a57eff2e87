/*
 * Supplies the data behind the main window's tree and contents views, and draws the annotation
 * marks onto entry icons. A fill of the tree model flattens a bookshelf into one vector of nodes,
 * and a model index carries the number of its node; the list model keeps a plain vector of
 * entries, and its index carries row and column. Both read texts and icons through the shared
 * EntryLook, which they hold by reference, so it must outlive them. Both also hold a weak token of
 * the bookshelf's entries and test it before a view's request reads an entry. Node numbers and
 * rows hold until the next fill, which resets the model.
 */
#include "ui/EntryModels.h"

#include "library/BookshelfRecord.h"
#include "platform/FileSystem.h"
#include "ui/Dialogs.h"
#include "viewing/Annotations.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace libraxis {

namespace {

// The pointer travels as a quintptr, and entryAt() must read back that same type: a variant of
// another pointer type would not convert and would give null.
QVariant entryVariant(DBRecord* entry) { return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry)); }

} // namespace

// Asks the model through the entry role, so it works for both models without knowing which one
// made the index. When the model's token has expired, data() answers with an empty variant, which
// reads as 0 and so as a null pointer.
DBRecord* entryAt(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    // Every cell of a row leads to the same entry by way of its first column.
    return reinterpret_cast<DBRecord*>(index.siblingAtColumn(0).data(entryRole).value<quintptr>());
}

// ---- the marks of annotated entries ------------------------------------------

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Replaces the earlier set of names. The extension is kept as given because marksOf() builds the
// name it looks up from it; the two must agree or no comment is found.
void AnnotationMarks::readCommentFiles(const std::string& notesPath, const std::string& extension)
{
    extension_ = extension;
    commentNames_.clear();
    const std::string suffix = "." + lowerCase(extension);
    // A missing notes directory holds no comments.
    std::vector<std::string> names;
    platform::fileSystem().listDirectory(notesPath, names);
    for (const std::string& fileName : names) {
        std::string name = lowerCase(fileName);
        // The size test comes first so that the subtraction cannot wrap around, and it also skips
        // a file that is nothing but the suffix. With the extension "txt", "a12.TXT" is kept as
        // "a12.txt" and ".txt" is left out.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            commentNames_.insert(std::move(name));
    }
}

// Takes a copy of the numbers, so later changes to `favorites` show only after another call. Shelf
// number and entry number share one 64-bit key: shelf 2 with entry 5 becomes 0x200000005, and
// duplicates fall together in the set.
void AnnotationMarks::setFavorites(const FavoritesFileManager& favorites)
{
    favorites_.clear();
    for (const FavoriteBookRecord& favorite : favorites.all())
        favorites_.insert(keyOf(favorite.bookshelfNumber, favorite.entryNumber));
}

// The result is a sum of bits: 0 for none, 1 for a comment, 2 for a favorite, 3 for both. An entry
// without a bookshelf has no shelf number to make a key from and so gets no favorite mark.
unsigned AnnotationMarks::marksOf(const DBRecord& entry) const
{
    unsigned marks = 0;
    if (!favorites_.empty() && entry.bookshelf &&
        favorites_.count(keyOf(entry.bookshelf->bookshelfNumber, std::uint32_t(entry.entryNumber))))
        marks |= favorite;
    // With no comment files known, the name of the entry is not built at all, which spares that
    // work for each icon drawn.
    if (!commentNames_.empty()) {
        const std::string name = commentFileName(entry, std::string(), extension_);
        // The set holds lower-case names, so the built name has to be lowered too before it is
        // looked up.
        if (!name.empty() && commentNames_.count(lowerCase(name)))
            marks |= comment;
    }
    return marks;
}

// Builds a new icon from several sizes, each painted separately, so that the marks are drawn to
// fit every size instead of being scaled with the picture. Without marks the icon itself is
// returned and keeps all its sizes.
QIcon markedIcon(const QIcon& icon, unsigned marks)
{
    if (marks == 0)
        return icon;
    QIcon result;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.isNull())
            continue;
        // The painter counts in device-independent pixels, so the width is divided by the pixel
        // ratio: 64 pixels at ratio 2 make a side of 32.
        const qreal side = pixmap.width() / pixmap.devicePixelRatio();
        // A mark takes half the side but at least 7: 8 for a side of 16, 32 for a side of 64. The
        // outline grows likewise, from 1 up to about 2.7 at 64.
        const qreal mark = std::max<qreal>(7, side * 0.5);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, std::max<qreal>(1, side / 24)));
        if (marks & AnnotationMarks::favorite) {
            // A star in the upper right corner.
            const QPointF centre(side - mark / 2, mark / 2);
            QPainterPath star;
            // Ten corners, 36 degrees apart, alternate between the outer and the inner radius and
            // give five points. The first angle is -90 degrees, which is up because y grows
            // downward. For a side of 32 the mark is 16, the centre (24, 8) and the top corner
            // (24, 0).
            for (int point = 0; point < 10; ++point) {
                const qreal radius = (point % 2 ? 0.22 : 0.5) * mark;
                const qreal angle = -M_PI / 2 + point * M_PI / 5;
                const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
                point == 0 ? star.moveTo(at) : star.lineTo(at);
            }
            star.closeSubpath();
            painter.setBrush(QColor(255, 200, 0));
            painter.drawPath(star);
        }
        if (marks & AnnotationMarks::comment) {
            // A note with two lines of text in the lower right corner.
            const QRectF note(side - mark, side - mark * 0.8, mark - 1, mark * 0.8 - 1);
            painter.setBrush(QColor(255, 255, 210));
            painter.drawRect(note);
            const qreal left = note.left() + note.width() * 0.2, right = note.right() - note.width() * 0.2;
            painter.drawLine(QPointF(left, note.top() + note.height() * 0.35),
                             QPointF(right, note.top() + note.height() * 0.35));
            painter.drawLine(QPointF(left, note.top() + note.height() * 0.65),
                             QPointF(right, note.top() + note.height() * 0.65));
        }
        // The painter has to let go of the pixmap before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// ---- the tree ---------------------------------------------------------------

EntryTreeModel::EntryTreeModel(const EntryLook& look, QObject* parent) : QAbstractItemModel(parent), look_(look) {}

// Walks the shelf with a stack of levels and writes the nodes from the inside out: a group's shown
// members are placed before the group itself, and the top level comes last. `ownRules` must be
// callable; a group that fails it hides its whole subtree, since its members are then not walked.
void EntryTreeModel::fill(const BookshelfRecord& shelf, const OwnRules& ownRules, const EntryComparator* order)
{
    const std::span<DBRecord* const> roots = shelf.records();
    using Cursor = decltype(roots.begin());
    // An entry found to be shown, with the block of its own shown members.
    struct Shown {
        DBRecord* entry;
        int firstChild;
        int childCount;
    };
    // A level being walked: its members, the next one to look at, its group
    // (null at the top) and what was found to be shown so far.
    struct Level {
        Cursor next;
        Cursor end;
        DBRecord* group;
        std::vector<Shown> shown;
    };

    // Everything between begin and end of the reset changes node numbers. Views drop their indexes
    // on a reset, so none of them can point at a node of the earlier fill.
    beginResetModel();
    entriesAlive_ = shelf.entriesAlive();
    nodes_.clear();
    firstTop_ = 0;
    topCount_ = 0;

    // A level is placed when it has been walked to its end: its shown entries
    // become one block of nodes, and its group is shown only when the block
    // is not empty. The members are known before their group is decided, so
    // a group's rule costs nothing extra however deep the nesting.
    auto place = [&](std::vector<Shown>& shown) {
        // Most levels are in order already (file order is the default):
        // checking costs one comparison per entry, sorting a dozen.
        const auto before = [order](const Shown& a, const Shown& b) { return order->compare(a.entry, b.entry) < 0; };
        // Both the check and the sort leave entries that compare equal in file order.
        if (order && !std::is_sorted(shown.begin(), shown.end(), before))
            std::stable_sort(shown.begin(), shown.end(), before);
        const int first = int(nodes_.size());
        for (int row = 0; row < int(shown.size()); ++row) {
            const Shown& entry = shown[row];
            // The parent is not known yet and stays -1, which is right for the top level; for
            // others it is set when the parent's own level is placed. With A and B in group G, A
            // and B become nodes 0 and 1, then G becomes node 2 with first child 0 and count 2,
            // and both get parent 2.
            nodes_.push_back({entry.entry, -1, row, entry.firstChild, entry.childCount});
            for (int child = entry.firstChild; child < entry.firstChild + entry.childCount; ++child)
                nodes_[std::size_t(child)].parent = first + row;
        }
        return first;
    };

    std::vector<Level> levels;
    levels.push_back({roots.begin(), roots.end(), nullptr, {}});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next != level.end) {
            // The cursor moves on before the entry is looked at, so the walk goes on behind a
            // group once its members are done.
            DBRecord* entry = *level.next++;
            if (!entry || !ownRules(*entry))
                continue;
            if (entry->isGroup()) {
                const std::span<DBRecord* const> members = static_cast<GroupRecord*>(entry)->members();
                levels.push_back({members.begin(), members.end(), entry, {}}); // `level` is not used again
            } else {
                level.shown.push_back({entry, 0, 0});
            }
            continue;
        }
        // Count and group are read out before the pop, which destroys the level. Only the bottom
        // level has a null group, so the else branch still finds its enclosing level on the stack.
        const int count = int(level.shown.size());
        const int first = place(level.shown);
        DBRecord* group = level.group;
        levels.pop_back();
        if (!group) {
            firstTop_ = first;
            topCount_ = count;
        } else if (count > 0) {
            levels.back().shown.push_back({group, first, count});
        }
    }
    endResetModel();
}

void EntryTreeModel::clear()
{
    beginResetModel();
    entriesAlive_.reset();
    nodes_.clear();
    firstTop_ = 0;
    topCount_ = 0;
    endResetModel();
}

QModelIndex EntryTreeModel::indexOf(const DBRecord* entry) const
{
    // Down from the top level along the entry's groups: the rows of a few
    // levels are looked at, where a table of every node would have to be
    // made again after each fill of a large bookshelf.
    std::vector<const DBRecord*> groups;
    // The climb collects the entry and its groups, innermost first. A shown entry cannot have more
    // ancestors than there are nodes, so the length test ends the climb even if the parent links
    // formed a ring.
    for (const DBRecord* at = entry; at && groups.size() <= nodes_.size(); at = at->parentGroup)
        groups.push_back(at);
    int first = firstTop_;
    int count = topCount_;
    int found = -1;
    // Read backwards, from the outermost group to the entry, each step searching only the child
    // block of the node found before. A hidden group on the way means the entry is not shown. A
    // null entry gives an empty path and so an invalid index.
    for (auto at = groups.rbegin(); at != groups.rend(); ++at) {
        found = -1;
        for (int number = first; number < first + count; ++number)
            if (nodes_[std::size_t(number)].entry == *at) {
                found = number;
                break;
            }
        if (found < 0)
            return {};
        first = nodes_[std::size_t(found)].firstChild;
        count = nodes_[std::size_t(found)].childCount;
    }
    if (found < 0)
        return {};
    return createIndex(nodes_[std::size_t(found)].row, 0, quintptr(found));
}

// A hidden or null `group` gives an empty list; the top level cannot be asked for with null.
std::vector<DBRecord*> EntryTreeModel::shownMembers(const DBRecord* group) const
{
    std::vector<DBRecord*> members;
    const Node* node = nodeOf(indexOf(group));
    if (!node || entriesAlive_.expired())
        return members;
    members.reserve(std::size_t(node->childCount));
    for (int child = node->firstChild; child < node->firstChild + node->childCount; ++child)
        members.push_back(nodes_[std::size_t(child)].entry);
    return members;
}

const EntryTreeModel::Node* EntryTreeModel::nodeOf(const QModelIndex& index) const
{
    // The internal id is the node number. Indexes of another model and numbers beyond the current
    // nodes are turned away here, so callers need only test for null. The pointer holds until the
    // next fill or clear.
    if (!index.isValid() || index.model() != this || index.internalId() >= nodes_.size())
        return nullptr;
    return &nodes_[std::size_t(index.internalId())];
}

QModelIndex EntryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    int first = firstTop_;
    int count = topCount_;
    if (parent.isValid()) {
        const Node* node = nodeOf(parent);
        if (!node)
            return {};
        first = node->firstChild;
        count = node->childCount;
    }
    if (row >= count)
        return {};
    // Siblings lie side by side, so the node number is the first child plus the row: first child 4
    // and row 2 give node 6.
    return createIndex(row, 0, quintptr(first + row));
}

QModelIndex EntryTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    if (!node || node->parent < 0)
        return {};
    // An index has to carry the row of the parent within its own level, which is why each node
    // stores its row.
    return createIndex(nodes_[std::size_t(node->parent)].row, 0, quintptr(node->parent));
}

int EntryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return topCount_;
    const Node* node = nodeOf(parent);
    return node && parent.column() == 0 ? node->childCount : 0;
}

int EntryTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant EntryTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeOf(index);
    // The token is tested before the entry is touched; the nodes outlast the entries they point
    // to.
    if (!node || entriesAlive_.expired())
        return {};
    const DBRecord& entry = *node->entry;
    switch (role) {
    case Qt::DisplayRole:
        return look_.label(entry);
    case Qt::DecorationRole:
        return look_.icon(entry);
    case Qt::ToolTipRole:
        return toQString(entry.description);
    case Qt::AccessibleDescriptionRole:
        // Calling an empty std::function throws, so the optional `marks` is tested; `icon` and
        // `label` are called untested and must be set.
        return look_.marks ? look_.marks(entry) : QVariant();
    case entryRole:
        return entryVariant(node->entry);
    default:
        return {};
    }
}

Qt::ItemFlags EntryTreeModel::flags(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    // Said of every object without members, so that the tree view neither
    // asks for their children nor keeps an expanded mark for each of them
    // when it opens everything (the quick filter over a large bookshelf).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (node->childCount == 0 ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}

// ---- the contents -----------------------------------------------------------

EntryListModel::EntryListModel(const EntryLook& look, QObject* parent) : QAbstractItemModel(parent), look_(look) {}

// Rows go too, so the caller has to fill again afterwards. Columns and headings are matched by
// position.
void EntryListModel::setColumns(std::vector<Column> columns, QStringList headings)
{
    beginResetModel();
    columns_ = std::move(columns);
    headings_ = std::move(headings);
    rows_.clear();
    endResetModel();
}

void EntryListModel::fill(std::vector<DBRecord*> entries, std::weak_ptr<const void> entriesAlive)
{
    beginResetModel();
    entriesAlive_ = std::move(entriesAlive);
    rows_ = std::move(entries);
    // A default-made token counts as expired, which is how clear() empties the list through this
    // same method.
    if (entriesAlive_.expired())
        rows_.clear(); // the entries may be gone already
    endResetModel();
}

const std::vector<DBRecord*>& EntryListModel::entries() const
{
    static const std::vector<DBRecord*> none;
    // A static empty vector lets the method return a reference in both cases. The reference to the
    // rows changes content with the next fill.
    return entriesAlive_.expired() ? none : rows_;
}

int EntryListModel::rowOf(const DBRecord* entry) const
{
    const std::vector<DBRecord*>& rows = entries();
    // Only pointers are compared, so the entry itself is not read.
    const auto found = std::find(rows.begin(), rows.end(), entry);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

QModelIndex EntryListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

int EntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int EntryListModel::columnCount(const QModelIndex& parent) const
{
    // Without detail columns the entries still show, by title.
    return parent.isValid() ? 0 : std::max(1, int(columns_.size()));
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    // rowCount() does not look at the token, so after it expires the rows stay in number but
    // answer with nothing until the next fill.
    if (!index.isValid() || index.model() != this || index.row() >= int(rows_.size()) || entriesAlive_.expired())
        return {};
    DBRecord* entry = rows_[std::size_t(index.row())];
    if (role == entryRole)
        return entryVariant(entry);
    // columnCount() still reports one column here, so the lookup below would reach past the end of
    // an empty vector without this branch.
    if (columns_.empty())
        return role == Qt::DisplayRole ? QVariant(toQString(entry->title)) : QVariant();
    const Column column = columns_[std::size_t(index.column())];
    // The icon column carries the object: its icon and its label.
    if (column == Column::icon) {
        if (role == Qt::DisplayRole)
            return look_.label(*entry);
        if (role == Qt::DecorationRole)
            return look_.icon(*entry);
        if (role == Qt::AccessibleDescriptionRole && look_.marks)
            return look_.marks(*entry);
        return {};
    }
    if (role == Qt::DisplayRole)
        return look_.columnText(column, *entry);
    return {};
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headings_.size())
        return {};
    return headings_[section];
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace libraxis
