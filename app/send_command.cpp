/*
 * Runs the send subcommand. It splits the words into an optional leading --home and the event
 * words, then checks the event's arguments and builds a Message of event name and key/value
 * fields. For a push it reads and checks the payload file. It then resolves the device home, sends
 * the encoded event over the control socket and prints the host's answer. Usage mistakes exit 2
 * with the usage text, runtime failures exit 1, and a delivered event exits 0.
 */
#include "app/send_command.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/control/control_events.hpp"
#include "platform/control/control_socket_client.hpp"
#include "platform/control/control_socket_server.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/small_file.hpp"
#include "platform/foundation/core/unicode.hpp"

namespace tarn {
namespace {

// A real push payload is a few kilobytes. The limit is set so that every file within it fits the
// host's request limit after escaping, whatever its characters: the worst is a control character,
// six bytes as \u00xx.
constexpr std::size_t maxPushFileBytes = 10 * 1024;
constexpr std::size_t maxEscapedBytesPerByte = 6;
constexpr std::string_view pushEnvelope = R"({"event":"push","payload":""})";
// With the 29-byte envelope this requires 10,240 × 6 + 29 = 61,469 bytes or fewer from the
// server's default request limit. The build fails if either limit changes so that a push file
// might not fit.
static_assert(maxPushFileBytes * maxEscapedBytesPerByte + pushEnvelope.size() <=
                  control::ControlServerOptions{}.maxRequestBytes,
              "a push file the sender accepts must fit the host's request limit");

constexpr const char* usage =
    "usage: tarn-host send [--home DIR] <event> ...\n"
    "  open-url URL [--source-app ID] [--legacy]\n"
    "  continue-activity URL\n"
    "  register-token HEX\n"
    "  register-token-error MESSAGE\n"
    "  push FILE.json\n"
    "  become-active\n"
    "  capture on|off\n"
    "  screenshot\n"
    "  brightness X\n";

// Usage mistakes print the reason and then the whole usage text to standard error.
int usageError(const std::string& why) {
    std::fprintf(stderr, "tarn-host send: %s\n%s", why.c_str(), usage);
    return 2;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "tarn-host send: %s\n", why.c_str());
    return 1;
}

// Built up by the argument checks below and encoded only after every check has passed.
struct Message {
    std::string event;
    control::ControlFields fields;
};

}  // namespace

int runSendCommand(int argc, char** argv) {
    std::optional<std::filesystem::path> home;
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // --home counts only before the first event word; later it is an event argument. So
        // "open-url --home x" takes "--home" as the URL and then refuses "x" as unexpected. A
        // repeated leading --home keeps the last folder.
        if (word == "--home" && words.empty()) {
            if (i + 1 >= argc) return usageError("--home needs a folder");
            home = argv[++i];
        } else if (word == "-h" || word == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            words.push_back(word);
        }
    }
    if (words.empty()) return usageError("no event given");

    Message message{words[0], {}};
    const std::vector<std::string> args(words.begin() + 1, words.end());
    auto exactly = [&](std::size_t count) { return args.size() == count; };
    if (message.event == "open-url") {
        if (args.empty()) return usageError("open-url needs a URL");
        message.fields.emplace_back("url", args[0]);
        // Options after the URL may come in any order and may repeat. A --source-app with no value
        // after it falls to the last branch and is refused.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--legacy") {
                message.fields.emplace_back("form", "legacy");
            } else if (args[i] == "--source-app" && i + 1 < args.size()) {
                message.fields.emplace_back("sourceApplication", args[++i]);
            } else {
                return usageError("open-url: unexpected " + args[i]);
            }
        }
    } else if (message.event == "continue-activity" || message.event == "register-token" ||
               message.event == "register-token-error" || message.event == "capture" ||
               message.event == "brightness") {
        if (!exactly(1)) return usageError(message.event + " takes one argument");
        // These events take one argument, stored under a key chosen by the event; brightness gets
        // "value". The argument's content is not checked here.
        const char* key = message.event == "continue-activity"      ? "url"
                          : message.event == "register-token"       ? "token"
                          : message.event == "register-token-error" ? "message"
                          : message.event == "capture"              ? "state"
                                                                    : "value";
        message.fields.emplace_back(key, args[0]);
    } else if (message.event == "push") {
        if (!exactly(1)) return usageError("push takes one payload file");
        // The size cap is passed to the read itself, and a file that is too large gets its own
        // message naming the limit.
        auto text = foundation::readSmallFile(args[0], maxPushFileBytes);
        if (const auto* problem = std::get_if<foundation::SmallFileProblem>(&text)) {
            if (problem->kind == foundation::SmallFileProblem::Kind::tooLarge) {
                return failure(args[0] + " is larger than a push file may be (" + std::to_string(maxPushFileBytes) +
                               " bytes)");
            }
            return failure("cannot read " + args[0] + ": " + problem->reason);
        }
        // Sent as it is or not at all: the message would carry invalid bytes as replacement characters.
        if (!foundation::isValidUtf8(std::get<std::string>(text))) {
            return failure(args[0] + " is not valid UTF-8; a push payload is a JSON text");
        }
        message.fields.emplace_back("payload", std::move(std::get<std::string>(text)));
    } else if (message.event == "become-active" || message.event == "screenshot") {
        if (!exactly(0)) return usageError(message.event + " takes no argument");
    } else {
        return usageError("unknown event " + message.event);
    }

    // The home is resolved only after the arguments are accepted, so a usage error never depends
    // on it.
    auto resolved = foundation::resolveDeviceHome(home);
    if (!resolved) return failure(resolved.error().message);
    auto answer = control::sendControlMessage(resolved.value(), control::encodeControlEvent(message.event, message.fields));
    if (!answer) return failure(answer.error().message);
    // The host's answer goes to standard output.
    std::printf("%s\n", answer.value().c_str());
    return 0;
}

}  // namespace tarn
