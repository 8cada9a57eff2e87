#pragma once
// Driving modal windows from a test: a modal window blocks the test until it
// is closed, so what the user would do is set up before it opens.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace libraxis::test {

// Acts on the next modal window once it is shown.
inline void whenModalShows(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

} // namespace libraxis::test
