#include "platform/services/cloud_app.hpp"

#include <mutex>

#include "platform/services/service_log.hpp"

namespace services {
namespace {

std::mutex stateMutex;
std::optional<CloudOptions> configuredOptions;
bool persistenceEnabled = false;

}  // namespace

void CloudApp::configure(const foundation::Result<CloudOptions>& options) {
    if (!options) {
        ServiceLog::write("cloud", "configure", {{"error", "no options: " + options.error().message}});
        return;
    }
    const CloudOptions& given = options.value();
    // The check and the store happen under one lock, so of two concurrent configures only one
    // wins.
    std::unique_lock lock(stateMutex);
    if (configuredOptions) {
        lock.unlock();
        ServiceLog::write("cloud", "configure", {{"file", given.sourceFile}, {"error", "already configured"}});
        return;
    }
    configuredOptions = given;
    lock.unlock();
    ServiceLog::write("cloud", "configure", {{"file", given.sourceFile}, {"project", given.projectID}});
}

bool CloudApp::isConfigured() {
    std::lock_guard lock(stateMutex);
    return configuredOptions.has_value();
}

std::optional<CloudOptions> CloudApp::defaultAppOptions() {
    std::lock_guard lock(stateMutex);
    return configuredOptions;
}

void CloudApp::resetForTesting() {
    std::lock_guard lock(stateMutex);
    configuredOptions.reset();
    persistenceEnabled = false;
}

RealtimeDatabase& RealtimeDatabase::database() {
    static RealtimeDatabase database;
    return database;
}

void RealtimeDatabase::setPersistenceEnabled(bool enabled) {
    std::unique_lock lock(stateMutex);
    // The flag is read and, when configured, set under the same lock. The line is written either
    // way, with an error field when the change was refused.
    const bool configured = configuredOptions.has_value();
    if (configured) {
        persistenceEnabled = enabled;
    }
    lock.unlock();
    std::vector<LogField> fields{{"enabled", enabled ? "yes" : "no"}};
    if (!configured) {
        fields.push_back({"error", "the cloud client is not configured"});
    }
    ServiceLog::write("cloud", "setPersistenceEnabled", fields);
}

bool RealtimeDatabase::isPersistenceEnabled() const {
    std::lock_guard lock(stateMutex);
    return persistenceEnabled;
}

CloudMessaging& CloudMessaging::extensionHelper() {
    static CloudMessaging helper;
    return helper;
}

void CloudMessaging::exportDeliveryMetrics(const Value& payload) {
    if (!payload.isMap()) {
        ServiceLog::write("cloud", "exportDeliveryMetrics", {{"error", "the payload is not a map"}});
        return;
    }
    std::vector<LogField> fields{{"keys", std::to_string(payload.asMap().size())}};
    // A message id that is absent or not a text is left out of the line rather than treated as an
    // error.
    if (const Value* id = payload.find("gcm.message_id"); id != nullptr && id->isString()) {
        fields.push_back({"messageId", id->asString()});
    }
    ServiceLog::write("cloud", "exportDeliveryMetrics", fields);
}

}  // namespace services
