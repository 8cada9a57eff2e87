#pragma once
// The general-purpose windows that every part of the program opens through
// the user-interface port: a one-line entry, a list with an optional check
// box, a two-button question, a progress window with a Cancel button that
// only raises a flag, and the window that asks where a bookshelf data file is.

#include "port/UserInterface.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace libraxis {

QString toQString(const std::string& text);
std::string fromQString(const QString& text);

// A window's title that ends with the program's name: the name alone for an
// empty title (or the name itself), else "Title — Name". The platform then
// adds nothing (the application's display name is the program's name).
QString programTitle(const std::string& ownTitle = {});

class OneLineEntryDlg : public QDialog {
public:
    // An empty prompt keeps the window's own prompt.
    OneLineEntryDlg(const std::string& title, const std::string& prompt, QWidget* owner);
    void setEntry(const std::string& text);
    std::string getEntry() const;
    void setPassword(bool hidden);

private:
    QLineEdit* entry_;
};

// Where files go: a folder typed in the entry or picked with Browse, which
// opens the desktop's folder chooser at the entered folder.
class LocationDlg : public QDialog {
public:
    // Asks for a folder: the caption and the folder the chooser starts at;
    // an empty result when the chooser was cancelled.
    using FolderChooser = std::function<QString(QWidget* owner, const QString& caption, const QString& start)>;

    LocationDlg(const std::string& title, const std::string& prompt, QWidget* owner);
    void setEntry(const std::string& text);
    std::string getEntry() const;
    QPushButton* browseButton() const { return browse_; }
    // The desktop's folder chooser unless a test sets another.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    void browse();

private:
    QLineEdit* entry_;
    QPushButton* browse_;
    FolderChooser chooser_;
};

class ListDlg : public QDialog {
public:
    // An empty check label leaves the check box hidden.
    ListDlg(QWidget* owner, const std::string& title, const std::string& checkLabel);
    void add(const std::string& text);
    // The line above the list; an empty text hides it.
    void setPrompt(const std::string& text);
    void selectRow(std::size_t row);
    std::vector<std::size_t> selectedRows() const;
    bool isChecked() const;
    QListWidget* list() const { return list_; }

private:
    QLabel* prompt_;
    QListWidget* list_;
    QCheckBox* check_;
};

// Button 1 closes with result 1, button 2 with result 2.
class MyMessageBox : public QDialog {
public:
    MyMessageBox(QWidget* owner, const std::string& title, const std::string& message, const std::string& button1,
                 const std::string& button2);
    void setMessage(const std::string& text);

private:
    QLabel* message_;
};

// Cancel and the close request set the cancelled flag and leave the window
// open: the opener tests the flag between its steps and closes the window.
class ProgressBar2 : public QDialog {
public:
    ProgressBar2(QWidget* owner, const std::string& title);
    void setStatusLine(const std::string& text);
    void setRange(unsigned short low, unsigned short high);
    void setStep(unsigned short n) { step_ = n; }
    void step();
    bool cancelled() const { return cancelled_; }
    void cancel() { cancelled_ = true; }

protected:
    void reject() override { cancel(); }
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* status_;
    QProgressBar* bar_;
    unsigned short step_ = 1;
    bool cancelled_ = false;
};

class FindBookshelfFileDlg : public QDialog {
public:
    explicit FindBookshelfFileDlg(QWidget* owner);
    void setTitle(const std::string& text);
    void setDescription(const std::string& text);
    void setMessage(const std::string& text);
    void setEntry(const std::string& text);
    std::string getEntry() const;

private:
    QLabel* title_;
    QLabel* description_;
    QLabel* message_;
    QLineEdit* entry_;
};

// The change-password window: the new password twice. OK stays disabled
// while either field is empty. OK with two different texts tells
// `mismatch` (without one, a message box shows text 10219) and leaves the
// window open with its fields, the repetition selected for typing again.
class ChangePasswordDlg : public QDialog {
public:
    explicit ChangePasswordDlg(QWidget* owner, std::function<void()> mismatch = {});
    std::string first() const;
    std::string second() const;
    QPushButton* okButton() const { return ok_; }

    void accept() override;

private:
    void updateOk();

    QLineEdit* first_;
    QLineEdit* second_;
    QPushButton* ok_ = nullptr;
    std::function<void()> mismatch_;
};

// The lite-mode start-up window with its "do not show again" box.
class LiteStartupDlg : public QDialog {
public:
    LiteStartupDlg(QWidget* owner, bool doNotShowAgain);
    bool doNotShowAgain() const;

private:
    QCheckBox* box_;
};

// The about window: the program's icon, its name and owner, the installed
// version and release, and the mode.
class AboutDialog : public QDialog {
public:
    AboutDialog(QWidget* owner, const AboutRequest& request);
};

} // namespace libraxis
