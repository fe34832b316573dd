#pragma once
// One client of the control socket server, as a state machine the server's I/O thread drives. Its
// phases, in the order an exchange goes through them:
//
//   ReadingRequest    collecting the request until the client ends its input; a request that grows
//                     past the limit is answered at once with an error, without reaching the handler
//   WaitingForRunner  the whole request is in the request queue or its handler runs; a client that
//                     hangs up now takes its request back with it
//   WritingAnswer     sending the answer; what the client still sends is read and dropped
//   DrainingInput     answer sent; reading what the client still sends to its end of input, since
//                     closing with unread input would reset the connection and could lose the answer
//   Closed            nothing left to do; the server forgets it
//
// Every phase has a deadline (the exchange's time-out, then a short grace to hand over an answer);
// onDeadline says what passing it means in each phase. Part of the server (control_socket_server.hpp).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/control/control_socket.hpp"
#include "platform/control/request_queue.hpp"
#include "platform/control/unix_socket.hpp"

namespace control::detail {

class ControlConnection {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Phase { ReadingRequest, WaitingForRunner, WritingAnswer, DrainingInput, Closed };

    // A connection just accepted; its exchange must end within `exchangeTimeout`.
    ControlConnection(std::uint64_t id, UniqueFd fd, Clock::time_point now,
                      std::chrono::milliseconds exchangeTimeout, std::size_t maxRequestBytes,
                      RequestQueue& queue);
    ControlConnection(ControlConnection&&) = default;

    Phase phase() const { return phase_; }
    bool isClosed() const { return phase_ == Phase::Closed; }
    Clock::time_point accepted() const { return accepted_; }
    Clock::time_point deadline() const { return deadline_; }
    int fd() const { return fd_.get(); }

    // What to poll the descriptor for in this phase.
    short pollEvents() const;
    // The poll(2) result for the descriptor.
    void onPollEvents(short revents);
    // The handler's answer to the request; dropped unless the request still waits for it.
    void onAnswer(const ControlAnswer& answer);
    // Acts on a deadline that `now` has passed: an error answer, or the end of the connection.
    void onDeadline(Clock::time_point now);

    // Refuses the exchange before reading anything: the client is told why and the connection ends.
    void refuse(const ControlAnswer& answer, Clock::time_point now);
    // With every connection taken, the server closes this one, still reading its request, to make
    // room. What the client has sent by now is read first: if that finishes its request (or makes it
    // too large), the connection stays and moves on; otherwise it is told why and closed.
    void yieldToNewcomer();

  private:
    void readSome();
    void writeSome();
    void answer(const ControlAnswer& answer);
    // Answers before the exchange ran its course (refused, timed out): a short grace to hand it over.
    void answerEarly(const ControlAnswer& answer, Clock::time_point now);
    void requestComplete();
    void close();

    std::uint64_t id_;
    UniqueFd fd_;
    RequestQueue& queue_;
    std::size_t maxRequestBytes_;
    Phase phase_ = Phase::ReadingRequest;
    Clock::time_point accepted_;
    Clock::time_point deadline_;
    std::string input_;
    bool inputClosed_ = false;
    std::string output_;
    std::size_t written_ = 0;
};

}  // namespace control::detail
