#pragma once
// What SIGINT and SIGTERM do to the process. The first signal asks for an orderly end: it wakes the
// main loop (MainQueue::quitOnTerminationSignals), which quits with status 128 + the signal's number
// so that the program shuts down in order. It also starts a deadline: a process still running
// `grace` after the first signal ends at once, with that status, and a second signal ends it at once
// with 128 + its own number. An orderly end waits for the JavaScript thread, which a script in an
// endless loop never gives back, and for the main thread, which a long task may hold; the deadline
// bounds both.
//
// Ending at once skips every destructor and every wait. What the program keeps on disk does not need
// them: each write of the activity store is one SQLite transaction, which a process that dies half
// way leaves uncommitted (the next open keeps only committed transactions); a download streams into the
// container's hidden temporary-items folder and only a finished file is moved into place, so a cut
// one is a stray temporary file that the next look at the container removes once it is stale; the
// device profile is only read. The files listed with RemovedAtForcedExit (the control socket) are
// removed first, so that no later client finds a socket without a host.
//
// The handlers are installed once per process, from the main thread. The signals are taken on the
// main thread: the thread host makes its threads with them blocked (TerminationSignalsBlocked), so
// that none lands on a thread that a script holds in a loop.

#include <signal.h>

#include <chrono>
#include <filesystem>

namespace dispatch {

class TerminationSignals {
public:
    // Installs the handlers (a later call changes only the grace); false when they cannot be.
    static bool install(std::chrono::milliseconds grace);
    // A new descriptor, the caller's to close, that becomes readable at the first signal (an eventfd);
    // -1 before a successful install or when none can be made.
    static int openWakeDescriptor();

    // The number of the first termination signal, 0 before one came.
    static int received();
};

// While it lives, the calling thread blocks SIGINT, SIGTERM and the deadline's SIGALRM, and so does
// every thread it makes meanwhile (they keep them blocked for good).
class TerminationSignalsBlocked {
public:
    TerminationSignalsBlocked();
    ~TerminationSignalsBlocked();
    TerminationSignalsBlocked(const TerminationSignalsBlocked&) = delete;
    TerminationSignalsBlocked& operator=(const TerminationSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// While it lives, the file at `path` (as it is now: the same device and inode) is removed when a
// termination signal ends the process at once. A few at a time; one past that is not listed.
class RemovedAtForcedExit {
public:
    explicit RemovedAtForcedExit(const std::filesystem::path& path);
    ~RemovedAtForcedExit();
    RemovedAtForcedExit(const RemovedAtForcedExit&) = delete;
    RemovedAtForcedExit& operator=(const RemovedAtForcedExit&) = delete;

private:
    int slot_ = -1;
};

}  // namespace dispatch
