#pragma once
// Stands for the cloud-service client's app object (its `configure` step), its
// realtime database's offline persistence and its messaging part's delivery-metrics export. Nothing
// talks to a server: each call is recorded as one line of the service log and changes the little
// state the host relies on. Lines:
//   service=cloud op=configure file=<name> project=<id>      (or error=...; then unconfigured)
//   service=cloud op=setPersistenceEnabled enabled=yes|no   (error= when unconfigured)
//   service=cloud op=exportDeliveryMetrics keys=<count> [messageId=<gcm.message_id>]
// All calls are safe from any thread; the host makes them on the main queue.

#include <optional>

#include "platform/foundation/core/result.hpp"
#include "platform/services/cloud_options.hpp"
#include "platform/services/value.hpp"

namespace services {

class CloudApp {
public:
    // Configures the default app. Options that could not be read leave it unconfigured (a line
    // with `error=` says why) and the program goes on; so does a second configuration, which keeps
    // the first.
    static void configure(const foundation::Result<CloudOptions>& options);

    static bool isConfigured();
    static std::optional<CloudOptions> defaultAppOptions();

    // For tests: back to the unconfigured state of a fresh process (persistence off as well).
    static void resetForTesting();
};

class RealtimeDatabase {
public:
    // The default app's database.
    static RealtimeDatabase& database();

    // Offline persistence; must be set before first use. Refused (logged) while unconfigured.
    void setPersistenceEnabled(bool enabled);
    bool isPersistenceEnabled() const;

private:
    RealtimeDatabase() = default;
};

class CloudMessaging {
public:
    // The messaging part's notification-extension helper.
    static CloudMessaging& extensionHelper();

    // Records the delivery metrics of a push payload: the payload's key count and its message id.
    void exportDeliveryMetrics(const Value& payload);

private:
    CloudMessaging() = default;
};

}  // namespace services
