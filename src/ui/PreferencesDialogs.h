#pragma once
// The windows of the Options menu: the preferences (the initial label, view,
// sort and tool bar, and in the modes from distributor up the security
// filter), the settings (the notes file extension) and the directories of the
// installation (CD drive, application base and local base).

#include "port/UserInterface.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace libraxis {

class PreferencesDlg : public QDialog {
public:
    PreferencesDlg(QWidget* owner, const ViewPreferences& values) : PreferencesDlg(owner, values, false) {}
    // The values chosen; the filter as given when the window does not offer it.
    ViewPreferences values() const;

    QComboBox* labelBox() const { return label_; }
    QComboBox* viewBox() const { return view_; }
    QComboBox* filterBox() const { return filter_; } // null when not offered
    QComboBox* sortBox() const { return sort_; }
    QCheckBox* toolBarBox() const { return toolBar_; }

protected:
    PreferencesDlg(QWidget* owner, const ViewPreferences& values, bool offerFilter);

private:
    ViewPreferences given_;
    QComboBox* label_;
    QComboBox* view_;
    QComboBox* filter_ = nullptr;
    QComboBox* sort_;
    QCheckBox* toolBar_;
};

// The preferences of the modes from distributor up, with the security filter.
class PreferencesServiceDlg final : public PreferencesDlg {
public:
    PreferencesServiceDlg(QWidget* owner, const ViewPreferences& values) : PreferencesDlg(owner, values, true) {}
};

class SettingsDialog final : public QDialog {
public:
    SettingsDialog(QWidget* owner, const std::string& notesExtension);
    std::string notesExtension() const;
    QLineEdit* extensionField() const { return extension_; }

private:
    QLineEdit* extension_;
};

class ShowDirectoriesDlg final : public QDialog {
public:
    static constexpr int maxPathLength = 260;
    // Asks for a folder; an empty result when the chooser was cancelled.
    using FolderChooser = std::function<QString(QWidget* owner, const QString& caption, const QString& start)>;

    ShowDirectoriesDlg(QWidget* owner, const DirectoryChoices& directories);
    DirectoryChoices directories() const;
    QLineEdit* cdDriveField() const { return cdDrive_; }
    QLineEdit* appBaseField() const { return appBase_; }
    QLineEdit* localBaseField() const { return localBase_; }
    QPushButton* browseButton() const { return browse_; }
    // The desktop's folder chooser unless a test sets another.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

private:
    QLineEdit* cdDrive_;
    QLineEdit* appBase_;
    QLineEdit* localBase_;
    QPushButton* browse_;
    FolderChooser chooser_;
};

} // namespace libraxis
