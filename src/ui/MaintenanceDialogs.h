#pragma once
// The windows of bookshelf maintenance: the add-bookshelf window (a name and
// a data file, chosen with Browse in the desktop's file window).

#include "port/UserInterface.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace libraxis {

class AddNewBookshelfDlg final : public QDialog {
public:
    // Asks for a data file; an empty result when the file window was cancelled.
    using FileChooser = std::function<QString(QWidget* owner, const QString& caption, const QString& start)>;

    AddNewBookshelfDlg(QWidget* owner, const NewBookshelf& preset);
    NewBookshelf entered() const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* fileField() const { return file_; }
    QPushButton* browseButton() const { return browse_; }
    // The desktop's file window unless a test sets another.
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void browse();
    // Where Browse starts when the field names no directory.
    void setStartDirectory(const QString& directory) { start_ = directory; }

private:
    QLineEdit* name_;
    QLineEdit* file_;
    QPushButton* browse_;
    FileChooser chooser_;
    QString start_;
};

} // namespace libraxis
