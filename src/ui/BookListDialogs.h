#pragma once
// The find-a-book window and the book list window (Book Index, Maintain
// List, Books Found), shown through the user-interface port.

#include "port/UserInterface.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace libraxis {

// The text and the options of a find, preset with those of the last one.
class FindBookDlg : public QDialog {
public:
    FindBookDlg(QWidget* owner, const FindBookFields& preset);
    FindBookFields fields() const;

    QLineEdit* textField() const { return text_; }
    QCheckBox* titleBox() const { return title_; }
    QCheckBox* descriptionBox() const { return description_; }
    QCheckBox* revisionBox() const { return revision_; }
    QCheckBox* pubNumberBox() const { return pubNumber_; }
    QCheckBox* caseBox() const { return caseSensitive_; }

private:
    FindBookFields preset_;
    QLineEdit* text_;
    QCheckBox* title_;
    QCheckBox* description_;
    QCheckBox* revision_;
    QCheckBox* pubNumber_;
    QCheckBox* caseSensitive_;
};

// The rows of a book list, sortable by a click on a column heading; Enter or
// a double click opens the current row and the window stays.
class ViewAllBooksDlg : public QDialog {
public:
    ViewAllBooksDlg(QWidget* owner, const BookListRequest& request);

    QTableWidget* table() const { return table_; }
    // Opens the row shown at `shownRow` (after sorting).
    void openShownRow(int shownRow);

private:
    const BookListRequest& request_;
    QTableWidget* table_;
};

} // namespace libraxis
