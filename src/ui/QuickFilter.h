#pragma once
// The quick filter of the main window: a text typed by the user narrows the
// tree and the contents of the shown bookshelf to the entries whose title,
// file name, document number or description contain it, without regard to
// case. A group that matches keeps all its members; a group that does not
// stays only for its matching members.

#include <string>

namespace libraxis {

class DBRecord;

class QuickFilter {
public:
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }
    bool isActive() const { return !text_.empty(); }

    // The entry's own fields contain the text (always true while inactive).
    bool matchesOwnFields(const DBRecord& entry) const;
    // The entry or one of the groups it belongs to matches.
    bool matches(const DBRecord& entry) const;
    // Whether the tree may keep the entry: a group is kept for its members to
    // decide (the tree drops a group without shown members), any other entry
    // when it matches.
    bool keeps(const DBRecord& entry) const;

private:
    std::string text_;
};

} // namespace libraxis
