#include "ui/HelpWindow.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"
#include "platform/ProgramLocation.h"
#include "ui/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace libraxis {
namespace {

const char* const sectionProperty = "helpSection";

QString& guideOverride()
{
    static QString path;
    return path;
}

} // namespace

QString userGuidePath()
{
    if (!guideOverride().isEmpty())
        return QFileInfo(guideOverride()).isFile() ? guideOverride() : QString();
    // Installed in share/libraxis/guide beside the program; in the build tree, its copy of that layout.
    const std::string data = platform::programDataDirectory();
    if (data.empty())
        return {};
    const QString guide = QString::fromStdString(data) + QStringLiteral("/guide/user-guide.md");
    return QFileInfo(guide).isFile() ? QFileInfo(guide).canonicalFilePath() : QString();
}

void setUserGuidePathForTesting(const QString& path) { guideOverride() = path; }

void setHelpSection(QWidget* window, const QString& heading) { window->setProperty(sectionProperty, heading); }

QString helpSectionOf(const QWidget* window)
{
    if (const QVariant section = window->property(sectionProperty); section.isValid())
        return section.toString();
    // A window without a section of its own: the guide's heading that names its title.
    QString title = window->windowTitle();
    if (const qsizetype end = title.indexOf(QStringLiteral(" \u2014 ")); end >= 0)
        title.truncate(end);
    return title;
}

HelpWindow::HelpWindow(QWidget* owner, const QString& guidePath)
    : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName("helpWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(programTitle(replaceProductMacro(libraxis::text(TextId::HelpTitle))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_->setObjectName("guide");
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    // The pictures of the guide lie beside it.
    browser_->setSource(QUrl::fromLocalFile(guidePath), QTextDocument::MarkdownResource);
    const int line = browser_->fontMetrics().height();
    resize(line * 56, line * 44);
}

bool HelpWindow::showSection(const QString& heading)
{
    // A heading that is the text itself comes first ("Settings" is not "Repairing a settings file").
    QTextDocument* document = browser_->document();
    QTextBlock found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        const QString text = block.text().trimmed();
        if (text.compare(heading, Qt::CaseInsensitive) == 0) {
            found = block;
            break;
        }
        if (!found.isValid() && text.contains(heading, Qt::CaseInsensitive))
            found = block;
    }
    if (!found.isValid())
        return false;
    // From the end of the guide, making the heading visible brings it to the top of the window.
    QScrollBar* bar = browser_->verticalScrollBar();
    bar->setValue(bar->maximum());
    browser_->setTextCursor(QTextCursor(found));
    browser_->ensureCursorVisible();
    return true;
}

bool showHelp(QWidget* owner, const QString& heading, UserInterface& ui)
{
    const QString guide = userGuidePath();
    if (guide.isEmpty()) {
        messageBox(ui, TextId::HelpNotAvailable, MessageStyle::warning());
        return false;
    }
    // Only HelpWindow objects carry this name.
    auto* window = owner ? static_cast<HelpWindow*>(owner->findChild<QWidget*>("helpWindow", Qt::FindDirectChildrenOnly))
                         : nullptr;
    if (!window)
        window = new HelpWindow(owner, guide);
    window->show();
    window->raise();
    window->activateWindow();
    if (!heading.isEmpty()) {
        window->showSection(heading);
        // Once the window has its size the guide is laid out anew: the heading goes to the top again.
        QTimer::singleShot(0, window, [window, heading] { window->showSection(heading); });
    }
    return true;
}

KeysHelpDlg::KeysHelpDlg(QWidget* owner, const std::vector<std::pair<QString, QString>>& rows) : QDialog(owner)
{
    setObjectName("KeysHelpDlg");
    setWindowTitle(programTitle(libraxis::text(TextId::KeysHelpTitle)));
    setHelpSection(this, QStringLiteral("Keys"));
    auto* model = new QStandardItemModel(int(rows.size()), 2, this);
    model->setHorizontalHeaderLabels({toQString(libraxis::text(TextId::KeysHelpColumnCommand)), toQString(libraxis::text(TextId::KeysHelpColumnKey))});
    for (std::size_t row = 0; row < rows.size(); ++row) {
        model->setItem(int(row), 0, new QStandardItem(rows[row].first));
        model->setItem(int(row), 1, new QStandardItem(rows[row].second));
    }
    auto* view = new QTreeView(this);
    view->setObjectName("keys");
    view->setRootIsDecorated(false);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(true);
    view->resizeColumnToContents(0);
    view->setSortingEnabled(true);
    view->sortByColumn(-1, Qt::AscendingOrder);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const int line = fontMetrics().height();
    resize(line * 28, line * 24);
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // The main window's own F1 is a command of its table; here the dialogs'.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return false;
    showHelp(dialog, helpSectionOf(dialog), ui_);
    return true;
}

} // namespace libraxis
