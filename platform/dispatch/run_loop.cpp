#include "platform/dispatch/run_loop.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/steady_timer.hpp>
#include <memory>
#include <thread>

namespace dispatch::detail {
namespace {

using Clock = std::chrono::steady_clock;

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
            // Also look now and then for work that waits behind busy threads: its post may have come
            // while a thread was free that then took a long task.
            while (!stopped() && wakeUps_ == 0 && !allBusyForAWhile()) {
                followersWake_.wait_for(lock, std::chrono::milliseconds(2));
            }
            --sleepingFollowers_;
            if (wakeUps_ > 0) --wakeUps_;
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
