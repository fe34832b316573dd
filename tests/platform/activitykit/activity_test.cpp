/*
 * Exercises the typed activity service end to end against a real store file in a fresh device home
 * for each test. The tests cover requests, listing in request order, updates with and without
 * alerts, immediate, standard and timed ends, stale states, completion callbacks, and refusals at
 * the authorization, count and 4096-byte limits. Each test uses the ActivityHomeTest fixture, so
 * the store starts empty. Clock overrides make the time-dependent listings predictable. The damage
 * tests write to the sqlite file directly, through tamper or a junk write, then check that listing
 * skips or reports the damage and leaves the file as it was.
 */
#include "platform/activitykit/activity.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "platform/activitykit/activity_authorization_info.hpp"
#include "platform/activitykit/activity_identifier.hpp"
#include "tests/platform/activitykit/test_attributes.hpp"
#include "tests/support/log_capture.hpp"

namespace activitykit {
namespace {

using namespace tarn::testing;
using Timer = Activity<TimerAttributes>;
using State = TimerAttributes::ContentState;
using Reason = ActivityAuthorizationError::Reason;

// Builds the content the service takes: a state wrapping data, an optional stale date given as
// seconds since 1970 and turned into a Date, and a relevance score that defaults to 0.
ActivityContent<State> content(std::string data, std::optional<double> staleDate = std::nullopt,
                               double relevanceScore = 0) {
    return {State{std::move(data)}, staleDate ? std::optional(foundation::Date(*staleDate)) : std::nullopt,
            relevanceScore};
}

// Reads the data text of every Timer activity listed right now, in list order; the list is read
// again on each call, so a clock moved between calls changes the result.
std::vector<std::string> listedData() {
    std::vector<std::string> data;
    for (const auto& activity : Timer::activities()) {
        data.push_back(activity.contentState().data);
    }
    return data;
}

// Runs one statement on the store file behind the service's back, as damage from outside would.
void tamper(const std::filesystem::path& file, const std::string& sql, const std::string& id) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // An ASSERT in this void helper returns only from the helper, so the calling test goes on and
    // its own expectations still run.
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Parameter 1 fills the ?1 in the statement, and SQLITE_TRANSIENT makes sqlite copy the id
    // text.
    sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    // The statements used here change rows and return none, so one step must finish them.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

using ActivityService = ActivityHomeTest;

TEST_F(ActivityService, RequestStoresTheActivityAndListsIt) {
    // Nested JSON, non-ASCII letters and an emoji show that the state text is stored and returned
    // byte for byte, not reinterpreted.
    const std::string data = R"({"series": {"title": "Zwölf Nächte 🌙"}, "b": [1, 2]})";
    const auto started = Timer::request(TimerAttributes{"first"}, content(data, 1'900'000'000.0, 0.5));
    // A version 4 UUID in upper case: the third group starts with 4, and the fourth starts with 8,
    // 9, A or B.
    EXPECT_THAT(started.id(), ::testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_EQ(started.contentState().data, data);
    EXPECT_EQ(started.activityState(), ActivityState::active);

    const auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), started.id());
    EXPECT_EQ(listed[0].attributes().name, "first");
    EXPECT_EQ(listed[0].contentState().data, data) << "the text travels unchanged";
    ASSERT_TRUE(listed[0].content().staleDate);
    EXPECT_EQ(listed[0].content().staleDate->timeIntervalSince1970(), 1'900'000'000.0);
    EXPECT_EQ(listed[0].content().relevanceScore, 0.5);
    EXPECT_FALSE(listed[0].alertConfiguration());
    // OtherAttributes shares this content state type, so the empty list shows that activities are
    // kept apart by activity type, not by the shape of their state.
    EXPECT_TRUE(Activity<OtherAttributes>::activities().empty()) << "each type lists its own activities";
}

TEST_F(ActivityService, ListsInRequestOrder) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(Timer::request(TimerAttributes{}, content(std::to_string(i))).id());
    }
    std::vector<std::string> listedIds;
    for (const auto& activity : Timer::activities()) {
        listedIds.push_back(activity.id());
    }
    EXPECT_EQ(listedIds, ids);
    EXPECT_THAT(listedData(), ::testing::ElementsAre("0", "1", "2", "3", "4"));
}

TEST_F(ActivityService, UpdateReplacesTheContentAndKeepsItsAlert) {
    auto activity = Timer::request(TimerAttributes{}, content("one"));
    const AlertConfiguration alert{"Unlocked", "Episode 2 is here", AlertSound()};
    // The returned status is truthy on success, and the alert is stored along with the new
    // content.
    EXPECT_TRUE(activity.update(content("two", 1'800'000'000.0), alert));
    {
        const auto listed = Timer::activities();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].contentState().data, "two");
        EXPECT_EQ(listed[0].content().staleDate->timeIntervalSince1970(), 1'800'000'000.0);
        EXPECT_EQ(listed[0].alertConfiguration(), alert);
        EXPECT_EQ(activity.contentState().data, "two");
    }
    // An alert with an empty title and body still counts as an alert; only its named sound is
    // checked here.
    EXPECT_TRUE(
        activity.update(content("three"), AlertConfiguration{"", "", AlertSound::named("chime.caf")}));
    EXPECT_EQ(Timer::activities()[0].alertConfiguration()->sound.name(), "chime.caf");

    EXPECT_TRUE(activity.update(content("four")));
    const auto listed = Timer::activities();
    EXPECT_EQ(listed[0].contentState().data, "four");
    EXPECT_FALSE(listed[0].alertConfiguration()) << "an update without an alert carries none";
}

TEST_F(ActivityService, ImmediateEndRemovesTheActivityAndLaterUpdatesAreIgnored) {
    auto kept = Timer::request(TimerAttributes{}, content("kept"));
    auto ended = Timer::request(TimerAttributes{}, content("ended"));
    auto stale = Timer::activities()[1];  // a handle read before the end
    EXPECT_TRUE(ended.end(std::nullopt, ActivityUIDismissalPolicy::immediate));
    EXPECT_EQ(ended.activityState(), ActivityState::dismissed);
    EXPECT_THAT(listedData(), ::testing::ElementsAre("kept"));

    // An update of a dismissed activity still reports success, but the list does not change.
    EXPECT_TRUE(stale.update(content("too late")));
    EXPECT_THAT(listedData(), ::testing::ElementsAre("kept"));
    // The handle keeps the content it was read with, yet activityState reports the end that came
    // after the copy.
    EXPECT_EQ(stale.contentState().data, "ended");
    EXPECT_EQ(stale.activityState(), ActivityState::dismissed);
}

TEST_F(ActivityService, StandardEndKeepsTheActivityListedAsEndedAndIgnoresUpdates) {
    // A frozen clock keeps the standard end's dismissal time from passing while the test lists.
    foundation::ScopedClockOverride clock([] { return 1'700'000'000.0; });
    auto activity = Timer::request(TimerAttributes{}, content("last"));
    EXPECT_TRUE(activity.end(std::nullopt, ActivityUIDismissalPolicy::standard));
    // An ended activity accepts the update without an error and drops the content.
    EXPECT_TRUE(activity.update(content("ignored")));
    auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].contentState().data, "last") << "an end without content keeps the last one";
    EXPECT_EQ(listed[0].activityState(), ActivityState::ended);

    // An ended activity no longer counts as running: five more fit.
    for (int i = 0; i < 5; ++i) {
        Timer::request(TimerAttributes{}, content(std::to_string(i)));
    }
    // One ended activity plus five new running ones makes six listed.
    EXPECT_EQ(Timer::activities().size(), 6u);

    EXPECT_TRUE(listed[0].end(std::nullopt, ActivityUIDismissalPolicy::immediate));
    EXPECT_EQ(Timer::activities().size(), 5u) << "ending it again at once dismisses it";
}

TEST_F(ActivityService, EndedActivitiesLeaveTheListAtTheirDismissalTime) {
    double now = 1'700'000'000.0;
    // The clock reads now by reference, so each change to now moves the service's time.
    foundation::ScopedClockOverride clock([&] { return now; });
    auto later = Timer::request(TimerAttributes{}, content("later"));
    auto standard = Timer::request(TimerAttributes{}, content("standard"));
    // The timed end replaces the content with final and sets the dismissal 60 seconds ahead.
    EXPECT_TRUE(later.end(content("final"), ActivityUIDismissalPolicy::after(foundation::Date(now + 60))));
    EXPECT_TRUE(standard.end(std::nullopt, ActivityUIDismissalPolicy::standard));
    EXPECT_THAT(listedData(), ::testing::ElementsAre("final", "standard"));
    // 61 seconds is past the timed dismissal but far short of the standard one.
    now += 61;
    EXPECT_THAT(listedData(), ::testing::ElementsAre("standard"));
    // The clock is now 61 + 14,400 seconds past both ends.
    now += 4 * 60 * 60;
    EXPECT_TRUE(listedData().empty()) << "the platform keeps an ended activity four hours at most";
}

TEST_F(ActivityService, ActivityStateTurnsStaleAtTheStaleDate) {
    double now = 1'700'000'000.0;
    foundation::ScopedClockOverride clock([&] { return now; });
    const auto activity = Timer::request(TimerAttributes{}, content("x", now + 10));
    EXPECT_EQ(activity.activityState(), ActivityState::active);
    // At exactly now + 10 the state is already stale, so the stale date itself counts, not only
    // the time after it.
    now += 10;
    EXPECT_EQ(activity.activityState(), ActivityState::stale);
}

TEST_F(ActivityService, CompletionsRunOnTheCallingThreadOnceTheChangeIsStored) {
    auto activity = Timer::request(TimerAttributes{}, content("one"));
    std::vector<std::string> seen;
    const auto caller = std::this_thread::get_id();
    // The completion runs before update returns, so seen is filled by the next line and shows the
    // change as already stored.
    activity.update(content("two"), [&](foundation::Status stored) {
        EXPECT_TRUE(stored);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen = listedData();
    });
    EXPECT_THAT(seen, ::testing::ElementsAre("two"));
    bool ended = false;
    activity.end(std::nullopt, ActivityUIDismissalPolicy::immediate,
                 [&](foundation::Status stored) { ended = stored && listedData().empty(); });
    EXPECT_TRUE(ended);
}

// --- refusals at their exact limits ---

TEST_F(ActivityService, RefusesWhenLiveActivitiesAreSwitchedOff) {
    // The status of the setter is asserted so that a failed switch cannot pass for a refusal.
    ASSERT_TRUE(foundation::setCurrentDeviceProfile(foundation::DeviceProfile{.liveActivitiesEnabled = false}));
    EXPECT_FALSE(ActivityAuthorizationInfo().areActivitiesEnabled());
    try {
        Timer::request(TimerAttributes{}, content("x"));
        FAIL() << "the request should throw";
    } catch (const ActivityAuthorizationError& error) {
        EXPECT_EQ(error.reason(), Reason::denied);
        EXPECT_EQ(error.localizedDescription(), "A person deactivated Live Activities in Settings.");
    }
    EXPECT_TRUE(Timer::activities().empty());
}

TEST_F(ActivityService, TheSixthRunningActivityIsRefused) {
    // Fills the limit with Timer activities and then asks for another type, so the count covers
    // running activities of every type.
    for (std::size_t i = 0; i < kMaximumOngoingActivities; ++i) {
        Timer::request(TimerAttributes{}, content(std::to_string(i)));
    }
    try {
        Activity<OtherAttributes>::request(OtherAttributes{}, content("sixth"));
        FAIL() << "the sixth request should throw, whatever its type";
    } catch (const ActivityAuthorizationError& error) {
        EXPECT_EQ(error.reason(), Reason::targetMaximumExceeded);
        EXPECT_EQ(error.localizedDescription(), "The app has reached the maximum number of ongoing Live Activities.");
    }
    EXPECT_EQ(Timer::activities().size(), kMaximumOngoingActivities);

    // Dismissing one activity frees a slot for the next request.
    EXPECT_TRUE(Timer::activities()[0].end(std::nullopt, ActivityUIDismissalPolicy::immediate));
    EXPECT_NO_THROW(Timer::request(TimerAttributes{}, content("fits again")));
}

TEST_F(ActivityService, TheLimitCanBeRaised) {
    // With the limit at 8, eight requests fit and the ninth throws the same error type.
    setMaximumOngoingActivities(8);
    for (int i = 0; i < 8; ++i) {
        Timer::request(TimerAttributes{}, content(std::to_string(i)));
    }
    EXPECT_THROW(Timer::request(TimerAttributes{}, content("ninth")), ActivityAuthorizationError);
    EXPECT_EQ(Timer::activities().size(), 8u);
}

TEST_F(ActivityService, AContentStateOf4096BytesFitsAndOneMoreIsRefused) {
    // frame is the size of the wrapper around empty data, here 11 bytes; x needs no escaping, so
    // ofSize(4096) carries 4085 x's and encodes to exactly 4096 bytes.
    const std::size_t frame = State{""}.encodeJSON().size();  // {"data":""}
    const auto ofSize = [&](std::size_t bytes) { return content(std::string(bytes - frame, 'x')); };
    // Checks the helper's arithmetic before the limit test relies on it.
    ASSERT_EQ(ofSize(4096).state.encodeJSON().size(), 4096u);
    EXPECT_NO_THROW(Timer::request(TimerAttributes{}, ofSize(4096)));
    try {
        Timer::request(TimerAttributes{}, ofSize(4097));
        FAIL() << "the request should throw";
    } catch (const ActivityAuthorizationError& error) {
        EXPECT_EQ(error.reason(), Reason::attributesTooLarge);
        EXPECT_EQ(error.localizedDescription(), "The provided Live Activity attributes exceeded the maximum size of 4KB.");
    }
    // Only the 4096-byte request was stored.
    EXPECT_EQ(Timer::activities().size(), 1u);
}

// The limit of a request holds for every content that is kept: an update's and an end's final one.
TEST_F(ActivityService, UpdatesAndFinalContentsOver4096BytesAreRefusedAndChangeNothing) {
    const std::size_t frame = State{""}.encodeJSON().size();
    const auto ofSize = [&](std::size_t bytes) { return content(std::string(bytes - frame, 'x')); };
    const std::string tooLarge = "The provided Live Activity attributes exceeded the maximum size of 4KB.";
    auto activity = Timer::request(TimerAttributes{}, content("small"));

    // Just over the limit and far over it must fail in the same way.
    for (const std::size_t bytes : {std::size_t{4097}, std::size_t{1'000'000}}) {
        SCOPED_TRACE(bytes);
        // Unlike request, update and end return a failing status with the message instead of
        // throwing.
        const auto updated = activity.update(ofSize(bytes), AlertConfiguration{"t", "b", AlertSound()});
        ASSERT_FALSE(updated);
        EXPECT_EQ(updated.error().message, tooLarge);
        const auto ended = activity.end(ofSize(bytes), ActivityUIDismissalPolicy::standard);
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error().message, tooLarge);
        // Neither failed call changes the activity's content, alert or state.
        EXPECT_EQ(activity.contentState().data, "small");
        EXPECT_EQ(activity.activityState(), ActivityState::active);
        const auto listed = Timer::activities();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].contentState().data, "small");
        EXPECT_EQ(listed[0].activityState(), ActivityState::active);
        EXPECT_FALSE(listed[0].alertConfiguration());
    }

    // Goes past Activity to the shared store: the store refuses raw content over 4096 bytes on its
    // own and reports it as a successful call with ChangeOutcome::tooLarge.
    auto store = ActivityStore::shared();
    ASSERT_TRUE(store);
    const auto direct = store.value()->update(
        activity.id(), StoredContent{std::string(4097, 'x'), std::nullopt, 0}, std::nullopt);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct.value(), ChangeOutcome::tooLarge) << "the store itself refuses it";

    // Exactly 4096 bytes still fits for an update.
    EXPECT_TRUE(activity.update(ofSize(4096)));
    EXPECT_EQ(Timer::activities()[0].contentState().data, ofSize(4096).state.data);
    // An immediate end keeps no content, so its size does not matter.
    EXPECT_TRUE(activity.end(ofSize(5000), ActivityUIDismissalPolicy::immediate));
    EXPECT_TRUE(Timer::activities().empty());
}

// --- damage from outside ---

TEST_F(ActivityService, ARowThatDoesNotDecodeIsSkippedAndLogged) {
    Timer::request(TimerAttributes{}, content("before"));
    const auto broken = Timer::request(TimerAttributes{}, content("broken"));
    Timer::request(TimerAttributes{}, content("after"));
    // A number where the data text should be makes decoding fail for this one row only.
    tamper(storeFile(), "UPDATE activities SET content_state = '{\"data\": 42}' WHERE id = ?1", broken.id());

    // The capture starts after the damage, so only the log from listing is seen.
    tarn::testing::LogCapture capture;
    const auto data = listedData();
    EXPECT_THAT(data, ::testing::ElementsAre("before", "after"));
    const auto log = capture.entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].channel, logging::Channel::ActivityKit);
    EXPECT_EQ(log[0].stream, logging::Stream::StandardError);
    EXPECT_THAT(log[0].message, ::testing::StartsWith("skipping activity " + broken.id()));
    EXPECT_THAT(log[0].message, ::testing::HasSubstr("cannot decode its content state"));
    // A log line is a date and time, the program's short name, its process id in brackets, then
    // the channel and the message.
    const std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )" +
                           std::string(program_invocation_short_name) +
                           R"(\[\d+\] ActivityKit: skipping activity .*)");
    EXPECT_TRUE(std::regex_match(log[0].line, shape)) << log[0].line;
}

TEST_F(ActivityService, AFileThatIsNotAStoreIsReportedAndLeftAlone) {
    const std::string junk(5000, 'j');
    // Writes 5000 bytes that are not a sqlite database where the store file goes.
    std::ofstream(storeFile(), std::ios::binary) << junk;
    try {
        Timer::request(TimerAttributes{}, content("x"));
        FAIL() << "the request should throw";
    } catch (const ActivityAuthorizationError& error) {
        EXPECT_EQ(error.reason(), Reason::persistenceFailure);
        EXPECT_THAT(error.localizedDescription(), ::testing::HasSubstr("activities.db"));
    }
    // The capture starts after the failed request, so only the listing's message is checked.
    tarn::testing::LogCapture capture;
    EXPECT_TRUE(Timer::activities().empty());
    EXPECT_THAT(capture.messages(logging::Channel::ActivityKit),
                ::testing::ElementsAre(::testing::StartsWith("cannot list activities")));
    // Reading the file back byte for byte shows that neither call rewrote or replaced it.
    std::ifstream in(storeFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

// 1000 fresh identifiers must all be well formed and all different.
TEST(ActivityIdentifier, IsAnUpperCaseVersion4Uuid) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto id = makeActivityIdentifier();
        ASSERT_THAT(id, ::testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace activitykit
