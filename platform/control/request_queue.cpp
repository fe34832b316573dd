/*
 * Carries requests from the I/O thread to the runner and their answers back. enqueue stores a
 * request with a duplicate of its client's descriptor and posts at most one task. That task,
 * handleNext, takes the oldest request whose client is still there, runs the handler, queues the
 * answer and writes the event descriptor, then posts the next task. The I/O thread reads answers
 * with takeAnswers once wakeFd is readable, and may withdraw a request first. Three mutexes split
 * the state: the waiting requests and runner, the answers, and the handler with stopped_.
 */
#include "platform/control/request_queue.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace control::detail {
namespace {

// Whether the client at the other end of `fd` has closed its connection (not only its sending side).
bool clientHasGone(const UniqueFd& fd) {
    // With no events asked for, poll still reports POLLHUP and POLLERR, and a timeout of 0 makes
    // this a check rather than a wait.
    pollfd entry{fd.get(), 0, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

foundation::Result<std::shared_ptr<RequestQueue>> RequestQueue::create(dispatch::TaskRunnerRef runner,
                                                                       ControlHandler handler) {
    UniqueFd wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd) {
        return foundation::Error{errnoMessage("cannot create an event descriptor")};
    }
    return std::shared_ptr<RequestQueue>(
        new RequestQueue(std::move(runner), std::move(handler), std::move(wakeFd)));
}

RequestQueue::RequestQueue(dispatch::TaskRunnerRef runner, ControlHandler handler, UniqueFd wakeFd)
    : handler_(std::move(handler)), wakeFd_(std::move(wakeFd)), runner_(std::move(runner)) {}

void RequestQueue::wake() const {
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter, so several wakes before one read merge into a single readable
    // state; a failed write is ignored.
    [[maybe_unused]] const auto n = ::write(wakeFd_.get(), &one, sizeof(one));
}

void RequestQueue::enqueue(std::uint64_t id, std::string request, int clientFd) {
    std::lock_guard lock(queueMutex_);
    if (!runner_) {
        return;
    }
    // Without a copy of the descriptor (out of descriptors) the hang-up is still seen by the I/O
    // thread, only later.
    queued_.push_back({id, std::move(request), UniqueFd(::fcntl(clientFd, F_DUPFD_CLOEXEC, 0))});
    postTaskLocked();
}

void RequestQueue::postTaskLocked() {
    if (!taskPosted_ && runner_ && !queued_.empty()) {
        // A runner that has shut down takes no task: the requests wait until their exchange
        // times out, and the next request tries again.
        taskPosted_ = runner_->post([queue = weak_from_this()] {
            // The task holds only a weak pointer, so a queue destroyed before the task runs is
            // neither handled nor kept alive by it.
            if (const auto self = queue.lock()) {
                self->handleNext();
            }
        });
    }
}

RequestQueue::Withdrawal RequestQueue::withdraw(std::uint64_t id) {
    std::lock_guard lock(queueMutex_);
    // handleNext removes a request from queued_ before its handler runs, so handling_ must be
    // checked before the deque.
    if (handling_ == id) {
        return Withdrawal::Handling;
    }
    const auto it =
        std::find_if(queued_.begin(), queued_.end(), [id](const Queued& q) { return q.id == id; });
    if (it == queued_.end()) {
        return Withdrawal::Answered;
    }
    queued_.erase(it);
    return Withdrawal::Dropped;
}

void RequestQueue::handleNext() {
    Queued next;
    {
        std::lock_guard lock(queueMutex_);
        taskPosted_ = false;
        // Requests whose client has hung up are dropped here, unhandled, before any of them
        // reaches the handler.
        while (!queued_.empty() && clientHasGone(queued_.front().client)) {
            queued_.pop_front();
        }
        if (queued_.empty()) {
            return;
        }
        next = std::move(queued_.front());
        queued_.pop_front();
        handling_ = next.id;
    }
    std::optional<ControlAnswer> reply;
    {
        // stopHandling takes this same mutex, so it waits for a handler call that is running and
        // sets stopped_ only after it returns.
        std::lock_guard lock(handlerMutex_);
        if (!stopped_) {
            try {
                reply = handler_(next.request);
            } catch (const std::exception& e) {
                reply =
                    ControlAnswer::error(std::string("the host failed to handle the request: ") + e.what());
            } catch (...) {
                reply = ControlAnswer::error("the host failed to handle the request");
            }
        }
    }
    if (reply) {
        deliver(next.id, std::move(*reply));
    }
    std::lock_guard lock(queueMutex_);
    handling_ = 0;
    // Posting again gives the next waiting request a task of its own, so the runner holds at most
    // one task at a time.
    postTaskLocked();
}

void RequestQueue::deliver(std::uint64_t id, ControlAnswer answer) {
    {
        std::lock_guard lock(answersMutex_);
        answers_.emplace_back(id, std::move(answer));
    }
    wake();
}

RequestQueue::Answers RequestQueue::takeAnswers() {
    std::uint64_t count = 0;
    // Reading resets the eventfd counter to zero, so earlier wakes are used up; a wake after this
    // point makes the descriptor readable again.
    [[maybe_unused]] const auto n = ::read(wakeFd_.get(), &count, sizeof(count));
    Answers ready;
    std::lock_guard lock(answersMutex_);
    ready.swap(answers_);
    return ready;
}

void RequestQueue::stopHandling() {
    std::lock_guard lock(handlerMutex_);
    stopped_ = true;
}

void RequestQueue::release() {
    std::lock_guard lock(queueMutex_);
    runner_.reset();
    queued_.clear();
}

}  // namespace control::detail
