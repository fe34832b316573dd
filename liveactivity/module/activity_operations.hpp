#pragma once
// The module's operations, each given its texts (a null from the script is already the empty text)
// and the module's resolve and reject functions. Every call answers exactly once. Expected outcomes
// resolve the JSON text of a result document; reject is used only where named below.

#include <optional>
#include <string>

#include "liveactivity/module/module_promise.hpp"
#include "platform/activitykit/activity.hpp"
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"

namespace tarn {

using CountdownActivity = activitykit::Activity<CountdownTimerWidgetAttributes>;

// Resolves the main screen's brightness when it lies in 0...1; otherwise rejects "BRIGHTNESS_ERROR".
void getScreenBrightness(ResolveFunction resolve, RejectFunction reject);

// Starts an activity for the document `data`; answers before it returns. Rejects only when the
// service refuses the request.
void startActivity(const std::string& data, ResolveFunction resolve, RejectFunction reject);

// Replace the content of / end the activity `id` in a task on the cooperative pool; they return at
// once and resolve from the pool. Neither rejects. A change the service could not make (a content
// state over its limit, a store that could not take it) answers 500 with the service's description.
void updateActivity(std::string id, std::string data, std::string useAlert, ResolveFunction resolve);
void stopActivity(std::string id, ResolveFunction resolve);

// Resolves every activity as {"id", "data"}, by id descending; answers before it returns.
void listAllActivities(ResolveFunction resolve);

// The first activity, in the service's order, whose id is canonically equal to `id`.
std::optional<CountdownActivity> findActivity(const std::string& id);

}  // namespace tarn
