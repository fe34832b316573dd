/*
 * Tests the activity-state model: exact text conversion of the activity type, the default state,
 * decoding JSON documents into ActivityState, and encoding states back to text. Most decode tests
 * start from the shared full document and make one unique text substitution through edited. A
 * successful decode must then log nothing. A failed one must give exactly the default state and
 * one NSLog line. Encoding tests check member order, slash escaping, omission of absent members
 * and round trips, and a last test decodes on four threads at once.
 */
#include "liveactivity/model/activity_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "liveactivity/model/activity_state_json.hpp"
#include "tests/support/activity_document.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn {
namespace {

using testing::decodeFailureLine;
using testing::fullActivityDocument;
using testing::minimalActivityDocument;

// The text with its one occurrence of `from` replaced.
std::string edited(std::string text, std::string_view from, std::string_view to) {
    // The second search starts at at + 1, so a second occurrence that overlaps the first still
    // counts as not unique. These are EXPECTs, not ASSERTs, so the function still returns a text
    // even after a failed check.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    // When `from` is missing, the text comes back unchanged; the failed expectation above is what
    // marks the test, even though decoding still runs.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Decodes and checks that nothing was logged.
ActivityState decodedQuietly(const std::string& text) {
    ::tarn::testing::LogCapture capture;
    // The capture is created before decoding, so any line the decoder logs is seen, and a
    // successful decode must leave it empty.
    ActivityState state = decodeActivityState(text);
    EXPECT_TRUE(capture.lines().empty()) << text;
    return state;
}

// Shared check for every failure case: whatever was wrong, the result equals
// defaultActivityState() and exactly one NSLog entry holds decodeFailureLine.
void expectDefaultStateWithOneLogLine(const std::string& text) {
    ::tarn::testing::LogCapture capture;
    const ActivityState state = decodeActivityState(text);
    EXPECT_EQ(state, defaultActivityState()) << text;
    const auto entries = capture.entries();
    // ASSERT stops the test before entries[0] is read when the count is wrong, so an empty capture
    // is never indexed.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].channel, logging::Channel::NSLog);
    EXPECT_EQ(entries[0].message, decodeFailureLine);
}

// Matching is exact: a different case, a trailing blank or an empty text gives nullopt rather than
// a near match.
TEST(ActivityType, RawTextsConvertExactly) {
    EXPECT_EQ(activityTypeFromRawValue("countdown"), ActivityType::countdown);
    EXPECT_EQ(activityTypeFromRawValue("rewards"), ActivityType::rewards);
    EXPECT_EQ(activityTypeFromRawValue("Rewards"), std::nullopt);
    EXPECT_EQ(activityTypeFromRawValue("countdown "), std::nullopt);
    EXPECT_EQ(activityTypeFromRawValue(""), std::nullopt);
    EXPECT_EQ(rawValue(ActivityType::rewards), "rewards");
}

// SeriesEntry fields run title, cover, nextReleaseTs, episodeId, seriesId, so the default series
// has empty texts, timestamp 0 and episode 1.
TEST(ActivityState, DefaultsOfConstructionWithoutArguments) {
    const ActivityState state = defaultActivityState();
    EXPECT_EQ(state.type(), ActivityType::countdown);
    EXPECT_EQ(state.series(), (SeriesEntry{"", "", 0, 1, ""}));
    EXPECT_FALSE(state.continueButton || state.unlockedButton || state.startAnotherStoryButton);
    EXPECT_EQ(state.translation, (TranslationKeys{"Chapter 1", "Next Chapter in", "Unlocked", "Unlocks in",
                                                  "Next Chapter", "Read"}));
    EXPECT_FALSE(state.rewardsTranslation);
    // A value-initialised RewardsTranslationKeys holds six English texts, while the default
    // state's rewardsTranslation itself stays absent.
    EXPECT_EQ(RewardsTranslationKeys{}, (RewardsTranslationKeys{"Read 1 chapter in", "24h", "to get a", "reward",
                                                                "Remaining", "Time is over"}));
}

// The full document's rewards texts equal those of RewardsTranslationKeys{}, and only the continue
// button carries a finish_label.
TEST(DecodeActivityState, ReadsEveryMember) {
    const ActivityState state = decodedQuietly(fullActivityDocument);
    EXPECT_EQ(state.type(), ActivityType::countdown);
    EXPECT_EQ(state.series(), (SeriesEntry{"The Glass Tide", "glass-tide.jpg", 1765000000000, 12, "s-123"}));
    EXPECT_EQ(state.continueButton, ButtonEntry("Read now", "Continue", "tarn://series/s-123/episode/12"));
    EXPECT_EQ(state.unlockedButton, ButtonEntry(std::nullopt, "Read", "tarn://series/s-123"));
    EXPECT_EQ(state.startAnotherStoryButton, ButtonEntry(std::nullopt, "Start another story", "tarn://discover"));
    EXPECT_EQ(state.translation, (TranslationKeys{"Chapter 12", "Next chapter in", "Unlocked", "Unlocks in",
                                                  "Next chapter", "Read"}));
    EXPECT_EQ(state.rewardsTranslation, RewardsTranslationKeys{});
}

// With only the required members, every optional button and the rewards texts are absent, and the
// series takes the document's episode -1 and empty id.
TEST(DecodeActivityState, OnlyTheRequiredMembers) {
    const ActivityState state = decodedQuietly(minimalActivityDocument);
    EXPECT_EQ(state.type(), ActivityType::rewards);
    EXPECT_EQ(state.series().episodeId, -1);
    EXPECT_EQ(state.series().seriesId, "");
    EXPECT_FALSE(state.continueButton || state.unlockedButton || state.startAnotherStoryButton);
    EXPECT_FALSE(state.rewardsTranslation);
}

// One successful-decode case: a substitution on the full document plus a check of the decoded
// state. PrintTo makes gtest print the case name instead of the struct's bytes.
struct DecodedCase {
    const char* name;
    std::string from;
    std::string to;
    std::function<void(const ActivityState&)> check;
    friend void PrintTo(const DecodedCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeActivityStateVariants : public ::testing::TestWithParam<DecodedCase> {};

// The edited document must decode without logging before the case's own check runs.
TEST_P(DecodeActivityStateVariants, DecodeByTheMemberRules) {
    GetParam().check(decodedQuietly(edited(fullActivityDocument, GetParam().from, GetParam().to)));
}

// Where a case replaces an object's opening, it moves the old body under the unknown key "x", e.g.
// "continueButton":null,"x":{"finish_label"..., so the text stays valid JSON and the leftover
// object is ignored.
INSTANTIATE_TEST_SUITE_P(
    Documents, DecodeActivityStateVariants,
    ::testing::Values(
        DecodedCase{"empty_rewards_translation_has_six_absent_texts", R"("rewardsTranslation":{"rewards_chapters")",
                    R"("rewardsTranslation":{},"x":{"rewards_chapters")",
                    [](const ActivityState& s) {
                        // An empty object makes the rewards texts present with all six texts
                        // absent, unlike null, which makes the whole member absent.
                        EXPECT_EQ(s.rewardsTranslation, RewardsTranslationKeys(std::nullopt, std::nullopt, std::nullopt,
                                                                               std::nullopt, std::nullopt, std::nullopt));
                    }},
        DecodedCase{"null_rewards_translation_is_absent", R"("rewardsTranslation":{"rewards_chapters")",
                    R"("rewardsTranslation":null,"x":{"rewards_chapters")",
                    [](const ActivityState& s) { EXPECT_FALSE(s.rewardsTranslation); }},
        DecodedCase{"null_rewards_text_is_absent", R"("rewards_end":"to get a")", R"("rewards_end":null)",
                    [](const ActivityState& s) {
                        // A null for one rewards text makes only that text absent; its neighbours
                        // keep their values.
                        EXPECT_FALSE(s.rewardsTranslation->rewards_end);
                        EXPECT_EQ(s.rewardsTranslation->rewards_remaining, "Remaining");
                    }},
        DecodedCase{"null_continue_button_is_absent", R"("continueButton":{"finish_label")",
                    R"("continueButton":null,"x":{"finish_label")",
                    [](const ActivityState& s) { EXPECT_FALSE(s.continueButton); }},
        DecodedCase{"null_finish_label_is_absent", R"("finish_label":"Read now")", R"("finish_label":null)",
                    [](const ActivityState& s) { EXPECT_EQ(s.continueButton->finish_label(), std::nullopt); }},
        DecodedCase{"missing_finish_label_is_absent", R"("finish_label":"Read now",)", "",
                    [](const ActivityState& s) { EXPECT_EQ(s.continueButton->finish_label(), std::nullopt); }},
        DecodedCase{"empty_finish_label_is_present", R"("finish_label":"Read now")", R"("finish_label":"")",
                    [](const ActivityState& s) { EXPECT_EQ(s.continueButton->finish_label(), ""); }},
        DecodedCase{"unlock_time_zero_decodes", R"("nextReleaseTs":1765000000000)", R"("nextReleaseTs":0)",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().nextReleaseTs, 0); }},
        DecodedCase{"unlock_time_with_exponent", R"("nextReleaseTs":1765000000000)", R"("nextReleaseTs":1.765E12)",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().nextReleaseTs, 1765000000000); }},
        DecodedCase{"negative_episode", R"("episodeId":12)", R"("episodeId":-9223372036854775808)",
                    [](const ActivityState& s) {
                        // The int64 minimum is accepted for episodeId. Further cases show that an
                        // integral number in exponent form (1.765E12 gives 1765000000000) and a
                        // timestamp of 0 also decode. Keys that differ only in case, or sit in
                        // nested unknown values, are ignored. Escapes in keys and texts are
                        // resolved before matching. Only the last of two equal keys counts, even
                        // when the earlier one has the wrong kind. An empty finish_label stays
                        // present, texts are never trimmed, and white space between tokens is
                        // allowed.
                        EXPECT_EQ(s.series().episodeId, std::numeric_limits<std::int64_t>::min());
                    }},
        DecodedCase{"unknown_keys_at_every_level", R"("title":"The Glass Tide")",
                    R"("Title":1,"title":"The Glass Tide","more":{"deep":[null,{"type":7}]})",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().title, "The Glass Tide"); }},
        DecodedCase{"escaped_key_and_text", R"("title":"The Glass Tide")", R"("t\u0069tle":"Caf\u00e9 \/ \"T\"")",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().title, "Caf\u00e9 / \"T\""); }},
        DecodedCase{"last_of_two_equal_keys_wins", R"("episodeId":12)", R"("episodeId":"twelve","episodeId":13)",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().episodeId, 13); }},
        DecodedCase{"empty_texts_and_no_trimming", R"("cover":"glass-tide.jpg")", R"("cover":" ")",
                    [](const ActivityState& s) { EXPECT_EQ(s.series().cover, " "); }},
        DecodedCase{"white_space_between_tokens", R"({"type":"countdown",)", " \n{ \"type\" :\t\"countdown\" ,",
                    [](const ActivityState& s) { EXPECT_EQ(s.type(), ActivityType::countdown); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// One failing-decode case: only the substitution, since every failure is checked the same way.
struct FailureCase {
    const char* name;
    std::string from;
    std::string to;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeActivityStateFailures : public ::testing::TestWithParam<FailureCase> {};

// Each edit must turn the full document into one that falls back to the default state with a
// single log line.
TEST_P(DecodeActivityStateFailures, GiveTheDefaultStateAndOneLogLine) {
    expectDefaultStateWithOneLogLine(edited(fullActivityDocument, GetParam().from, GetParam().to));
}

// Renaming a key ("Series", "translations") makes a required member missing. A timestamp must be
// an integral JSON number within int64: a digit string, a fraction, 1e19 or 9223372036854775808
// (one past the int64 maximum) all fail. Removing "read" shows the translation needs that key, and
// a button needs both label and link. Invalid JSON or invalid UTF-8 under an ignored key, or a
// lone surrogate escape, still fails the whole document. So do trailing content, a trailing comma,
// single quotes and the byte-order-mark prefix.
INSTANTIATE_TEST_SUITE_P(
    Documents, DecodeActivityStateFailures,
    ::testing::Values(
        FailureCase{"type_in_other_case", R"("type":"countdown")", R"("type":"Countdown")"},
        FailureCase{"type_with_trailing_blank", R"("type":"countdown")", R"("type":"countdown ")"},
        FailureCase{"type_missing", R"("type":"countdown",)", ""},
        FailureCase{"type_null", R"("type":"countdown")", R"("type":null)"},
        FailureCase{"type_number", R"("type":"countdown")", R"("type":0)"},
        FailureCase{"series_missing", R"("series":{)", R"("Series":{)"},
        FailureCase{"series_not_an_object", R"("series":{)", R"("series":"x","y":{)"},
        FailureCase{"series_without_episode", R"("episodeId":12,)", ""},
        FailureCase{"series_episode_null", R"("episodeId":12)", R"("episodeId":null)"},
        FailureCase{"title_number", R"("title":"The Glass Tide")", R"("title":7)"},
        FailureCase{"unlock_time_string_of_digits", R"("nextReleaseTs":1765000000000)",
                    R"("nextReleaseTs":"1765000000000")"},
        FailureCase{"unlock_time_fraction", R"("nextReleaseTs":1765000000000)", R"("nextReleaseTs":1765000000000.5)"},
        FailureCase{"unlock_time_out_of_range", R"("nextReleaseTs":1765000000000)", R"("nextReleaseTs":1e19)"},
        FailureCase{"unlock_time_beyond_int64", R"("nextReleaseTs":1765000000000)",
                    R"("nextReleaseTs":9223372036854775808)"},
        FailureCase{"translation_missing", R"("translation":{)", R"("translations":{)"},
        FailureCase{"translation_lacks_one_key", R"(,"read":"Read"})", "}"},
        FailureCase{"translation_text_null", R"("unlocked":"Unlocked")", R"("unlocked":null)"},
        FailureCase{"button_without_link", R"(,"link":"tarn://series/s-123/episode/12")", ""},
        FailureCase{"button_without_label", R"("label":"Start another story",)", ""},
        FailureCase{"button_not_an_object", R"("unlockedButton":{)", R"("unlockedButton":true,"x":{)"},
        FailureCase{"finish_label_number", R"("finish_label":"Read now")", R"("finish_label":1)"},
        FailureCase{"rewards_text_wrong_kind", R"("rewards_end":"to get a")", R"("rewards_end":false)"},
        FailureCase{"rewards_translation_array", R"("rewardsTranslation":{)", R"("rewardsTranslation":[],"x":{)"},
        FailureCase{"last_of_two_equal_keys_is_wrong", R"("episodeId":12)", R"("episodeId":12,"episodeId":"12")"},
        FailureCase{"invalid_json_under_unknown_key", R"("seriesId":"s-123")", R"("seriesId":"s-123","x":[1,])"},
        FailureCase{"invalid_utf8_under_unknown_key", R"("seriesId":"s-123")", "\"seriesId\":\"s-123\",\"x\":\"\xC0\xAF\""},
        FailureCase{"lone_surrogate_escape_in_text", R"("title":"The Glass Tide")", R"("title":"\uD83D")"},
        FailureCase{"trailing_content", R"("rewards_time_over":"Time is over"}})",
                    R"("rewards_time_over":"Time is over"}} x)"},
        FailureCase{"trailing_comma", R"("rewards_time_over":"Time is over"}})", R"("rewards_time_over":"Time is over"},})"},
        FailureCase{"single_quoted_key", R"("read":"Read")", R"('read':"Read")"},
        FailureCase{"byte_order_mark", R"({"type")", "\xEF\xBB\xBF{\"type\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Each of these fails: empty text, JSON values that are not an object, a cut-off object, an object
// lacking the required members, the full document wrapped in an array, and a million nested '['
// characters.
TEST(DecodeActivityState, TextsThatAreNoDocumentGiveTheDefaultStateEachTime) {
    for (const std::string& text : std::vector<std::string>{"", "null", "[]", "\"countdown\"", "{", "{}", "[" + fullActivityDocument + "]",
                                   std::string(1'000'000, '[')}) {
        // Only the first 40 characters are traced, so the million-bracket text does not flood the
        // failure output.
        SCOPED_TRACE(text.substr(0, 40));
        expectDefaultStateWithOneLogLine(text);
    }
    ::tarn::testing::LogCapture capture;
    decodeActivityState("x");
    decodeActivityState("x");
    // Two identical failing decodes log two lines, so a repeated failure is logged again each time
    // rather than once.
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST(EncodeActivityState, WritesMembersInOrderWithSlashesEscaped) {
    std::string expected;
    for (const char c : fullActivityDocument) {
        if (c == '/') expected += '\\';
        expected += c;
    }
    EXPECT_EQ(encodeActivityState(decodedQuietly(fullActivityDocument)), expected);
}

// A button with an absent finish_label is written without that key, and rewards texts that are all
// absent are written as {}. The "}}" match shows rewardsTranslation is the last member, right
// before the document closes.
TEST(EncodeActivityState, LeavesAbsentMembersOut) {
    ActivityState state = decodedQuietly(minimalActivityDocument);
    state.rewardsTranslation = RewardsTranslationKeys(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt);
    state.continueButton = ButtonEntry(std::nullopt, "L", "x");
    const std::string text = encodeActivityState(state);
    EXPECT_NE(text.find(R"("continueButton":{"label":"L","link":"x"})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("rewardsTranslation":{}})"), std::string::npos) << text;
    // Absent optional members are left out entirely, including the default state's absent
    // rewardsTranslation.
    EXPECT_EQ(text.find("unlockedButton"), std::string::npos);
    EXPECT_EQ(encodeActivityState(defaultActivityState()).find("rewardsTranslation"), std::string::npos);
}

TEST(EncodeActivityState, DecodingWhatWasWrittenGivesTheSameMembers) {
    const ActivityState full = decodedQuietly(fullActivityDocument);
    // The partial state covers a title with non-ASCII characters, a quote, a backslash and a
    // newline, the int64 maximum, episode 0, a button whose texts are all empty but present, and
    // rewards texts that mix present, empty and absent.
    ActivityState partial(ActivityType::rewards,
                          SeriesEntry{"\u65e5\u672c \"q\" \\ \n", "", std::numeric_limits<std::int64_t>::max(), 0, "id"},
                          std::nullopt, ButtonEntry("", "", ""), std::nullopt, TranslationKeys{},
                          RewardsTranslationKeys("a", std::nullopt, "", std::nullopt, std::nullopt, "z"));
    for (const ActivityState& state : {full, partial, defaultActivityState()}) {
        // Each state must come back equal after encoding and decoding, and with no log line, so
        // nothing the encoder writes is rejected by the decoder.
        EXPECT_EQ(decodedQuietly(encodeActivityState(state)), state);
    }
}

TEST(EncodeActivityState, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters) {
    const ActivityState state(ActivityType::countdown, SeriesEntry{"a\xFF", "", 1, 1, ""}, std::nullopt,
                              std::nullopt, std::nullopt, TranslationKeys{}, std::nullopt);
    // The invalid byte is written as the replacement character, so the text still decodes and the
    // title comes back as "a" followed by U+FFFD.
    EXPECT_EQ(decodedQuietly(encodeActivityState(state)).series().title, "a\uFFFD");
}

TEST(DecodeActivityState, ThreadsDecodeAtOnce) {
    ::tarn::testing::LogCapture capture;
    // The expected state is decoded once before any thread starts, and this successful decode adds
    // no log line.
    const ActivityState expected = decodeActivityState(fullActivityDocument);
    std::vector<std::thread> threads;
    // One counter per thread, indexed by t, so no two threads increment the same int.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each iteration pairs a successful decode with a failing one ("{"), so concurrent
                // failures must also give the default state.
                if (decodeActivityState(fullActivityDocument) == expected &&
                    decodeActivityState("{") == defaultActivityState()) {
                    ++good[t];
                }
            }
        });
    }
    // All threads are joined before the counters and the log are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 200));
    // 4 threads × 200 failing decodes give 800 lines; the successful decodes add none.
    EXPECT_EQ(capture.lines().size(), 800u);
}

}  // namespace
}  // namespace tarn
