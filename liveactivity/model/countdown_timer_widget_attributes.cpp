/*
 * Serialises the Live Activity attributes and their content state. A content state is wrapped as a
 * one-member JSON object whose "data" text is the document's JSON. It is compared and hashed on
 * canonical Unicode forms, so states that compare equal also hash alike. The attributes themselves
 * encode to an empty object and decode from any text.
 */
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"

#include "platform/foundation/core/json_reader.hpp"
#include "platform/foundation/core/json_writer.hpp"
#include "platform/foundation/core/unicode.hpp"

namespace tarn {

std::string CountdownTimerWidgetAttributes::ContentState::encodeJSON() const {
    // Bytes that are no UTF-8 cannot be in a platform text; they are written as U+FFFD.
    foundation::JsonWriter writer(foundation::JsonWriter::InvalidUtf8::replace);
    writer.beginObject();
    writer.key("data");
    writer.string(data);
    writer.endObject();
    return std::move(writer).finish();
}

std::optional<CountdownTimerWidgetAttributes::ContentState> CountdownTimerWidgetAttributes::ContentState::decodeJSON(
    std::string_view json) {
    const auto document = foundation::JsonDocument::parse(json);
    if (!document) return std::nullopt;
    const auto object = document.value().root().object();
    if (!object) return std::nullopt;
    const auto member = object->find("data");
    if (!member) return std::nullopt;
    const auto text = member->string();
    if (!text) return std::nullopt;
    // The text is copied out of the parsed document, which is destroyed when this returns.
    return ContentState(std::string(*text));
}

bool operator==(const CountdownTimerWidgetAttributes::ContentState& a,
                const CountdownTimerWidgetAttributes::ContentState& b) {
    // Must stay consistent with the std::hash specialisation below; both work on canonical forms
    // rather than raw bytes.
    return foundation::canonicallyEqual(a.data, b.data);
}

std::string CountdownTimerWidgetAttributes::encodeJSON() const {
    return "{}";
}

std::optional<CountdownTimerWidgetAttributes> CountdownTimerWidgetAttributes::decodeJSON(std::string_view) {
    return CountdownTimerWidgetAttributes{};
}

}  // namespace tarn

std::size_t std::hash<tarn::CountdownTimerWidgetAttributes::ContentState>::operator()(
    const tarn::CountdownTimerWidgetAttributes::ContentState& state) const noexcept {
    // Hashing the canonical form keeps equal states in the same bucket even when their bytes
    // differ.
    return foundation::canonicalHash(state.data);
}
