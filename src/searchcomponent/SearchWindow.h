#pragma once
// The window of the search component: a pattern field searched as the user
// types, the scope, and the places found, grouped by book. Enter or a
// double click opens the book of a place at its page; on a book, at its
// first place. What it shows comes from the host (SearchHost), which keeps
// every place the user may not see out of the answer.

#include "common/TextId.h"
#include "search/SearchHost.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QTreeView;
class QModelIndex;

namespace libraxis {

class SearchWindow final : public QDialog {
public:
    // At most this many places are shown; a pattern with more asks for more letters.
    static constexpr std::size_t placesShown = 2000;

    SearchWindow(QWidget* parent, SearchHost& host, std::string contextText);

    // Runs the search for the field's text at once (typing runs it after a short pause).
    // After a database error it does nothing until the user tries again: a
    // server that is down would stall the window at every pause in typing.
    void searchNow();
    // Tries the database again with the field's text (the Try Again button).
    void tryAgain();
    // Opens what the row stands for: a place, or a book's first place.
    void openRow(const QModelIndex& index);

    QLineEdit* patternField() const { return pattern_; }
    QComboBox* scopeBox() const { return scope_; }
    QTreeView* results() const { return results_; }
    QLabel* status() const { return status_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    QStandardItemModel* model() const { return model_; }

    // The roles of the result rows: the place's number in places_ (-1 on a book row).
    static constexpr int placeRole = Qt::UserRole + 1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(TextId id) const;
    void showAnswer(const SearchAnswer& answer);
    void showStatus(const QString& text, bool isError);

    SearchHost& host_;
    std::string context_;
    QLineEdit* pattern_;
    QComboBox* scope_;
    QTreeView* results_;
    QLabel* status_;
    QPushButton* tryAgain_;
    QStandardItemModel* model_;
    QTimer* typing_;
    std::vector<SearchPlace> places_;
    std::string lastSearch_;
    bool databaseFailed_ = false;
};

} // namespace libraxis
