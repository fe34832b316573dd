/*
 * Turns the first SIGINT or SIGTERM into a wake-up through an eventfd plus an armed deadline
 * timer, and ends the process with _exit on a second signal or when the timer's SIGALRM fires. The
 * handlers read only lock-free atomics and data published through them, and installHandlers makes
 * the timer and the eventfd before it installs any handler. Before exiting, endNow unlinks the
 * file of each armed slot in removals.
 */
#include "platform/dispatch/termination_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace dispatch {
namespace {

// What the handlers read: lock-free atomics, and plain data published through them before use.
std::atomic<int> firstSignal{0};
std::atomic<int> wakeFd{-1};
std::atomic<std::int64_t> graceNs{0};
timer_t deadlineTimer{};

// claimed reserves a slot between threads; armed, stored with release after the fields are
// written, tells the handler they are complete.
struct Removal {
    std::atomic<bool> claimed{false};  // taken by a RemovedAtForcedExit
    std::atomic<bool> armed{false};    // path, device and inode are written
    char path[PATH_MAX] = {};
    dev_t device = 0;
    ino_t inode = 0;
};
std::array<Removal, 4> removals;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

// Only async-signal-safe calls from here on.
[[noreturn]] void endNow(int status) {
    for (auto& removal : removals) {
        if (!removal.armed.load(std::memory_order_acquire)) continue;
        struct stat now {};
        // The file is unlinked only when the path still names the same device and inode.
        if (::lstat(removal.path, &now) == 0 && now.st_dev == removal.device && now.st_ino == removal.inode) {
            ::unlink(removal.path);
        }
    }
    ::_exit(status);
}

void onTerminationSignal(int number) {
    int none = 0;
    // Only the first signal swaps its number in for 0; any later one exits at once, e.g. SIGTERM
    // (15) with status 143.
    if (!firstSignal.compare_exchange_strong(none, number)) endNow(128 + number);
    const int savedErrno = errno;
    const std::int64_t grace = graceNs.load();
    itimerspec when{};
    // E.g. a grace of 2500 ms is 2'500'000'000 ns: 2 s and 500'000'000 ns. A zero grace leaves
    // it_value zero, which leaves the timer disarmed.
    when.it_value.tv_sec = static_cast<time_t>(grace / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(grace % 1'000'000'000);
    ::timer_settime(deadlineTimer, 0, &when, nullptr);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd.load(), &one, sizeof one);
    // Restored because timer_settime and write may change errno under the interrupted code.
    errno = savedErrno;
}

void onDeadline(int) { endNow(128 + firstSignal.load()); }

bool installHandlers() {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    // If either the timer or the eventfd cannot be made, no handler is installed.
    if (::timer_create(CLOCK_MONOTONIC, &event, &deadlineTimer) != 0) return false;
    // The eventfd stays open for the life of the process: a handler may write to it at any time.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return false;
    wakeFd.store(fd);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onDeadline;
    ::sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onTerminationSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

}  // namespace

bool TerminationSignals::install(std::chrono::milliseconds grace) {
    graceNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(grace).count());
    static std::once_flag once;
    static bool installed = false;
    // Handlers are installed at most once; a failed first attempt is not retried, so later calls
    // answer false too.
    std::call_once(once, [] { installed = installHandlers(); });
    return installed;
}

int TerminationSignals::openWakeDescriptor() {
    const int fd = wakeFd.load();
    // A duplicate, so the caller's close never touches the descriptor the handler writes to.
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int TerminationSignals::received() { return firstSignal.load(); }

TerminationSignalsBlocked::TerminationSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

TerminationSignalsBlocked::~TerminationSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

RemovedAtForcedExit::RemovedAtForcedExit(const std::filesystem::path& path) {
    struct stat now {};
    const std::string& text = path.native();
    // A path that is too long, or one lstat cannot reach, stays unlisted with slot_ at -1.
    if (text.size() >= PATH_MAX || ::lstat(text.c_str(), &now) != 0) return;
    for (int i = 0; i < static_cast<int>(removals.size()); ++i) {
        Removal& removal = removals[static_cast<std::size_t>(i)];
        if (removal.claimed.exchange(true)) continue;
        std::memcpy(removal.path, text.c_str(), text.size() + 1);
        removal.device = now.st_dev;
        removal.inode = now.st_ino;
        removal.armed.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovedAtForcedExit::~RemovedAtForcedExit() {
    if (slot_ < 0) return;
    Removal& removal = removals[static_cast<std::size_t>(slot_)];
    // Disarmed before release, so the handler stops reading this path before a new claimant
    // overwrites it.
    removal.armed.store(false, std::memory_order_release);
    removal.claimed.store(false);
}

}  // namespace dispatch
