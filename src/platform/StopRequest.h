#pragma once
// Whether the process was asked to stop (SIGTERM, SIGHUP, SIGINT: the end of
// the desktop session, a closed terminal, Ctrl+C, a service manager). Long
// work that changes the library asks between its steps and ends at a
// checkpoint, as the Stop button of its progress window does, instead of
// being killed in the middle or carrying out every remaining step first.
//
// The flag is set from a signal handler: it is a lock-free atomic, and
// requestStop() is safe to call there.

namespace libraxis::platform {

bool stopRequested();
void requestStop();
// Clears the flag (a new run of the same process, tests).
void clearStopRequest();

// Installs handlers of SIGTERM, SIGHUP and SIGINT that only set the flag, for
// the runs without an event loop; the handlers before them come back when the
// object goes. A second signal of the same kind ends the process as the
// signal's default would.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
};

} // namespace libraxis::platform
