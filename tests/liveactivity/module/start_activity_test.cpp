// startActivity from a script: validation in its order, the stale date, the request and its refusal.
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/support/activity_document.hpp"
#include "tests/liveactivity/module/countdown_module_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn::testing {
namespace {

// Builds the expected 500 document in the fixture's answer format. The message is inserted as is,
// so it works only for messages without quotes or backslashes.
std::string refused(const std::string& message) {
    return R"(resolved "{\"errorMessage\":\")" + message + R"(\",\"statusCode\":500}")";
}

struct StartCase {
    const char* name;
    std::string document;
    std::string answer;
};

class StartValidation : public CountdownModuleTest, public ::testing::WithParamInterface<StartCase> {};

// Nothing is requested for a refused document.
TEST_P(StartValidation, RefusesTheDocument) {
    // Fixing the clock before the module starts makes the expiry check compare against
    // kFixedNowMs.
    fixClock();
    startModule();
    EXPECT_EQ(answer("M.startActivity(" + jsString(GetParam().document) + ")"), GetParam().answer);
    EXPECT_TRUE(storedActivities().empty());
}

constexpr std::int64_t kNow = kFixedNowMs;
// Text that does not decode is treated as an empty series id and an unlock time of 0, hence "(,
// 0)".
const std::string kNoUnlockTime = refused("Parameter nextReleaseTs can't be empty (, 0)");

// The checks run in this order: an unlock time of 0 first, even with empty fields; then the series
// id; then the title; then expiry. Valid JSON of another shape counts as undecodable.
INSTANTIATE_TEST_SUITE_P(
    Documents, StartValidation,
    ::testing::Values(
        StartCase{"not_json", "not json", kNoUnlockTime}, StartCase{"empty_text", "", kNoUnlockTime},
        StartCase{"json_but_not_a_document", R"({"series":{"nextReleaseTs":5}})", kNoUnlockTime},
        StartCase{"unlock_time_zero_wins_over_empty_fields", activityDocument("", "", 0), kNoUnlockTime},
        StartCase{"unlock_time_zero_names_the_series", activityDocument("T", "abc", 0),
                  refused("Parameter nextReleaseTs can't be empty (abc, 0)")},
        StartCase{"empty_series_id", activityDocument("", "", kNow + 60'000),
                  refused("Parameter seriesId can't be empty")},
        StartCase{"empty_title", activityDocument("", "abc", kNow + 60'000),
                  refused("Parameter title can't be empty")},
        // The empty texts are checked before the expiry.
        StartCase{"empty_series_id_wins_over_expiry", activityDocument("T", "", kNow - 1),
                  refused("Parameter seriesId can't be empty")},
        StartCase{"empty_title_wins_over_expiry", activityDocument("", "abc", kNow - 1),
                  refused("Parameter title can't be empty")},
        StartCase{"one_millisecond_late", activityDocument("T", "abc", kNow - 1),
                  refused("The unlock time for series abc has expired: " + std::to_string(kNow - 1))},
        StartCase{"small_unlock_time", activityDocument("T", "abc", 5),
                  refused("The unlock time for series abc has expired: 5")},
        StartCase{"negative_unlock_time", activityDocument("T", "abc", -42),
                  refused("The unlock time for series abc has expired: -42")},
        StartCase{"most_negative_unlock_time", activityDocument("T", "abc", INT64_MIN),
                  refused("The unlock time for series abc has expired: -9223372036854775808")}),
    [](const auto& p) { return std::string(p.param.name); });

class StartActivity : public CountdownModuleTest {};

// The one line the system writes, once per text that does not decode, and nothing else.
TEST_F(StartActivity, ADocumentThatDoesNotDecodeIsLoggedOnce) {
    startModule();
    tarn::testing::LogCapture capture;
    EXPECT_EQ(answer("M.startActivity('{\"type\":\"countdown\"}')"), kNoUnlockTime);
    // Decoding failure writes the one NSLog line and nothing to the ActivityKit channel.
    EXPECT_THAT(capture.messages(logging::Channel::NSLog),
                ::testing::ElementsAre(tarn::testing::decodeFailureLine));
    EXPECT_THAT(capture.lines(logging::Channel::ActivityKit), ::testing::IsEmpty());
}

TEST_F(StartActivity, NullDataIsTheEmptyText) {
    startModule();
    // Both null and undefined arrive as empty text, so they give the same refusal as "".
    EXPECT_EQ(answer("M.startActivity(null)"), kNoUnlockTime);
    EXPECT_EQ(answer("M.startActivity(undefined)"), kNoUnlockTime);
}

// The stale date is the start time plus secondsUntil(nextReleaseTs), to the whole second.
struct StaleCase {
    const char* name;
    std::int64_t nextReleaseTs;
    std::string seriesId;
    double staleDate;  // seconds since 1970
};

class StartStaleDate : public CountdownModuleTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StartStaleDate, IsTheUnlockTimeToTheWholeSecond) {
    fixClock();
    startModule();
    const std::string document = activityDocument("T", GetParam().seriesId, GetParam().nextReleaseTs);
    ASSERT_FALSE(startedId(document).empty());
    auto stored = storedActivities();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_TRUE(stored[0].content().staleDate);
    EXPECT_EQ(stored[0].content().staleDate->timeIntervalSince1970(), GetParam().staleDate);
    EXPECT_EQ(stored[0].content().relevanceScore, 0);
    EXPECT_EQ(stored[0].contentState().data, document);
}

constexpr double kNowSeconds = static_cast<double>(kFixedNowMs) / 1000.0;

// kNow + 500 is half a second ahead, which truncates to 0 whole seconds, so the stale date is the
// start time. kNow + 60999 truncates to 60. A single blank is not an empty series id.
INSTANTIATE_TEST_SUITE_P(
    UnlockTimes, StartStaleDate,
    ::testing::Values(StaleCase{"now_is_not_expired", kNow, "s", kNowSeconds},
                      StaleCase{"half_a_second_ahead_is_stale_at_once", kNow + 500, "s", kNowSeconds},
                      StaleCase{"a_minute_and_a_bit_ahead", kNow + 60'999, "s", kNowSeconds + 60},
                      StaleCase{"series_id_of_one_blank", kNow + 1000, " ", kNowSeconds + 1},
                      // Beyond the calendar's dates: the start time.
                      StaleCase{"far_future", INT64_MAX, "s", kNowSeconds}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StartActivity, ResolvesTheIdAndStoresTheScriptsTextUnchanged) {
    startModule();
    // Uses the real clock, one hour ahead, since this test does not fix the clock.
    const std::int64_t ahead = tarn::unixMilliseconds(foundation::Date::now()) + 3'600'000;
    // Non-ASCII, extra keys and odd spacing all travel as they are.
    const std::string document =
        "{ \"x\" : [1,2],\n" + activityDocument("Caf\u00e9 \u2014 \U0001F4D6", "s-1", ahead, R"(,"more":{"k":true})").substr(1);
    const std::string id = startedId(document);
    ASSERT_FALSE(id.empty());
    // 36 characters, the length of a hyphenated UUID string.
    EXPECT_EQ(id.size(), 36u);
    auto stored = storedActivities();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id(), id);
    EXPECT_EQ(stored[0].contentState().data, document);
    // Listing gives back the same text, compared in the script against the original.
    EXPECT_EQ(answer("M.listAllActivities().then((l) => l[0].data === " + jsString(document) + ")"),
              "resolved true");
}

TEST_F(StartActivity, RewardsDocumentStartsTheSameWay) {
    startModule();
    std::string document = activityDocument("T", "s", tarn::unixMilliseconds(foundation::Date::now()) + 60'000);
    // The first occurrence of "countdown" (9 characters) is replaced by "rewards".
    document.replace(document.find("countdown"), 9, "rewards");
    EXPECT_FALSE(startedId(document).empty());
}

// The service's refusals reject with the description in the code, an empty message and the error.
// The code adds its own "." after the description, which ends in one already.
TEST_F(StartActivity, RejectsWhenTheServiceRefuses) {
    startModule({.liveActivitiesEnabled = false});
    const std::string document = activityDocument("T", "s", tarn::unixMilliseconds(foundation::Date::now()) + 60'000);
    // The code is "Error requesting Live Activity " followed by the description and an added ".".
    // The message is empty, and the description appears again as the third part.
    EXPECT_EQ(answer("M.startActivity(" + jsString(document) + ")"),
              R"(rejected "Error requesting Live Activity A person deactivated Live Activities in Settings.."|""|)"
              R"("A person deactivated Live Activities in Settings.")");
}

TEST_F(StartActivity, TheSixthActivityIsRefused) {
    startModule();
    const std::string document = activityDocument("T", "s", tarn::unixMilliseconds(foundation::Date::now()) + 60'000);
    // Five starts succeed with the same document. The sixth reaches the service's limit.
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(startedId(document).empty());
    EXPECT_EQ(answer("M.startActivity(" + jsString(document) + ")"),
              R"(rejected "Error requesting Live Activity The app has reached the maximum number of ongoing Live )"
              R"(Activities.."|""|"The app has reached the maximum number of ongoing Live Activities.")");
    EXPECT_EQ(storedActivities().size(), 5u);
}

TEST_F(StartActivity, TooLargeAContentStateIsRefused) {
    startModule();
    // A 5000-character pad pushes the content state past the service's 4KB limit.
    const std::string document = activityDocument("T", "s", tarn::unixMilliseconds(foundation::Date::now()) + 60'000,
                                                  R"(,"pad":")" + std::string(5000, 'p') + "\"");
    // Only the start is compared, so the rest of the rejection text is not checked.
    EXPECT_THAT(answer("M.startActivity(" + jsString(document) + ")"),
                ::testing::StartsWith(R"(rejected "Error requesting Live Activity The provided Live Activity )"
                                      R"(attributes exceeded the maximum size of 4KB.."|""|)"));
}

}  // namespace
}  // namespace tarn::testing
