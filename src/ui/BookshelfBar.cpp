#include "ui/BookshelfBar.h"

#include "common/Constants.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace libraxis {

BookshelfBar::BookshelfBar(BookshelfManager& library, QWidget* parent)
    : QToolBar(parent), library_(library)
{
    setObjectName("bookshelves");
    setMovable(false);
    setIconSize(QSize(40, 40));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void BookshelfBar::numberAndLoad()
{
    unsigned long n = 0;
    for (BookshelfRecord& shelf : library_.shelves())
        shelf.setCmdId(BASE_TOOL_BAR_CMD_ID + n++);
    synchronize();
}

QIcon BookshelfBar::iconOf(const BookshelfRecord& shelf) const
{
    // The standard bookshelf picture stands in for a missing or unreadable bitmap.
    QIcon icon;
    if (const QString path = toQString(shelf.bitmapPath()); !path.isEmpty() && QFile::exists(path))
        icon = QIcon(path);
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DirHomeIcon);
    return icon;
}

QAction* BookshelfBar::buttonOf(const BookshelfRecord* shelf) const
{
    const auto found = buttons_.find(shelf);
    return found == buttons_.end() ? nullptr : found->second;
}

void BookshelfBar::synchronize()
{
    std::vector<const BookshelfRecord*> wanted;
    for (const BookshelfRecord& shelf : library_.shelves())
        if (shelf.active)
            wanted.push_back(&shelf);
    // Buttons of bookshelves that are gone or deleted go first; their records
    // may be destroyed already, so they are only compared, never read.
    for (auto it = buttons_.begin(); it != buttons_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            removeAction(it->second);
            delete it->second;
            it = buttons_.erase(it);
        } else {
            ++it;
        }
    }
    // Each button at its bookshelf's position, with its current picture and texts.
    for (std::size_t position = 0; position < wanted.size(); ++position) {
        const BookshelfRecord* shelf = wanted[position];
        QAction*& button = buttons_[shelf];
        if (!button) {
            button = new QAction(this);
            button->setCheckable(true);
            connect(button, &QAction::triggered, this, [this, button](bool) {
                // A latched button stays latched; the bookshelf shown decides.
                latch(library_.getActiveBookshelf());
                if (onPressed)
                    onPressed(button->data().toULongLong());
            });
        }
        button->setIcon(iconOf(*shelf));
        // The same name the bookshelf list shows.
        button->setText(toQString(shelf->displayName()));
        button->setToolTip(toQString(shelf->description));
        // The command id is read when the button is pressed: a bookshelf keeps its button when renumbered.
        button->setData(QVariant::fromValue<qulonglong>(shelf->cmdId));
        const QList<QAction*> shown = actions();
        const auto at = qsizetype(position);
        if (at >= shown.size() || shown[at] != button)
            insertAction(at < shown.size() ? shown[at] : nullptr, button);
    }
    latch(library_.getActiveBookshelf());
}

void BookshelfBar::latch(const BookshelfRecord* shelf)
{
    for (const auto& [owner, button] : buttons_)
        button->setChecked(owner == shelf);
}

} // namespace libraxis
