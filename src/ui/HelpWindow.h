#pragma once
// Help: the user guide (docs/user-guide.md, installed as
// share/libraxis/user-guide.md) shown in a window of the program, opened at
// the section of the window the user asks from; the keys window, which lists
// the shortcuts of the command table; and F1 in every dialog.

#include "port/UserInterface.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QTextBrowser;

namespace libraxis {

// Where the user guide is: beside an installed program
// (<prefix>/share/libraxis/user-guide.md next to <prefix>/bin), else in the
// source tree the program was built from; empty when neither has it.
QString userGuidePath();
// Tests name another guide (an empty text: the usual places again).
void setUserGuidePathForTesting(const QString& path);

// The heading of the guide that F1 opens for a window.
void setHelpSection(QWidget* window, const QString& heading);
QString helpSectionOf(const QWidget* window);

// Opens the guide at the first heading that holds `heading` (the start when
// empty) in a help window of `owner` (one per owner, so that the help of a
// dialog stays usable beside it). When the guide is not installed, message
// 10246 says so through `ui`. False then.
bool showHelp(QWidget* owner, const QString& heading, UserInterface& ui);

class HelpWindow final : public QWidget {
public:
    HelpWindow(QWidget* owner, const QString& guidePath);
    // Scrolls to the first heading that holds `heading`; false when none does.
    bool showSection(const QString& heading);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// The keys of the window's commands: one row per command, its label and its keys.
class KeysHelpDlg final : public QDialog {
public:
    KeysHelpDlg(QWidget* owner, const std::vector<std::pair<QString, QString>>& rows);
};

// F1 in a dialog opens the guide at the dialog's section.
class HelpKeyFilter final : public QObject {
public:
    HelpKeyFilter(UserInterface& ui, QObject* parent) : QObject(parent), ui_(ui) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserInterface& ui_;
};

} // namespace libraxis
