/*
 * Tests that the widget attributes carry no data: they encode as "{}" and decode from any input,
 * even text that is not JSON. ContentState wraps one text under "data". Decoding needs an object
 * with a string member of that name. Encoding keeps the bytes, but replaces bytes that are not
 * valid UTF-8. Equality and hashing treat canonically equivalent texts as equal, yet compare the
 * text whole. One test checks that the empty text decodes to the default activity state and logs
 * the decode failure line once on NSLog.
 */
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "liveactivity/model/activity_state_json.hpp"
#include "tests/support/activity_document.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn {
namespace {

using ContentState = CountdownTimerWidgetAttributes::ContentState;

TEST(CountdownTimerWidgetAttributes, EncodesAsTheEmptyObjectAndDecodesFromAnything) {
    EXPECT_EQ(CountdownTimerWidgetAttributes{}.encodeJSON(), "{}");
    // The list holds the empty text, plain words and a lone 0xFF byte; decoding succeeds for each,
    // so the attributes never look at their input.
    for (const std::string_view text : {"{}", R"({"a":1,"data":"x"})", "[1]", "7", "", "not json", "\xFF"}) {
        EXPECT_TRUE(CountdownTimerWidgetAttributes::decodeJSON(text).has_value()) << text;
    }
    EXPECT_EQ(CountdownTimerWidgetAttributes::activityTypeName, "CountdownTimerWidgetAttributes");
}

TEST(ContentState, TheEmptyTextEncodesDecodesAndYieldsTheDefaultState) {
    const ContentState empty{""};
    EXPECT_EQ(empty.encodeJSON(), R"({"data":""})");
    const auto decoded = ContentState::decodeJSON(empty.encodeJSON());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, empty);
    // The capture starts after the round trip, so only the log of decodeActivityState is counted;
    // the empty text is not a valid activity document.
    tarn::testing::LogCapture capture;
    EXPECT_EQ(decodeActivityState(decoded->data), defaultActivityState());
    EXPECT_EQ(capture.messages(logging::Channel::NSLog),
              std::vector<std::string>{tarn::testing::decodeFailureLine});
}

TEST(ContentState, DecodingNeedsAnObjectWithATextUnderData) {
    // Each text breaks one rule: no data key, null or a number under data, a key that differs only
    // in case, a top-level array or string, empty input, or an object left open.
    for (const std::string_view text : {"{}", R"({"data":null})", R"({"data":5})", R"({"Data":"x"})",
                                        R"(["data"])", R"("data")", "", R"({"data":"x")"}) {
        EXPECT_FALSE(ContentState::decodeJSON(text)) << text;
    }
    const auto decoded = ContentState::decodeJSON(R"({"extra":[1,{}],"data":"a\/b\u00e9","more":null})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, "a/b\u00e9");
}

TEST(ContentState, TheScriptsTextTravelsUnchanged) {
    const std::string text = tarn::testing::fullActivityDocument + " \u65e5\u672c\u8a9e e\u0301 \"/\\\n";
    const ContentState state{text};
    const auto decoded = ContentState::decodeJSON(state.encodeJSON());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, text);  // byte for byte, not just canonically equal
}

TEST(ContentState, EqualityAndHashFollowCanonicalEquivalence) {
    const ContentState composed{"{\"title\":\"Caf\u00e9\"}"};
    // U+00E9 and "e" followed by U+0301 are canonically equivalent, so the two states compare
    // equal and must hash alike, or the set below would keep both.
    const ContentState decomposed{"{\"title\":\"Cafe\u0301\"}"};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<ContentState>{}(composed), std::hash<ContentState>{}(decomposed));
    const std::unordered_set<ContentState> set{composed, decomposed};
    EXPECT_EQ(set.size(), 1u);

    // The text is compared whole and never read as JSON.
    EXPECT_NE(ContentState{R"({"a":1,"b":2})"}, ContentState{R"({"b":2,"a":1})"});
    EXPECT_NE(ContentState{R"({"a":1})"}, ContentState{R"({ "a":1})"});
    EXPECT_NE(ContentState{"e"}, ContentState{"\u00e9"});
}

TEST(ContentState, BytesThatAreNoUtf8EncodeAsReplacementCharacters) {
    // "a\xC3" ends in a lead byte with no continuation byte, so encoding writes U+FFFD in its
    // place, and the decode gives "a" followed by the three bytes of U+FFFD.
    const auto decoded = ContentState::decodeJSON(ContentState{"a\xC3"}.encodeJSON());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, "a\uFFFD");
}

}  // namespace
}  // namespace tarn
