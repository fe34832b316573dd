#pragma once
// The Live Activity service's store: the activities of the app, kept in SQLite in the device home
// (activities.db, WAL) so that tarn-host and the widget program share them and they outlive the
// process that started them, as activities outlive the app on a phone. It deals in texts only (the
// JSON encodings of attributes and content states); Activity<Attributes> encodes and decodes.
//
// Every write is one IMMEDIATE transaction, so a kill at any moment leaves each activity as it was
// before or after the change, and writers in other threads or processes wait for each other instead
// of failing, each for one busy time-out at most in all. Listing reads on a connection of its own,
// so it never waits for a writer, neither another process's (WAL) nor one of this process that is
// waiting for the lock; opening a store that exists writes nothing either. All SQL binds its values.
// It does not present activities, deliver alerts or take push updates.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_content.hpp"
#include "platform/foundation/core/result.hpp"

namespace activitykit {

// The platform's figure of running activities per app. A benchmark raises the device context's limit
// with setMaximumOngoingActivities to list many activities.
inline constexpr std::size_t kMaximumOngoingActivities = 5;
void setMaximumOngoingActivities(std::size_t count);
std::size_t maximumOngoingActivities();

// The largest encoded content state (the bytes of its JSON text) that a request, an update or a
// final content takes.
inline constexpr std::size_t kMaximumContentStateBytes = 4096;

// The longest a write waits for the store's write lock, whoever holds it, before it fails with
// "database is locked". Tests shorten it to see a held lock fail; it applies to every store of the
// process from the next transaction on while the device context that set it is current.
inline constexpr std::chrono::milliseconds kDefaultBusyTimeout{10'000};
void setBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds busyTimeout();

struct StoredContent {
    std::string stateJSON;
    std::optional<double> staleDate;  // seconds since 1970
    double relevanceScore = 0;
};

struct StoredActivity {
    std::string id;
    std::string attributesJSON;
    StoredContent content;
    std::optional<AlertConfiguration> alert;  // the alert raised with the current content, if any
    bool ended = false;                       // ended, still listed until it is dismissed
};

// What a change found: done, or an ended activity (updates are ignored), or no such activity, or a
// content state over kMaximumContentStateBytes (refused; nothing changed).
enum class ChangeOutcome { applied, ignoredEnded, missing, tooLarge };

// The store's file in the device home.
inline constexpr const char* kActivityStoreFileName = "activities.db";

// Whether opening makes a missing store. A program that only reads (the widget drawing the
// activities) must not leave an empty store behind in a home that had none.
enum class StoreOpening { createIfMissing, existingOnly };

class ActivityStore {
public:
    // Opens the store in `file`, creating it when missing unless `opening` says otherwise (then a
    // missing file is an error). A file that is not an activity store is an error; it is never
    // overwritten.
    static foundation::Result<std::shared_ptr<ActivityStore>> open(
        const std::filesystem::path& file, StoreOpening opening = StoreOpening::createIfMissing);

    // The current device context's store of its home (deviceHome() / kActivityStoreFileName), opened
    // on first use (as `opening` says) and again when the home changes or after a fork.
    static foundation::Result<std::shared_ptr<ActivityStore>> shared(
        StoreOpening opening = StoreOpening::createIfMissing);

    ~ActivityStore();
    ActivityStore(const ActivityStore&) = delete;
    ActivityStore& operator=(const ActivityStore&) = delete;

    // Starts an activity, or answers why not: denied when the device profile switches Live
    // Activities off, attributesTooLarge above kMaximumContentStateBytes, targetMaximumExceeded when
    // maximumOngoingActivities() are running, persistenceFailure when the store fails. A refused
    // request stores nothing.
    foundation::Result<StoredActivity, ActivityAuthorizationError> request(std::string_view activityType,
                                                                           const std::string& attributesJSON,
                                                                           const StoredContent& content);

    // The listed activities of the type (running, or ended and not yet dismissed), in request order.
    foundation::Result<std::vector<StoredActivity>> activities(std::string_view activityType);

    // Replaces the content of a running activity; `alert` (or its absence) goes with the content.
    // An error (the lock held past the busy time-out, a full disk, an I/O error) changes nothing.
    foundation::Result<ChangeOutcome> update(std::string_view id, const StoredContent& content,
                                             const std::optional<AlertConfiguration>& alert);

    // Ends the activity, with a final content when given (a running activity only). `immediate`
    // removes it at once; otherwise it stays listed as ended until its dismissal time. An error
    // changes nothing.
    foundation::Result<ChangeOutcome> end(std::string_view id, const std::optional<StoredContent>& content,
                                          ActivityUIDismissalPolicy policy);

    const std::filesystem::path& file() const;

private:
    class Impl;
    explicit ActivityStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace activitykit
