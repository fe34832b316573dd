#include "platform/dispatch/run_loop.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/steady_timer.hpp>
#include <memory>
#include <thread>

namespace dispatch::detail {
namespace {

using Clock = std::chrono::steady_clock;

// How often the watching follower looks for tasks held up behind busy threads.
constexpr auto watchInterval = std::chrono::milliseconds(2);
// How long a loop starts no task, with nothing queued or running, before its watcher sleeps too.
constexpr auto idleBeforeParking = std::chrono::milliseconds(20);

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

RunLoop::RunLoop(std::chrono::microseconds spin) : spin_(spin) {}

void RunLoop::post(Task task) { postVia(context_.get_executor(), std::move(task)); }

void RunLoop::postDelayed(Task task, std::chrono::milliseconds delay) {
    auto timer = std::make_shared<asio::steady_timer>(context_, delay);
    timer->async_wait([timer, task = std::move(task)](const std::error_code& error) mutable {
        if (!error) {
            std::move(task)();
        }
    });
}

void RunLoop::run() {
    if (led_.exchange(true, std::memory_order_acq_rel)) {
        follow();
    } else {
        lead(Clock::time_point::max());
        led_.store(false, std::memory_order_release);
    }
}

bool RunLoop::runUntil(Clock::time_point deadline) {
    led_.store(true, std::memory_order_release);
    bool answer = lead(deadline);
    led_.store(false, std::memory_order_release);
    return answer;
}

bool RunLoop::lead(Clock::time_point deadline) {
    auto guard = asio::make_work_guard(context_);
    awake_.fetch_add(1);
    auto idleSince = Clock::now();
    bool byStop = true;
    while (!stopped()) {
        if (context_.poll_one() > 0) {
            idleSince = Clock::now();
            continue;
        }
        spinForWork(std::min(deadline, idleSince + spin_));
        auto now = Clock::now();
        if (now >= deadline) {
            byStop = stopped();
            break;
        }
        // Something was queued within the spin window: take it without sleeping. (It may belong to a
        // strand busy on another thread; then the window simply runs out.)
        if (now < idleSince + spin_ && queued_.load(std::memory_order_acquire) > 0) {
            continue;
        }
        if (stopped()) {
            break;
        }
        // Nothing came: block until a task, a timer or stop() arrives.
        if (deadline == Clock::time_point::max()) {
            context_.run_one();
        } else {
            context_.run_one_until(deadline);
        }
        idleSince = Clock::now();
    }
    awake_.fetch_sub(1);
    return byStop;
}

void RunLoop::follow() {
    auto guard = asio::make_work_guard(context_);
    while (!stopped()) {
        {
            std::unique_lock lock(followersMutex_);
            ++sleepingFollowers_;
            bool isWatcher = false;
            while (!stopped()) {
                if (wakeUps_ > 0) {
                    --wakeUps_;
                    break;
                }
                if (allBusyForAWhile()) {
                    break;
                }
                const bool idle = idleForAWhile();
                if (!isWatcher && watcher_ != Watcher::Present && !idle) {
                    isWatcher = true;
                    setWatcher(Watcher::Present);
                }
                if (isWatcher && !idle) {
                    followersWake_.wait_for(lock, watchInterval);
                    continue;
                }
                if (isWatcher) {
                    isWatcher = false;
                    setWatcher(Watcher::None);
                }
                // Park. The count goes up before the loop is looked at again, and a starting task
                // raises `running_` before it reads the count (both sequentially consistent): either
                // that task sees this follower parked and wakes a watcher, or this sees the task.
                parked_.fetch_add(1, std::memory_order_seq_cst);
                if (!idleForAWhile() && watcher_ == Watcher::None) {
                    parked_.fetch_sub(1, std::memory_order_seq_cst);
                    continue;
                }
                followersWake_.wait(lock);
                parked_.fetch_sub(1, std::memory_order_seq_cst);
            }
            --sleepingFollowers_;
            // Off to work: a watcher (or a follower woken to become one) hands the role on.
            if (isWatcher || watcher_ == Watcher::Called) {
                if (parked_.load(std::memory_order_seq_cst) > 0 && !idleForAWhile()) {
                    setWatcher(Watcher::Called);
                    followersWake_.notify_one();
                } else {
                    setWatcher(Watcher::None);
                }
            }
        }
        awake_.fetch_add(1);
        auto idleSince = Clock::now();
        while (!stopped()) {
            if (context_.poll_one() > 0) {
                idleSince = Clock::now();
                continue;
            }
            if (Clock::now() - idleSince > spin_) break;
            pause();
        }
        awake_.fetch_sub(1);
    }
}

void RunLoop::noteTaskStarted() {
    queued_.fetch_sub(1, std::memory_order_relaxed);
    running_.fetch_add(1, std::memory_order_seq_cst);
    lastTaskStartNs_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    // The loop was idle and its followers all sleep without a time limit: one of them watches again.
    if (parked_.load(std::memory_order_seq_cst) > 0 && !watching_.load(std::memory_order_seq_cst)) {
        wakeWatcher();
    }
}

void RunLoop::wakeWatcher() {
    std::lock_guard lock(followersMutex_);
    if (watcher_ == Watcher::None && parked_.load(std::memory_order_relaxed) > 0) {
        setWatcher(Watcher::Called);
        followersWake_.notify_one();
    }
}

void RunLoop::setWatcher(Watcher state) {
    watcher_ = state;
    watching_.store(state != Watcher::None, std::memory_order_seq_cst);
}

bool RunLoop::idleForAWhile() const {
    if (running_.load(std::memory_order_seq_cst) > 0 || queued_.load(std::memory_order_acquire) > 0) {
        return false;
    }
    const auto sinceNs =
        Clock::now().time_since_epoch().count() - lastTaskStartNs_.load(std::memory_order_relaxed);
    return sinceNs > std::chrono::duration_cast<std::chrono::nanoseconds>(idleBeforeParking).count();
}

void RunLoop::spinForWork(Clock::time_point deadline) {
    while (queued_.load(std::memory_order_acquire) <= 0 && !stopped()) {
        if (Clock::now() >= deadline) {
            return;
        }
        pause();
    }
}

bool RunLoop::allBusyForAWhile() const {
    if (queued_.load(std::memory_order_acquire) <= 0 ||
        running_.load(std::memory_order_acquire) < awake_.load(std::memory_order_acquire)) {
        return false;  // nothing waits, or an awake thread is free to take it
    }
    auto busyNs = Clock::now().time_since_epoch().count() - lastTaskStartNs_.load(std::memory_order_relaxed);
    return busyNs > std::chrono::duration_cast<std::chrono::nanoseconds>(spin_).count();
}

void RunLoop::wakeFollowerIfAllBusy() {
    if (!allBusyForAWhile()) {
        return;
    }
    std::lock_guard lock(followersMutex_);
    if (sleepingFollowers_ > wakeUps_) {
        ++wakeUps_;
        followersWake_.notify_one();
    }
}

void RunLoop::stop() {
    stopping_.store(true, std::memory_order_release);
    context_.stop();
    std::lock_guard lock(followersMutex_);
    followersWake_.notify_all();
}

void RunLoop::restart() {
    stopping_.store(false, std::memory_order_release);
    context_.restart();
}

}  // namespace dispatch::detail
