#pragma once
// The windows of the user's own annotations: the three favorites windows
// (open, edit, delete) on one base, the comment window with its six yes/no
// answers, and the document colours window with its four swatches, whose
// colours are chosen in the desktop's colour window.

#include "port/UserInterface.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTreeView;

namespace libraxis {

// The favorites as the windows list them: Name, Bookshelf, Book, Page.
class FavoritesModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<FavoriteRow> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<FavoriteRow> rows_;
};

// The list of favorites with the window's action button. The button, Enter
// and a double click run DoEnter on the selected favorite; with none
// selected they do nothing (the button is disabled then).
class BaseFavoritesDlg : public QDialog {
public:
    BaseFavoritesDlg(QWidget* owner, const FavoritesRequest& request, const QString& buttonText);

    // The row of the request's list that is selected; nothing when none is.
    std::optional<std::size_t> selectedRow() const;
    void selectRow(std::size_t row);
    // Shows the request's rows again, keeping the selection where it can.
    void refresh();

    QTreeView* list() const { return list_; }
    QPushButton* actionButton() const { return button_; }

protected:
    // Enter, a double click or the button on a selected favorite.
    virtual void DoEnter(std::size_t row) { DoButtonEvent(row); }
    virtual void DoSelected() {}
    virtual void DoButtonEvent(std::size_t row) = 0;

    const FavoritesRequest& request() const { return request_; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enter();

    const FavoritesRequest& request_;
    FavoritesModel* model_;
    QSortFilterProxyModel* sorted_;
    QTreeView* list_;
    QPushButton* button_;
};

class OpenFavoritesDlg final : public BaseFavoritesDlg {
public:
    OpenFavoritesDlg(QWidget* owner, const FavoritesRequest& request);
    std::optional<std::size_t> chosen() const { return chosen_; }

protected:
    void DoButtonEvent(std::size_t row) override;

private:
    std::optional<std::size_t> chosen_;
};

// Edit and Delete: the request acts on the row; the window stays open.
class EditFavoritesDlg final : public BaseFavoritesDlg {
public:
    EditFavoritesDlg(QWidget* owner, const FavoritesRequest& request);

protected:
    void DoButtonEvent(std::size_t row) override;
};

class DeleteFavoritesDlg final : public BaseFavoritesDlg {
public:
    DeleteFavoritesDlg(QWidget* owner, const FavoritesRequest& request);

protected:
    void DoButtonEvent(std::size_t row) override;
};

// The comment window: the entry's title, document number, revision and file
// name; per answer its question, a yes and a no button and a remark; the comment.
class CommentDlg final : public QDialog {
public:
    CommentDlg(QWidget* owner, const CommentFields& fields);
    // The shown texts with the edited answers, remarks and comment.
    CommentFields fields() const;

    QRadioButton* yesButton(std::size_t answer) const { return yes_[answer]; }
    QRadioButton* noButton(std::size_t answer) const { return no_[answer]; }
    QLineEdit* remarkEntry(std::size_t answer) const { return remarks_[answer]; }
    QLineEdit* commentEntry() const { return comment_; }

private:
    CommentFields shown_;
    std::array<QRadioButton*, CommentFields::answerCount> yes_{};
    std::array<QRadioButton*, CommentFields::answerCount> no_{};
    std::array<QLineEdit*, CommentFields::answerCount> remarks_{};
    QLineEdit* comment_;
};

// The document colours: four swatches, each with its change button, which
// opens the desktop's colour window preset with the swatch's colour.
class DocColorsDlg final : public QDialog {
public:
    enum Swatch { hypertext = 0, matchForeground = 1, windowBackground = 2, windowText = 3 };

    DocColorsDlg(QWidget* owner, const ColorChoices& colors);

    void setColor(int swatch, const QColor& color);
    QColor color(int swatch) const;
    void setHypertextColor(const QColor& color) { setColor(hypertext, color); }
    void setMatchForegroundColor(const QColor& color) { setColor(matchForeground, color); }
    void setWindowBackgroundColor(const QColor& color) { setColor(windowBackground, color); }
    void setWindowTextColor(const QColor& color) { setColor(windowText, color); }
    QColor getHypertextColor() const { return color(hypertext); }
    QColor getMatchForegroundColor() const { return color(matchForeground); }
    QColor getWindowBackgroundColor() const { return color(windowBackground); }
    QColor getWindowTextColor() const { return color(windowText); }
    // The four colours as they will be written.
    std::array<RgbColor, 4> colors() const;

    // Opens the colour window for a swatch; the swatch takes the colour chosen with OK.
    void change(int swatch);
    QLabel* swatchLabel(int swatch) const { return swatches_[std::size_t(swatch)]; }
    QPushButton* changeButton(int swatch) const { return buttons_[std::size_t(swatch)]; }

private:
    std::array<QLabel*, 4> swatches_{};
    std::array<QPushButton*, 4> buttons_{};
    std::array<QLabel*, 4> labels_{};
};

} // namespace libraxis
