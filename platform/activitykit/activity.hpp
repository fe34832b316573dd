#pragma once
// Stands for ActivityKit's Activity<Attributes>: the app's Live Activities of one attribute type.
// Here the service is the store in the device home (activity_store.hpp), shared by tarn-host and the
// widget program; this template only encodes attributes and content states to their JSON texts and
// decodes them back. No push updates, no presentation, no alert delivery (an alert is stored with
// its update, for the presentation to show).
//
// The attribute type contract (ActivityKit's ActivityAttributes):
//   struct MyAttributes {
//       static constexpr std::string_view activityTypeName = "MyAttributes";
//       struct ContentState {
//           std::string encodeJSON() const;
//           static std::optional<ContentState> decodeJSON(std::string_view json);
//       };
//       std::string encodeJSON() const;
//       static std::optional<MyAttributes> decodeJSON(std::string_view json);
//   };
//
// Threads: every operation may be called from any thread. `update` and `end` do their work during
// the call (one store transaction) and are done when they return; a completion passed to them runs
// on the calling thread before the call returns. Unlike the platform's, they tell whether the change
// was made: callers rely on it having been made, so a change that could not be is an error (with
// the platform's description: a content state over the limit, a store that could not take it) and
// changes nothing. A handle is a snapshot: `contentState` is what it held when it was read, or what
// was last changed through it; `activities()` reads the store afresh.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_content.hpp"
#include "platform/activitykit/activity_service.hpp"
#include "platform/activitykit/activity_store.hpp"
#include "platform/dispatch/once_function.hpp"
#include "platform/foundation/core/result.hpp"

namespace activitykit {

template <typename T>
concept JSONCodable = requires(const T& value, std::string_view json) {
    { value.encodeJSON() } -> std::convertible_to<std::string>;
    { T::decodeJSON(json) } -> std::same_as<std::optional<T>>;
};

template <typename T>
concept ActivityAttributes = JSONCodable<T> && JSONCodable<typename T::ContentState> && requires {
    { T::activityTypeName } -> std::convertible_to<std::string_view>;
};

template <ActivityAttributes Attributes>
class Activity {
public:
    using ContentState = typename Attributes::ContentState;
    using Content = ActivityContent<ContentState>;

    // Starts an activity (push updates are not offered: the push type is always absent). Throws
    // ActivityAuthorizationError, because the platform's interface does; its localizedDescription()
    // is the platform's text. The one place of the service that throws.
    static Activity request(const Attributes& attributes, const Content& content,
                            std::nullopt_t pushType = std::nullopt) {
        (void)pushType;
        auto stored = detail::requestActivity(typeName(), attributes.encodeJSON(), toStored(content));
        if (!stored) {
            throw std::move(stored).error();
        }
        return Activity(std::move(stored).value().id, attributes, content, std::nullopt,
                        ActivityState::active);
    }

    // The listed activities of this type, read afresh, in request order. A stored activity whose
    // attributes or content state do not decode is logged and left out.
    static std::vector<Activity> activities() {
        std::vector<Activity> result;
        for (StoredActivity& stored : detail::listActivities(typeName())) {
            auto attributes = Attributes::decodeJSON(stored.attributesJSON);
            if (!attributes) {
                detail::logUndecodableActivity(stored.id, typeName(), "attributes");
                continue;
            }
            auto state = ContentState::decodeJSON(stored.content.stateJSON);
            if (!state) {
                detail::logUndecodableActivity(stored.id, typeName(), "content state");
                continue;
            }
            Content content{std::move(*state), fromStored(stored.content.staleDate), stored.content.relevanceScore};
            result.push_back(Activity(std::move(stored.id), std::move(*attributes), std::move(content),
                                      std::move(stored.alert),
                                      stored.ended ? ActivityState::ended : ActivityState::active));
        }
        return result;
    }

    const std::string& id() const { return id_; }
    const Attributes& attributes() const { return attributes_; }
    const ContentState& contentState() const { return content_.state; }
    const Content& content() const { return content_; }
    // The alert that came with the current content, if one did.
    const std::optional<AlertConfiguration>& alertConfiguration() const { return alert_; }
    ActivityState activityState() const {
        if (state_ == ActivityState::active && content_.staleDate &&
            content_.staleDate->timeIntervalSince1970() <= foundation::Date::now().timeIntervalSince1970()) {
            return ActivityState::stale;
        }
        return state_;
    }

    // Replaces the content. An ended activity ignores it (and that is no error).
    foundation::Status update(const Content& content) { return change(content, std::nullopt); }
    foundation::Status update(const Content& content, const AlertConfiguration& alertConfiguration) {
        return change(content, alertConfiguration);
    }
    // Ends the activity, keeping its last content when `content` is absent. Ending an activity that
    // is gone already is no error.
    foundation::Status end(const std::optional<Content>& content, ActivityUIDismissalPolicy dismissalPolicy) {
        const ChangeOutcome outcome = TRY(detail::endActivity(
            id_, content ? std::optional(toStored(*content)) : std::nullopt, dismissalPolicy));
        if (outcome == ChangeOutcome::applied) {
            if (content && state_ == ActivityState::active) {
                content_ = *content;
                alert_.reset();
            }
            state_ = dismissalPolicy.kind() == ActivityUIDismissalPolicy::Kind::immediate ? ActivityState::dismissed
                                                                                           : ActivityState::ended;
        } else if (outcome == ChangeOutcome::missing) {
            state_ = ActivityState::dismissed;
        }
        return foundation::Done{};
    }

    // The same with a completion, which runs on the calling thread before the call returns and is
    // given what the call would return.
    using Completion = dispatch::OnceFunction<void(foundation::Status)>;
    void update(const Content& content, Completion completion) { std::move(completion)(update(content)); }
    void update(const Content& content, const AlertConfiguration& alertConfiguration, Completion completion) {
        std::move(completion)(update(content, alertConfiguration));
    }
    void end(const std::optional<Content>& content, ActivityUIDismissalPolicy dismissalPolicy,
             Completion completion) {
        std::move(completion)(end(content, dismissalPolicy));
    }

private:
    Activity(std::string id, Attributes attributes, Content content, std::optional<AlertConfiguration> alert,
             ActivityState state)
        : id_(std::move(id)),
          attributes_(std::move(attributes)),
          content_(std::move(content)),
          alert_(std::move(alert)),
          state_(state) {}

    static std::string_view typeName() { return Attributes::activityTypeName; }

    static StoredContent toStored(const Content& content) {
        return StoredContent{content.state.encodeJSON(),
                             content.staleDate ? std::optional(content.staleDate->timeIntervalSince1970())
                                               : std::nullopt,
                             content.relevanceScore};
    }
    static std::optional<foundation::Date> fromStored(std::optional<double> staleDate) {
        return staleDate ? std::optional(foundation::Date(*staleDate)) : std::nullopt;
    }

    foundation::Status change(const Content& content, const std::optional<AlertConfiguration>& alert) {
        const ChangeOutcome outcome = TRY(detail::updateActivity(id_, toStored(content), alert));
        if (outcome == ChangeOutcome::applied) {
            content_ = content;
            alert_ = alert;
        } else if (outcome == ChangeOutcome::ignoredEnded) {
            state_ = ActivityState::ended;
        } else if (outcome == ChangeOutcome::missing) {
            state_ = ActivityState::dismissed;
        }
        return foundation::Done{};
    }

    std::string id_;
    Attributes attributes_;
    Content content_;
    std::optional<AlertConfiguration> alert_;
    ActivityState state_;
};

}  // namespace activitykit
