#pragma once
// The windows of editing the library by hand: the entry windows of books
// (EditInfoDialog), programs (EditProgramDialog) and groups
// (EditGroupDialog) on one base, the new archive or directory window
// (ArchiveOrDirectoryEntryDlg), and the book selection window
// (BookSelectDlg) with its own view, sort and security filter and an
// action button that acts on the selected rows.

#include "common/TextId.h"
#include "port/UserInterface.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;

namespace libraxis {

// The fields, boxes and buttons shared by the three entry windows; each
// window shows those of its kind. OK is refused while a required field is
// empty: `refuse` shows the field's message, and the field gets the focus.
class EntryDialog : public QDialog {
public:
    using Refusal = std::function<void(TextId textId)>;

    EntryDialog(QWidget* owner, const EntryFormRequest& request, Refusal refuse);

    EntryFormValues values() const;
    void accept() override;

    // The controls, for the tests that drive the window (null where the kind has none).
    QLineEdit* field(EntryField which) const;
    QLineEdit* fileNameField() const { return fileName_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* descriptionField() const { return description_; }
    QLineEdit* categoryField() const { return category_; }
    QComboBox* directoryBox() const { return directory_; }
    QComboBox* groupBox() const { return group_; }
    QComboBox* linkBox() const { return link_; }
    QComboBox* levelBox() const { return level_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* newDirectoryButton() const { return newDirectory_; }
    QPushButton* newGroupButton() const { return newGroup_; }

protected:
    void browse();
    void addDirectory();
    void addGroup();

private:
    QLineEdit* addLine(QFormLayout* form, TextId label, const std::string& text, const char* name);
    QComboBox* addBox(QFormLayout* form, TextId label, const std::vector<ChoiceRow>& rows, bool withNone,
                      int selected, const char* name);

    const EntryFormRequest& request_;
    Refusal refuse_;
    QLineEdit* fileName_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* documentNumber_ = nullptr;
    QLineEdit* revision_ = nullptr;
    QLineEdit* cdromLabel_ = nullptr;
    QLineEdit* category_ = nullptr;
    QLineEdit* lastChangeID_ = nullptr;
    QLineEdit* parameters_ = nullptr;
    QComboBox* directory_ = nullptr;
    QComboBox* group_ = nullptr;
    QComboBox* link_ = nullptr;
    QComboBox* level_ = nullptr;
    QComboBox* fileType_ = nullptr;
    QCheckBox* compressed_ = nullptr;
    QRadioButton* protection_[3] = {};
    QPushButton* browse_ = nullptr;
    QPushButton* newDirectory_ = nullptr;
    QPushButton* newGroup_ = nullptr;
};

class EditInfoDialog final : public EntryDialog {
public:
    using EntryDialog::EntryDialog;
};
class EditProgramDialog final : public EntryDialog {
public:
    using EntryDialog::EntryDialog;
};
class EditGroupDialog final : public EntryDialog {
public:
    using EntryDialog::EntryDialog;
};

// Selects the row of a box whose handle is `handle`, adding it first when the box lacks it.
void selectChoice(QComboBox* box, const ChoiceRow& row);

// A new container: archive (preselected) or directory, and its path.
class ArchiveOrDirectoryEntryDlg final : public QDialog {
public:
    explicit ArchiveOrDirectoryEntryDlg(QWidget* owner);
    ContainerPathAnswer answer() const;
    std::string getEntry() const;
    QRadioButton* archiveButton() const { return archive_; }
    QRadioButton* directoryButton() const { return directory_; }
    QLineEdit* pathField() const { return path_; }

private:
    QRadioButton* archive_;
    QRadioButton* directory_;
    QLineEdit* path_;
};

// The copy-book window: which book, where its file is, and a box of
// directories (editable) to move it to; OK only with a directory named.
class CopyBookDlg final : public QDialog {
public:
    CopyBookDlg(QWidget* owner, const CopyBookRequest& request);
    std::string target() const;
    QComboBox* directoryBox() const { return directories_; }

private:
    QComboBox* directories_;
};

// The rows of the book selection window that pass its filter, in its sort order.
class BookRowModel final : public QAbstractTableModel {
public:
    enum SortKey { none, fileName, type, directory, title, category, description, documentNumber };

    BookRowModel(const BookSelectRequest& request, QObject* parent);
    // Lists again the rows that pass `filter` and were not removed.
    void show(AccessType filter, SortKey sort);
    void remove(std::size_t requestRow) { removed_[requestRow] = true; }
    // The request's row shown in `row`.
    std::size_t requestRow(int row) const { return shown_.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const BookSelectRequest& request_;
    std::vector<bool> removed_;
    std::vector<std::size_t> shown_;
};

class BookSelectDlg final : public QDialog {
public:
    BookSelectDlg(QWidget* owner, const BookSelectRequest& request);

    // The view (0 icon, 1 details, 2 name), the security filter (1 customer,
    // 2 service, 5 all) and the sort, as the window's menus choose them.
    void setView(ViewType view);
    void setFilter(AccessType filter);
    void setSort(BookRowModel::SortKey sort);
    // Runs the action on the selected rows.
    void act();
    void selectRow(int row, bool add = false);
    // The request's rows now listed, in view order.
    std::vector<std::size_t> listedRows() const;

    QTreeView* detailsView() const { return details_; }
    QListView* listView() const { return list_; }
    QPushButton* actionButton() const { return action_; }

private:
    void reshow();

    const BookSelectRequest& request_;
    BookRowModel* model_;
    QStackedWidget* views_;
    QTreeView* details_;
    QListView* list_;
    QPushButton* action_;
    AccessType filter_ = customerDocuments;
    BookRowModel::SortKey sort_ = BookRowModel::none;
};

} // namespace libraxis
