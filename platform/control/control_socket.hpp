#pragma once
// The control socket: how events from outside (an opened URL, a push, a device token, a capture
// change) reach a running host, standing in for the operating system delivering them. The socket is
// `host.sock` in the device home, a Unix stream socket that only its own user can use.
//
// Wire format, one exchange per connection, content left to the caller:
//   request  the message bytes; the client ends it by shutting down its sending side
//   answer   "ok\n" or "error\n", then the answer text; the server ends it by closing
// This header holds what both ends share; the server and the client have their own headers.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace control {

enum class ControlStatus { Ok, Error };

// The most an answer may hold, status line included: the client refuses a longer one.
inline constexpr std::size_t maxControlAnswerBytes = 1 << 20;
// The most an answer's text may hold, whatever its status.
inline constexpr std::size_t maxControlAnswerTextBytes =
    maxControlAnswerBytes - std::string_view("error\n").size();

struct ControlAnswer {
    ControlStatus status = ControlStatus::Ok;
    std::string text;

    static ControlAnswer ok(std::string text) { return {ControlStatus::Ok, std::move(text)}; }
    static ControlAnswer error(std::string text) { return {ControlStatus::Error, std::move(text)}; }
    bool operator==(const ControlAnswer&) const = default;
};

// `<home>/host.sock`.
std::filesystem::path controlSocketPath(const std::filesystem::path& home);

std::string encodeControlAnswer(const ControlAnswer& answer);
// An error when the bytes do not begin with a status line.
foundation::Result<ControlAnswer> decodeControlAnswer(std::string_view bytes);

}  // namespace control
