#pragma once
// The start-up picture: the installation's splash.bmp, or the program's own
// picture, with two centred lines (white on dark blue) over its lower edge,
// on a black window centred on the screen. The timer, a mouse click and the
// release of a key close it. While it is open, the windows that start-up
// opens wait for it (waitUntilSplashClosed), and a main window shown behind
// it leaves it on top.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class QTimer;

namespace libraxis {

class SplashWindow final : public QWidget {
public:
    // Owned by `owner` (may be null), so that it never outlives it; still a
    // window of its own.
    SplashWindow(const QString& firstLine, const QString& secondLine, const QPixmap& picture, QWidget* owner);
    ~SplashWindow() override;

    // The picture of the file at `nativePath` when it loads, else the
    // program's own.
    static QPixmap pictureFrom(const std::string& nativePath);
    // The program's own picture (a resource of the program).
    static QPixmap programPicture();

    // Shows the window centred on the screen; it closes itself after `seconds`.
    void showCentred(int seconds);

    const QString& firstLine() const { return firstLine_; }
    const QString& secondLine() const { return secondLine_; }
    const QPixmap& picture() const { return picture_; }
    // Where the lines are written: each line's band, in window coordinates.
    QRect lineRect(int line) const;
    // The splash that is open now; null when none is.
    static SplashWindow* current();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString firstLine_;
    QString secondLine_;
    QPixmap picture_;
    QFont lineFont_;
    int bandHeight_ = 20;
    int pictureLeft_ = 0;
    QTimer* timer_ = nullptr;
};

// Shows a splash over `owner` (see SplashWindow) and returns at once.
SplashWindow* showSplashWindow(QWidget* owner, const std::string& firstLine, const std::string& secondLine,
                               const std::string& bitmapPath, int seconds);

// Runs the program's events until no splash is open: a window that start-up
// opens comes after the splash, never over or under it.
void waitUntilSplashClosed();

} // namespace libraxis
