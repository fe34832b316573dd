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
// the call (one store transaction) and are done when they return: the awaitable they give back is
// already complete, and a completion passed to them runs on the calling thread before the call
// returns. A handle is a snapshot: `contentState` is what it held when it was read, or what was
// last changed through it; `activities()` reads the store afresh.

#include <concepts>
#include <coroutine>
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

// The result of `update` and `end`: the work is done when the call returns, so awaiting it never
// suspends. It lets a coroutine write `co_await activity.update(content);` as on the platform.
struct CompletedActivityOperation {
    constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(std::coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

template <ActivityAttributes Attributes>
class Activity {
public:
    using ContentState = typename Attributes::ContentState;
    using Content = ActivityContent<ContentState>;

    // Starts an activity (push updates are not offered: the push type is always absent). Throws
    // ActivityAuthorizationError; its localizedDescription() is the platform's text.
    static Activity request(const Attributes& attributes, const Content& content,
                            std::nullopt_t pushType = std::nullopt) {
        (void)pushType;
        StoredActivity stored = detail::requestActivity(typeName(), attributes.encodeJSON(), toStored(content));
        return Activity(std::move(stored.id), attributes, content, std::nullopt, ActivityState::active);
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

    // Replaces the content. An ended activity ignores it.
    CompletedActivityOperation update(const Content& content) { return change(content, std::nullopt); }
    CompletedActivityOperation update(const Content& content, const AlertConfiguration& alertConfiguration) {
        return change(content, alertConfiguration);
    }
    // Ends the activity, keeping its last content when `content` is absent.
    CompletedActivityOperation end(const std::optional<Content>& content, ActivityUIDismissalPolicy dismissalPolicy) {
        const auto outcome =
            detail::endActivity(id_, content ? std::optional(toStored(*content)) : std::nullopt, dismissalPolicy);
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
        return {};
    }

    // The same with a completion, which runs on the calling thread before the call returns.
    void update(const Content& content, dispatch::OnceFunction<void()> completion) {
        update(content);
        std::move(completion)();
    }
    void update(const Content& content, const AlertConfiguration& alertConfiguration,
                dispatch::OnceFunction<void()> completion) {
        update(content, alertConfiguration);
        std::move(completion)();
    }
    void end(const std::optional<Content>& content, ActivityUIDismissalPolicy dismissalPolicy,
             dispatch::OnceFunction<void()> completion) {
        end(content, dismissalPolicy);
        std::move(completion)();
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

    CompletedActivityOperation change(const Content& content, const std::optional<AlertConfiguration>& alert) {
        const auto outcome = detail::updateActivity(id_, toStored(content), alert);
        if (outcome == ChangeOutcome::applied) {
            content_ = content;
            alert_ = alert;
        } else if (outcome == ChangeOutcome::ignoredEnded) {
            state_ = ActivityState::ended;
        } else if (outcome == ChangeOutcome::missing) {
            state_ = ActivityState::dismissed;
        }
        return {};
    }

    std::string id_;
    Attributes attributes_;
    Content content_;
    std::optional<AlertConfiguration> alert_;
    ActivityState state_;
};

}  // namespace activitykit
