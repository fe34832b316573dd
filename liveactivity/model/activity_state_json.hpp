#pragma once
// Reading and writing the activity document as JSON.

#include <optional>
#include <string>
#include <string_view>

#include "liveactivity/model/activity_state.hpp"
#include "platform/foundation/core/json_reader.hpp"

namespace tarn {

// The document of a JSON text. Never fails: a text that does not decode (no JSON, no object, a
// required member missing or null, a value of the wrong kind, an unknown type) is logged with
// NSLog as "Error: Failed to decode ActivityState from JSON string." and the default state is
// returned. Safe to call on several threads at once.
ActivityState decodeActivityState(std::string_view json);

// The document of one JSON value, by the same rules; nothing when it does not decode. Logs nothing.
std::optional<ActivityState> activityStateFromJSON(const foundation::JsonValue& value);

// The compact JSON text of a document: members in declaration order, absent optional members left
// out. Decoding the text gives back the same members.
std::string encodeActivityState(const ActivityState& state);

}  // namespace tarn
