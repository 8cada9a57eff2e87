#include "ui/EntryModels.h"

#include "ui/Dialogs.h"

#include <algorithm>

namespace libraxis {

namespace {

QVariant entryVariant(DBRecord* entry) { return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry)); }

} // namespace

DBRecord* entryAt(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return reinterpret_cast<DBRecord*>(index.siblingAtColumn(0).data(entryRole).value<quintptr>());
}

// ---- the tree ---------------------------------------------------------------

EntryTreeModel::EntryTreeModel(const EntryLook& look, QObject* parent) : QAbstractItemModel(parent), look_(look) {}

void EntryTreeModel::fill(const PtrList<DBRecord>& roots, const OwnRules& ownRules, const EntryComparator* order)
{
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

    beginResetModel();
    nodes_.clear();
    lookup_.clear();
    lookupValid_ = false;
    firstTop_ = 0;
    topCount_ = 0;

    // A level is placed when it has been walked to its end: its shown entries
    // become one block of nodes, and its group is shown only when the block
    // is not empty. The members are known before their group is decided, so
    // a group's rule costs nothing extra however deep the nesting.
    auto place = [&](std::vector<Shown>& shown) {
        if (order)
            std::stable_sort(shown.begin(), shown.end(),
                             [order](const Shown& a, const Shown& b) { return order->compare(a.entry, b.entry) < 0; });
        const int first = int(nodes_.size());
        for (int row = 0; row < int(shown.size()); ++row) {
            const Shown& entry = shown[row];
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
            DBRecord* entry = *level.next++;
            if (!entry || !ownRules(*entry))
                continue;
            if (entry->isGroup()) {
                const PtrList<DBRecord>& members = static_cast<GroupRecord*>(entry)->members;
                levels.push_back({members.begin(), members.end(), entry, {}}); // `level` is not used again
            } else {
                level.shown.push_back({entry, 0, 0});
            }
            continue;
        }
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
    nodes_.clear();
    lookup_.clear();
    lookupValid_ = false;
    firstTop_ = 0;
    topCount_ = 0;
    endResetModel();
}

void EntryTreeModel::rebuildLookup() const
{
    lookup_.clear();
    lookup_.reserve(nodes_.size());
    for (int number = 0; number < int(nodes_.size()); ++number)
        lookup_.emplace(nodes_[std::size_t(number)].entry, number);
    lookupValid_ = true;
}

QModelIndex EntryTreeModel::indexOf(const DBRecord* entry) const
{
    if (!entry)
        return {};
    if (!lookupValid_)
        rebuildLookup();
    const auto found = lookup_.find(entry);
    if (found == lookup_.end())
        return {};
    return createIndex(nodes_[std::size_t(found->second)].row, 0, quintptr(found->second));
}

std::vector<DBRecord*> EntryTreeModel::shownMembers(const DBRecord* group) const
{
    std::vector<DBRecord*> members;
    const Node* node = nodeOf(indexOf(group));
    if (!node)
        return members;
    members.reserve(std::size_t(node->childCount));
    for (int child = node->firstChild; child < node->firstChild + node->childCount; ++child)
        members.push_back(nodes_[std::size_t(child)].entry);
    return members;
}

const EntryTreeModel::Node* EntryTreeModel::nodeOf(const QModelIndex& index) const
{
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
    return createIndex(row, 0, quintptr(first + row));
}

QModelIndex EntryTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    if (!node || node->parent < 0)
        return {};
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
    if (!node)
        return {};
    const DBRecord& entry = *node->entry;
    switch (role) {
    case Qt::DisplayRole:
        return look_.label(entry);
    case Qt::DecorationRole:
        return look_.icon(entry);
    case Qt::ToolTipRole:
        return toQString(entry.description);
    case entryRole:
        return entryVariant(node->entry);
    default:
        return {};
    }
}

Qt::ItemFlags EntryTreeModel::flags(const QModelIndex& index) const
{
    return nodeOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- the contents -----------------------------------------------------------

EntryListModel::EntryListModel(const EntryLook& look, QObject* parent) : QAbstractItemModel(parent), look_(look) {}

void EntryListModel::setColumns(std::vector<Column> columns, QStringList headings)
{
    beginResetModel();
    columns_ = std::move(columns);
    headings_ = std::move(headings);
    rows_.clear();
    endResetModel();
}

void EntryListModel::fill(std::vector<DBRecord*> entries)
{
    beginResetModel();
    rows_ = std::move(entries);
    endResetModel();
}

int EntryListModel::rowOf(const DBRecord* entry) const
{
    const auto found = std::find(rows_.begin(), rows_.end(), entry);
    return found == rows_.end() ? -1 : int(found - rows_.begin());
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
    if (!index.isValid() || index.model() != this || index.row() >= int(rows_.size()))
        return {};
    DBRecord* entry = rows_[std::size_t(index.row())];
    if (role == entryRole)
        return entryVariant(entry);
    if (columns_.empty())
        return role == Qt::DisplayRole ? QVariant(toQString(entry->title)) : QVariant();
    const Column column = columns_[std::size_t(index.column())];
    // The icon column carries the object: its icon and its label.
    if (column == Column::icon) {
        if (role == Qt::DisplayRole)
            return look_.label(*entry);
        if (role == Qt::DecorationRole)
            return look_.icon(*entry);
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
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace libraxis
