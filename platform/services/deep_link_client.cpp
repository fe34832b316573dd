#include "platform/services/deep_link_client.hpp"

#include <atomic>
#include <string>

#include "platform/services/service_log.hpp"

namespace services {
namespace {

std::atomic<bool> sessionStarted{false};

// The URL without user info, query and fragment.
struct LoggableURL {
    std::string text;
    bool cut = false;
};

LoggableURL loggableURL(std::string_view url) {
    LoggableURL result;
    const auto end = url.find_first_of("?#");
    result.cut = end != std::string_view::npos;
    std::string_view base = url.substr(0, end);
    const auto scheme = base.find("://");
    if (scheme != std::string_view::npos) {
        const auto authorityStart = scheme + 3;
        // Without a '/' after the authority the search gives npos, and the length then runs the
        // authority to the end of the base.
        const auto authorityEnd = base.find('/', authorityStart);
        const auto authority = base.substr(authorityStart, authorityEnd - authorityStart);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            result.text = std::string(base.substr(0, authorityStart));
            result.text += base.substr(authorityStart + at + 1);
            result.cut = true;
            return result;
        }
    }
    result.text = std::string(base);
    return result;
}

void addURL(std::vector<LogField>& fields, std::string_view url) {
    LoggableURL loggable = loggableURL(url);
    fields.push_back({"url", std::move(loggable.text)});
    if (loggable.cut) {
        fields.push_back({"query", "redacted"});
    }
}

// Keys come in the map's own iteration order; a value that is not a map gives empty text.
std::string keyList(const Value& map) {
    std::string keys;
    if (map.isMap()) {
        for (const auto& [key, value] : map.asMap()) {
            if (!keys.empty()) {
                keys += ',';
            }
            keys += key;
        }
    }
    return keys;
}

// Writes the line; answers whether the call was handled.
bool record(std::string_view operation, std::vector<LogField> fields) {
    // Loaded once so the error field and the returned answer agree even if another thread starts
    // the session meanwhile.
    const bool started = sessionStarted.load();
    if (!started) {
        fields.push_back({"error", "no session"});
    }
    ServiceLog::write("deeplink", operation, fields);
    return started;
}

}  // namespace

DeepLinkClient& DeepLinkClient::getInstance() {
    static DeepLinkClient instance;
    return instance;
}

void DeepLinkClient::initSession(const Value& launchOptions, Referrable referrable) {
    // Set before the line is written; calling again just writes another line.
    sessionStarted = true;
    ServiceLog::write("deeplink", "initSession",
                      {{"referrable", referrable == Referrable::Yes ? "yes" : "no"},
                       {"launchOptions", keyList(launchOptions)}});
}

bool DeepLinkClient::openURL(uikit::UIApplication*, std::string_view url,
                             const std::optional<std::string>& sourceApplication, const Value&) {
    std::vector<LogField> fields{{"form", "legacy"}};
    addURL(fields, url);
    if (sourceApplication) {
        fields.push_back({"sourceApplication", *sourceApplication});
    }
    return record("openURL", std::move(fields));
}

bool DeepLinkClient::openURL(uikit::UIApplication*, std::string_view url, const Value& options) {
    std::vector<LogField> fields{{"form", "options"}};
    addURL(fields, url);
    fields.push_back({"options", keyList(options)});
    return record("openURL", std::move(fields));
}

bool DeepLinkClient::continueUserActivity(const foundation::UserActivity& activity) {
    std::vector<LogField> fields{{"type", activity.activityType}};
    if (activity.webpageURL) {
        addURL(fields, *activity.webpageURL);
    }
    return record("continueUserActivity", std::move(fields));
}

bool DeepLinkClient::isSessionStarted() {
    return sessionStarted.load();
}

void DeepLinkClient::resetForTesting() {
    sessionStarted = false;
}

}  // namespace services
