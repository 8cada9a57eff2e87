#include "ui/SplashWindow.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace libraxis {

namespace {

// The colour behind the two lines.
const QColor bandColour(51, 51, 153);
// Below the second line the picture shows this much.
constexpr int bottomMargin = 4;
// The smallest height of a line's band, as the picture's layout expects.
constexpr int smallestBand = 20;

QPointer<SplashWindow>& openSplash()
{
    static QPointer<SplashWindow> splash;
    return splash;
}

QScreen* screenFor(const QWidget* owner)
{
    if (owner && owner->screen())
        return owner->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

SplashWindow::SplashWindow(const QString& firstLine, const QString& secondLine, const QPixmap& picture,
                           QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      firstLine_(firstLine), secondLine_(secondLine), picture_(picture.isNull() ? programPicture() : picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("splash");
    setAccessibleName(firstLine_);
    setFocusPolicy(Qt::StrongFocus);
    lineFont_ = font();
    lineFont_.setPointSize(10);
    const QFontMetrics metrics(lineFont_);
    bandHeight_ = std::max(smallestBand, metrics.height() + 4);
    // The lines keep a margin of two average characters on either side; a
    // picture narrower than them widens the window, never cuts a line.
    const int margin = 2 * metrics.averageCharWidth();
    const int lines = std::max(metrics.horizontalAdvance(firstLine_), metrics.horizontalAdvance(secondLine_));
    int width = std::max(picture_.width(), lines + 2 * margin + 2); // 2: rounding of the advances
    if (const QScreen* screen = screenFor(owner))
        width = std::min(width, std::max(picture_.width(), screen->availableGeometry().width()));
    const int height = std::max(picture_.height(), 2 * bandHeight_ + bottomMargin);
    pictureLeft_ = (width - picture_.width()) / 2;
    setFixedSize(width, height);
    if (owner)
        owner->installEventFilter(this);
}

SplashWindow::~SplashWindow() = default;

QPixmap SplashWindow::programPicture()
{
    return QPixmap(QStringLiteral(":/libraxis/images/splash.png"));
}

QPixmap SplashWindow::pictureFrom(const std::string& nativePath)
{
    QPixmap picture;
    if (!nativePath.empty() && QFileInfo(toQString(nativePath)).isFile())
        picture.load(toQString(nativePath));
    return picture.isNull() ? programPicture() : picture;
}

QRect SplashWindow::lineRect(int line) const
{
    const int top = height() - bottomMargin - (2 - line) * bandHeight_;
    return QRect(0, top, width(), bandHeight_);
}

SplashWindow* SplashWindow::current()
{
    SplashWindow* splash = openSplash();
    return splash && splash->isVisible() ? splash : nullptr;
}

void SplashWindow::showCentred(int seconds)
{
    const QScreen* screen = screenFor(parentWidget());
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    openSplash() = this;
    timer_ = new QTimer(this); // stopped with the window
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    timer_->start(std::max(0, seconds) * 1000);
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(pictureLeft_, 0, picture_);
    painter.setFont(lineFont_);
    const int margin = 2 * QFontMetrics(lineFont_).averageCharWidth();
    const QString lines[] = {firstLine_, secondLine_};
    for (int line = 0; line < 2; ++line) {
        const QRect band = lineRect(line);
        painter.fillRect(band, bandColour);
        painter.setPen(Qt::white);
        const QRect text = band.adjusted(margin, 0, -margin, 0);
        painter.drawText(text, Qt::AlignCenter,
                         QFontMetrics(lineFont_).elidedText(lines[line], Qt::ElideMiddle, text.width()));
    }
}

void SplashWindow::mousePressEvent(QMouseEvent*)
{
    close();
}

void SplashWindow::keyReleaseEvent(QKeyEvent* event)
{
    // The release, not the press: the key that closes the splash must not
    // reach the window that comes after it.
    if (!event->isAutoRepeat())
        close();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The main window shown behind the splash leaves it on top, also on a
    // display without a window manager to keep it there.
    if (watched == parentWidget() && event->type() == QEvent::Show && isVisible())
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
        });
    return QWidget::eventFilter(watched, event);
}

SplashWindow* showSplashWindow(QWidget* owner, const std::string& firstLine, const std::string& secondLine,
                               const std::string& bitmapPath, int seconds)
{
    auto* splash = new SplashWindow(toQString(firstLine), toQString(secondLine), SplashWindow::pictureFrom(bitmapPath),
                                    owner);
    splash->showCentred(seconds);
    return splash;
}

void waitUntilSplashClosed()
{
    while (SplashWindow::current())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace libraxis
