#pragma once
// Stands for the marketing-messaging client: it learns the device token and
// handles the pushes it sent, which carry the payload key "itbl". Nothing is sent anywhere; each
// call is one line of the service log. The token is a secret and appears only as a short hash:
//   service=messaging op=registerToken token=sha256:<12 hex digits> bytes=<count>
//   service=messaging op=didReceiveRemoteNotification itbl=yes|no keys=<count> [messageId=<itbl.messageId>]
// A push is answered through its completion handler with "no data", on the calling thread, also
// when it is not one of ours (so the system is never left waiting).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/services/value.hpp"
#include "platform/uikit/fetch_completion_handler.hpp"

namespace uikit {
class UIApplication;
}

namespace services {

class MessagingClient {
public:
    // Registers the device token (the raw bytes the system gave). An empty token is refused.
    static void registerToken(std::span<const std::uint8_t> token);

    // Handles a remote notification; the application argument keeps the platform's shape.
    static void didReceiveRemoteNotification(uikit::UIApplication* application, const Value& payload,
                                             uikit::FetchCompletionHandler completionHandler);

    // The short hash of the registered token, as logged; nothing before a registration.
    static std::optional<std::string> registeredTokenDigest();
    static void resetForTesting();
};

}  // namespace services
