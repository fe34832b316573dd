#include "platform/services/messaging_client.hpp"

#include <mutex>

#include "platform/services/digest.hpp"
#include "platform/services/service_log.hpp"

namespace services {
namespace {

std::mutex tokenMutex;
std::optional<std::string> tokenDigest;

}  // namespace

void MessagingClient::registerToken(std::span<const std::uint8_t> token) {
    if (token.empty()) {
        ServiceLog::write("messaging", "registerToken", {{"bytes", "0"}, {"error", "empty device token"}});
        return;
    }
    // Only the hash is kept: nothing here sends the token on, and a kept copy would be one more
    // place to leak it from.
    const std::string digest = shortDigest(token);
    {
        std::lock_guard lock(tokenMutex);
        // The hash is computed before the lock is taken, so the lock covers only the store.
        tokenDigest = digest;
    }
    ServiceLog::write("messaging", "registerToken", {{"token", digest}, {"bytes", std::to_string(token.size())}});
}

void MessagingClient::didReceiveRemoteNotification(uikit::UIApplication*, const Value& payload,
                                                   uikit::FetchCompletionHandler completionHandler) {
    const Value* itbl = payload.find("itbl");
    std::vector<LogField> fields{{"itbl", itbl != nullptr ? "yes" : "no"}};
    if (payload.isMap()) {
        fields.push_back({"keys", std::to_string(payload.asMap().size())});
    } else {
        fields.push_back({"error", "the payload is not a map"});
    }
    // messageId is looked up only inside the itbl value and kept only when it is a text.
    if (itbl != nullptr) {
        if (const Value* id = itbl->find("messageId"); id != nullptr && id->isString()) {
            fields.push_back({"messageId", id->asString()});
        }
    }
    ServiceLog::write("messaging", "didReceiveRemoteNotification", fields);
    // Called after the line is written and on every path, including non-map payloads.
    completionHandler(uikit::UIBackgroundFetchResult::NoData);
}

std::optional<std::string> MessagingClient::registeredTokenDigest() {
    std::lock_guard lock(tokenMutex);
    return tokenDigest;
}

void MessagingClient::resetForTesting() {
    std::lock_guard lock(tokenMutex);
    tokenDigest.reset();
}

}  // namespace services
