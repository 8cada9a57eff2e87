#include "StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/StopRequest.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace libraxis {

namespace {

// A signal handler may only write to a descriptor: the event loop reads the other end.
int signalPipe[2] = {-1, -1};
constexpr int stopSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void onStopSignal(int)
{
    // A run that changes the library ends at its next checkpoint.
    platform::requestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        requested_ = true;
        QCoreApplication::exit(0); // unlike quit(), also ends the loops of open dialogs
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : stopSignals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (const int signal : stopSignals)
        ::signal(signal, SIG_DFL);
    delete notifier_;
    for (int& end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace libraxis
