#pragma once
// The two models of the main window's views. Both answer from the entries of
// the shown bookshelf directly: an object costs a few integers, and its texts
// and icon are made only when a view draws it. A bookshelf of tens of
// thousands of entries is shown without one item object per entry.

#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "viewing/Favorites.h"
#include "ui/ContainerRules.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace libraxis {

// The role under which every object of both models carries its entry.
inline constexpr int entryRole = Qt::UserRole + 1;

// How an object looks; owned by the window, read when a view draws.
struct EntryLook {
    std::function<QIcon(const DBRecord&)> icon;
    std::function<QString(const DBRecord&)> label;
    std::function<QString(Column, const DBRecord&)> columnText;
    // What the icon's marks say, for screen readers; empty without marks.
    std::function<QString(const DBRecord&)> marks = {};
};

// Which entries carry the user's own annotations: a comment file in the
// notes directory, a favorite. Made once when a bookshelf is shown and after
// the commands that change them; asked when a view draws, without touching
// the disk.
class AnnotationMarks {
public:
    enum : unsigned { comment = 1, favorite = 2 };

    // The names of the comment files (`extension`) found in `notesPath`.
    void readCommentFiles(const std::string& notesPath, const std::string& extension);
    void setFavorites(const FavoritesFileManager& favorites);
    unsigned marksOf(const DBRecord& entry) const;

private:
    static std::uint64_t keyOf(std::uint32_t bookshelfNumber, std::uint32_t entryNumber)
    {
        return (std::uint64_t(bookshelfNumber) << 32) | entryNumber;
    }

    std::string extension_;
    std::unordered_set<std::string> commentNames_; // lower case
    std::unordered_set<std::uint64_t> favorites_;
};

// The icon with its marks drawn over it: a star for a favorite, a note for a comment.
QIcon markedIcon(const QIcon& icon, unsigned marks);

// The entry an index of either model stands for; null for an invalid index.
DBRecord* entryAt(const QModelIndex& index);

// The tree of the shown bookshelf: the valid entries, each level in the sort order.
//
// Both models keep pointers to entries the bookshelf owns. They keep the
// bookshelf's entriesAlive() token with them: the window refills or clears
// them when it is told that entries go (LibraryObserver), and should an entry
// go without that, an expired token makes the models show no entry instead of
// reading freed memory until the next fill.
class EntryTreeModel final : public QAbstractItemModel {
public:
    // Whether an entry may be shown, apart from the rule that a group needs a
    // shown member (the model applies that one itself, bottom up).
    using OwnRules = std::function<bool(const DBRecord&)>;

    EntryTreeModel(const EntryLook& look, QObject* parent);

    // Replaces every object: the top-level entries of `shelf` and their
    // members that pass `ownRules`, groups only with a shown member; each
    // level ordered by `order` (file order when null). Deep nesting needs no
    // recursion.
    void fill(const BookshelfRecord& shelf, const OwnRules& ownRules, const EntryComparator* order);
    void clear();
    // The token of the entries shown; expired once any of them may be gone.
    const std::weak_ptr<const void>& entriesAlive() const { return entriesAlive_; }

    // The object of an entry; invalid when the entry is not shown.
    QModelIndex indexOf(const DBRecord* entry) const;
    // The shown members of a shown group, in view order.
    std::vector<DBRecord*> shownMembers(const DBRecord* group) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // One object. Children of a node are contiguous in `nodes_`.
    struct Node {
        DBRecord* entry;
        int parent;        // node number; -1 at the top level
        int row;           // row under the parent
        int firstChild;
        int childCount;
    };

    const Node* nodeOf(const QModelIndex& index) const;

    const EntryLook& look_;
    std::weak_ptr<const void> entriesAlive_;
    std::vector<Node> nodes_;
    int firstTop_ = 0;
    int topCount_ = 0;
};

// The contents view: one row per entry, one column per detail field.
class EntryListModel final : public QAbstractItemModel {
public:
    EntryListModel(const EntryLook& look, QObject* parent);

    // The detail columns and their headings; the rows are emptied.
    void setColumns(std::vector<Column> columns, QStringList headings);
    // The entries stay shown while `entriesAlive` has not expired.
    void fill(std::vector<DBRecord*> entries, std::weak_ptr<const void> entriesAlive);
    void clear() { fill({}, {}); }
    // The row of an entry; -1 when it is not shown.
    int rowOf(const DBRecord* entry) const;
    // Empty once the entries' token has expired.
    const std::vector<DBRecord*>& entries() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const EntryLook& look_;
    std::vector<Column> columns_;
    QStringList headings_;
    std::weak_ptr<const void> entriesAlive_;
    std::vector<DBRecord*> rows_;
};

} // namespace libraxis
