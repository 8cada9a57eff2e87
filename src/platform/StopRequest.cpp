/*
 * Keeps one process-wide flag that signals or ordinary code raise and long work polls, with a
 * scope object that swaps the handlers in and later puts the previous ones back.
 */
#include "platform/StopRequest.h"

#include <atomic>
#include <csignal>

namespace libraxis::platform {
namespace {

std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

constexpr int stopSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previousActions[3];

extern "C" void onStopRequestSignal(int signal)
{
    // exchange returns the earlier value, so a flag already raised by requestStop() or by a
    // different signal also leads into this branch.
    if (stopFlag.exchange(true)) {
        // Asked twice: the default of the signal ends the process now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

} // namespace

bool stopRequested() { return stopFlag.load(); }
void requestStop() { stopFlag.store(true); }
void clearStopRequest() { stopFlag.store(false); }

StopOnSignals::StopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = onStopRequestSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(stopSignals[i], &action, &previousActions[i]);
}

StopOnSignals::~StopOnSignals()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(stopSignals[i], &previousActions[i], nullptr);
}

} // namespace libraxis::platform
