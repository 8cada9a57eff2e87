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

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace libraxis
