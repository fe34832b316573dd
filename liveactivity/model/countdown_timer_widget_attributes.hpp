#pragma once
// The Live Activity attributes of every activity of this program and its content state. The
// attributes carry nothing; the content state carries the script's ActivityState JSON text,
// unchanged, in its one field `data`. The Live Activity service stores both through
// encodeJSON/decodeJSON and tells attribute types apart by activityTypeName.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

struct CountdownTimerWidgetAttributes {
    static constexpr std::string_view activityTypeName = "CountdownTimerWidgetAttributes";

    struct ContentState {
        ContentState() = default;
        // Any text makes a content state, the empty text included; it is not checked here.
        explicit ContentState(std::string text) : data(std::move(text)) {}

        std::string data;  // the ActivityState JSON text

        // {"data":"<text>"}; the member is always written.
        std::string encodeJSON() const;
        // Fails unless the text is an object whose "data" is a string; other keys are ignored.
        static std::optional<ContentState> decodeJSON(std::string_view json);

        // The platform's text equality: canonically equivalent texts are equal. The text is compared
        // whole; it is never read as JSON, so key order and white space matter.
        friend bool operator==(const ContentState& a, const ContentState& b);
    };

    // Always {}.
    std::string encodeJSON() const;
    // Reads nothing and always succeeds, whatever the text holds.
    static std::optional<CountdownTimerWidgetAttributes> decodeJSON(std::string_view json);
};

}  // namespace tarn

// Hashes the NFC form of data, so that it agrees with ==.
template <>
struct std::hash<tarn::CountdownTimerWidgetAttributes::ContentState> {
    std::size_t operator()(const tarn::CountdownTimerWidgetAttributes::ContentState& state) const noexcept;
};
