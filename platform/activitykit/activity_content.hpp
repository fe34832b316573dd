#pragma once
// Stands for ActivityKit's value types: the content of an activity (content state, stale date,
// relevance score), the alert that may go with an update, the dismissal policy of an ending activity
// and the life-cycle state of an activity. Plain values; nothing here talks to the store.

#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/core/date.hpp"

namespace activitykit {

// ActivityContent: what an activity shows now. `staleDate` absent means the content never goes stale.
template <typename State>
struct ActivityContent {
    State state;
    std::optional<foundation::Date> staleDate;
    double relevanceScore = 0;
};

// AlertConfiguration.AlertSound: the system's default sound, or a named sound file of the app.
class AlertSound {
public:
    AlertSound() = default;  // the default sound
    static AlertSound named(std::string fileName) { return AlertSound(std::move(fileName)); }

    // Absent for the default sound.
    const std::optional<std::string>& name() const { return name_; }

    friend bool operator==(const AlertSound&, const AlertSound&) = default;

private:
    explicit AlertSound(std::string fileName) : name_(std::move(fileName)) {}
    std::optional<std::string> name_;
};

// AlertConfiguration: an alert raised with an update. The store keeps it with that update, so a
// presentation can show that an alert came with the content; no sound is played and nothing lights up.
struct AlertConfiguration {
    std::string title;
    std::string body;
    AlertSound sound;

    friend bool operator==(const AlertConfiguration&, const AlertConfiguration&) = default;
};

// ActivityUIDismissalPolicy: when an ended activity leaves the screen, and so the list of activities.
// `standard` is the platform's default (up to four hours after the end), `immediate` at once,
// `after(date)` at that date, capped at four hours after the end.
class ActivityUIDismissalPolicy {
public:
    enum class Kind { standard, immediate, after };

    static const ActivityUIDismissalPolicy standard;
    static const ActivityUIDismissalPolicy immediate;
    static constexpr ActivityUIDismissalPolicy after(foundation::Date date) {
        return ActivityUIDismissalPolicy(Kind::after, date);
    }

    constexpr Kind kind() const { return kind_; }
    // Set for `after` only.
    constexpr std::optional<foundation::Date> date() const { return date_; }

private:
    constexpr ActivityUIDismissalPolicy(Kind kind, std::optional<foundation::Date> date) : kind_(kind), date_(date) {}
    Kind kind_;
    std::optional<foundation::Date> date_;
};

inline constexpr ActivityUIDismissalPolicy ActivityUIDismissalPolicy::standard{Kind::standard, std::nullopt};
inline constexpr ActivityUIDismissalPolicy ActivityUIDismissalPolicy::immediate{Kind::immediate, std::nullopt};

// ActivityState: `stale` is an active activity whose stale date has passed. A dismissed activity is no
// longer listed; a handle read earlier reports it once a change through it finds the activity gone.
enum class ActivityState { active, stale, ended, dismissed };

}  // namespace activitykit
