#pragma once
// The windows of the installation commands: the confirmation before a
// release is installed, the summary after releases or packages were applied
// (with the update log in a details window), and the window that asks where
// packages come from and where they are unpacked; and the list of the
// installed releases.
//
// The confirmation and the package locations share one rule: when the last
// installation did not end well (`previousOK` clear) OK stays disabled until
// the user resets the status to "OK".

#include "port/UserInterface.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace libraxis {

// Shows a document in its viewer without waiting for the viewer to end;
// false when no viewer could show it.
using DocumentViewer = std::function<bool(const std::string& path)>;

class NewReleaseProcessingDlg : public QDialog {
public:
    // Without a viewer the Release Notes button says that no viewer is available.
    NewReleaseProcessingDlg(QWidget* owner, const ReleaseConfirmationRequest& request, DocumentViewer viewer = {});

    std::string statusText() const;
    // Sets the status to "OK" and enables OK.
    void reset();
    // Shows the release notes in their viewer, or a warning when none can show them.
    void showReleaseNotes();

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* releaseNotesButton() const { return notes_; }

private:
    QLabel* status_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* reset_;
    QPushButton* notes_;
    std::string notesPath_;
    DocumentViewer viewer_;
};

// The update logs of a run, one page each (a release chain writes one per
// release): the log's header and one row per command. The pages are tabs
// named after their logs; a single log has no tab bar.
class DetailsDlg : public QDialog {
public:
    static constexpr int changeIdColumn = 0;
    static constexpr int reasonColumn = 1;
    static constexpr int resultColumn = 2;
    static constexpr int messageColumn = 3;

    DetailsDlg(QWidget* owner, const std::vector<std::string>& updateLogPaths);
    DetailsDlg(QWidget* owner, const std::string& updateLogPath)
        : DetailsDlg(owner, std::vector<std::string>{updateLogPath})
    {
    }

    int logCount() const { return int(pages_.size()); }
    // The page's tab text: the log's file name without its extension.
    std::string logTitle(int log) const;
    // False when the log could not be read; message() then says why.
    bool logRead(int log = 0) const { return pages_.at(std::size_t(log)).read; }
    std::string message(int log = 0) const;
    QTableWidget* table(int log = 0) const { return pages_.at(std::size_t(log)).table; }
    QTabWidget* pages() const { return tabs_; }

private:
    struct Page {
        QLabel* message = nullptr;
        QTableWidget* table = nullptr;
        bool read = false;
    };
    QWidget* makePage(const std::string& updateLogPath);

    QTabWidget* tabs_;
    std::vector<Page> pages_;
};

class PostProcessingDlg : public QDialog {
public:
    PostProcessingDlg(QWidget* owner, const ProcessingSummary& summary);

    // Opens the details window on the update logs.
    void showDetails();
    std::string statusText() const;
    // The count shown in the label named "commands", "skipped", "rejected" or "failed".
    std::string shownCount(const char* name) const;

    QPushButton* detailsButton() const { return details_; }
    QPushButton* closeButton() const { return close_; }

private:
    QLabel* status_;
    QPushButton* details_;
    QPushButton* close_;
    std::vector<std::string> updateLogPaths_;
};

class PackageLocationsDlg : public QDialog {
public:
    PackageLocationsDlg(QWidget* owner, const PackageLocations& locations, bool previousOK);

    // The directories as edited and the status.
    PackageLocations locations() const;
    std::string statusText() const;
    // Sets the status to "OK", enables OK and disables itself.
    void reset();

    QLineEdit* packageDirectoryEntry() const { return packageDirectory_; }
    QLineEdit* workDirectoryEntry() const { return workDirectory_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* resetButton() const { return reset_; }

private:
    QLineEdit* packageDirectory_;
    QLineEdit* workDirectory_;
    QLabel* status_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* reset_;
};

// The installed releases, one row each: release identifier, name and
// installation date, in the font of the main window's tree.
class ViewCDListDlg : public QDialog {
public:
    ViewCDListDlg(QWidget* owner, const std::vector<InstalledReleaseRow>& rows);

    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

} // namespace libraxis
