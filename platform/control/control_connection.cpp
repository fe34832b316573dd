#include "platform/control/control_connection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace control::detail {
namespace {

// Time left to hand over an answer once the exchange itself has timed out or been refused.
constexpr std::chrono::milliseconds answerGrace{1000};
// A few reads per turn, so one fast sender cannot hold the I/O thread.
constexpr int maxReadsPerTurn = 8;

}  // namespace

ControlConnection::ControlConnection(std::uint64_t id, UniqueFd fd, Clock::time_point now,
                                     std::chrono::milliseconds exchangeTimeout, std::size_t maxRequestBytes,
                                     RequestQueue& queue)
    : id_(id),
      fd_(std::move(fd)),
      queue_(queue),
      maxRequestBytes_(maxRequestBytes),
      accepted_(now),
      deadline_(now + exchangeTimeout) {}

short ControlConnection::pollEvents() const {
    short events = 0;
    const bool reads =
        phase_ == Phase::ReadingRequest || phase_ == Phase::WritingAnswer || phase_ == Phase::DrainingInput;
    if (reads && !inputClosed_) {
        events |= POLLIN;
    }
    if (phase_ == Phase::WritingAnswer) {
        events |= POLLOUT;
    }
    return events;
}

void ControlConnection::onPollEvents(short revents) {
    switch (phase_) {
        case Phase::Closed:
            return;
        case Phase::WaitingForRunner:
            // The client hung up while its request waits: the request goes too, unless its handler
            // has started; the answer has nowhere to go either way. (Readable input is no sign of
            // that: the request may have been finished while making room.)
            if (revents & (POLLHUP | POLLERR)) {
                queue_.withdraw(id_);
                close();
            }
            return;
        case Phase::ReadingRequest:
        case Phase::WritingAnswer:
        case Phase::DrainingInput:
            break;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        readSome();
    }
    if (phase_ == Phase::WritingAnswer && (revents & POLLOUT)) {
        writeSome();
    }
}

void ControlConnection::onAnswer(const ControlAnswer& reply) {
    // A late answer for an exchange that already timed out is dropped.
    if (phase_ == Phase::WaitingForRunner) {
        answer(reply);
        writeSome();
    }
}

void ControlConnection::onDeadline(Clock::time_point now) {
    if (now < deadline_) {
        return;
    }
    switch (phase_) {
        case Phase::ReadingRequest:
            answerEarly(ControlAnswer::error("timed out waiting for the request"), now);
            return;
        case Phase::WaitingForRunner:
            switch (queue_.withdraw(id_)) {
                case RequestQueue::Withdrawal::Dropped:
                    answerEarly(ControlAnswer::error("the host did not answer in time"), now);
                    return;
                case RequestQueue::Withdrawal::Handling:
                    answerEarly(
                        ControlAnswer::error("the host is still handling the request and did not answer in "
                                             "time; the event may still be delivered"),
                        now);
                    return;
                case RequestQueue::Withdrawal::Answered:
                    // The answer is on its way to this thread: wait a moment more for it.
                    deadline_ = now + answerGrace;
                    return;
            }
            return;
        case Phase::WritingAnswer:
        case Phase::DrainingInput:
            close();
            return;
        case Phase::Closed:
            return;
    }
}

void ControlConnection::refuse(const ControlAnswer& reply, Clock::time_point now) {
    deadline_ = now + answerGrace;
    answer(reply);
}

void ControlConnection::yieldToNewcomer() {
    readSome();
    if (phase_ != Phase::ReadingRequest) {
        return;
    }
    answer(ControlAnswer::error(
        "too many connections are open: closed to serve another before this one sent its "
        "request"));
    writeSome();  // one try; it is closed either way
    close();
}

void ControlConnection::readSome() {
    char chunk[16 * 1024];
    for (int turn = 0; turn < maxReadsPerTurn; ++turn) {
        const ssize_t n = ::read(fd_.get(), chunk, sizeof(chunk));
        if (n > 0) {
            // Once answered, what the client still sends is dropped.
            if (phase_ != Phase::ReadingRequest) {
                continue;
            }
            input_.append(chunk, static_cast<std::size_t>(n));
            if (input_.size() > maxRequestBytes_) {
                input_.clear();
                input_.shrink_to_fit();
                answer(ControlAnswer::error("request larger than " + std::to_string(maxRequestBytes_) +
                                            " bytes"));
            }
            continue;
        }
        if (n == 0) {
            inputClosed_ = true;
            if (phase_ == Phase::ReadingRequest) {
                requestComplete();
            } else if (phase_ == Phase::DrainingInput) {
                close();
            }
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            close();
        }
        return;
    }
}

void ControlConnection::writeSome() {
    while (written_ < output_.size()) {
        const ssize_t n =
            ::send(fd_.get(), output_.data() + written_, output_.size() - written_, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                close();
            }
            return;
        }
        written_ += static_cast<std::size_t>(n);
    }
    ::shutdown(fd_.get(), SHUT_WR);
    if (inputClosed_) {
        close();
        return;
    }
    // A client that has its answer gets a moment to close, not the whole exchange.
    phase_ = Phase::DrainingInput;
    deadline_ = std::min(deadline_, Clock::now() + answerGrace);
}

void ControlConnection::answer(const ControlAnswer& reply) {
    output_ = encodeControlAnswer(reply);
    written_ = 0;
    phase_ = Phase::WritingAnswer;
}

void ControlConnection::answerEarly(const ControlAnswer& reply, Clock::time_point now) {
    deadline_ = now + answerGrace;
    answer(reply);
    writeSome();
}

void ControlConnection::requestComplete() {
    phase_ = Phase::WaitingForRunner;
    queue_.enqueue(id_, std::move(input_), fd_.get());
}

void ControlConnection::close() {
    phase_ = Phase::Closed;
    fd_.reset();
}

}  // namespace control::detail
