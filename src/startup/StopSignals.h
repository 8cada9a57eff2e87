#pragma once
// Ends the window run in order when the program is asked to stop (SIGTERM,
// SIGHUP, SIGINT: a desktop session that ends without a session manager, a
// closed terminal, Ctrl+C): the event loop returns, and the main window saves
// what it keeps as on every other way of ending.

#include <QObject>

class QSocketNotifier;

namespace libraxis {

class StopSignals final : public QObject {
public:
    // Installs the handlers; the signals quit the application's event loop.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // True once a signal came. A signal during start-up ends the windows
    // start-up shows; the run then ends instead of entering its event loop.
    bool requested() const { return requested_; }

private:
    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};

} // namespace libraxis
