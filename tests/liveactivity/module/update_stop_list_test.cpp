// updateActivity, stopActivity and listAllActivities from a script, on the real store.
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/support/activity_document.hpp"
#include "tests/liveactivity/module/countdown_module_fixture.hpp"
#include "tests/support/busy_store.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

// Builds the answer expected for a promise that resolves to the given JSON string: each double
// quote and backslash gets a backslash before it, and the result is wrapped in quotes after
// "resolved ". For example, {"a":1} becomes resolved "{\"a\":1}".
std::string resolvedText(const std::string& json) {
    std::string escaped;
    for (char c : json) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "resolved \"" + escaped + "\"";
}

// Expected answer for an update or stop that succeeds: the activity id with status 200.
std::string done(const std::string& id) { return resolvedText(R"({"id":")" + id + R"(","statusCode":200})"); }
// Expected answer when no activity has the id. The id goes into the message as given, so an empty
// id leaves two spaces between "ID" and "not".
std::string notFound(const std::string& id) {
    return resolvedText(R"({"errorMessage":"Activity with ID )" + id + R"( not found","statusCode":404})");
}
// Expected answer for any refusal, with status 500. The message is placed into the JSON text
// unescaped, so it must not hold quotes or backslashes.
std::string refused(const std::string& message) {
    return resolvedText(R"({"errorMessage":")" + message + R"(","statusCode":500})");
}

// Every unlock time and expected stale date below is an offset in milliseconds from this value.
constexpr std::int64_t kNow = kFixedNowMs;

// Fixture with one running activity. SetUp fixes the clock, starts the module, and then starts an
// activity that unlocks 60 000 ms after now, keeping its id in id_.
class ActivityUpdates : public CountdownModuleTest {
protected:
    void SetUp() override {
        fixClock();
        startModule();
        id_ = startedId(activityDocument("T", "s", kNow + 60'000));
        // An empty id means the start failed, and every test in this fixture needs that activity.
        ASSERT_FALSE(id_.empty());
    }
    // Calls the module's updateActivity from a script with all three arguments quoted as JS
    // strings, and returns the answer. useAlert defaults to "no", which raises no alert (see
    // UpdateAlert).
    std::string update(const std::string& id, const std::string& data, const std::string& useAlert = "no") {
        return answer("M.updateActivity(" + jsString(id) + ", " + jsString(data) + ", " + jsString(useAlert) + ")");
    }
    std::string id_;
};

// A document the update must refuse: name becomes the test's suffix and answer is the expected
// refusal.
struct UpdateCase {
    const char* name;
    std::string document;
    std::string answer;
};

class UpdateValidation : public ActivityUpdates, public ::testing::WithParamInterface<UpdateCase> {};

// Validation comes before the lookup: the same answers for the running activity and an unknown id,
// and the content stays as it was.
TEST_P(UpdateValidation, RefusesTheDocumentForAnyId) {
    // Kept so the last check can show that neither refusal touched the stored content.
    const std::string before = storedActivities().at(0).contentState().data;
    EXPECT_EQ(update(id_, GetParam().document), GetParam().answer);
    EXPECT_EQ(update("no-such-id", GetParam().document), GetParam().answer);
    EXPECT_EQ(storedActivities().at(0).contentState().data, before);
}

// Text that does not decode reads as an empty series id and unlock time 0, hence "(, 0)". An
// unlock time of 0 is "empty", while any value below now is "expired", even one millisecond below
// or as low as INT64_MIN, and the message quotes the series id and the number.
INSTANTIATE_TEST_SUITE_P(
    Documents, UpdateValidation,
    ::testing::Values(
        UpdateCase{"not_json", "not json", refused("Parameter nextReleaseTs can't be empty (, 0)")},
        UpdateCase{"empty_text", "", refused("Parameter nextReleaseTs can't be empty (, 0)")},
        UpdateCase{"unlock_time_zero", activityDocument("T", "abc", 0),
                   refused("Parameter nextReleaseTs can't be empty (abc, 0)")},
        UpdateCase{"one_millisecond_late", activityDocument("", "abc", kNow - 1),
                   refused("The unlock time for series abc has expired: " + std::to_string(kNow - 1))},
        UpdateCase{"negative", activityDocument("", "", -7), refused("The unlock time for series  has expired: -7")},
        UpdateCase{"most_negative", activityDocument("T", "x", INT64_MIN),
                   refused("The unlock time for series x has expired: -9223372036854775808")}),
    [](const auto& p) { return std::string(p.param.name); });

// The decoding message, once, from the update's task, whatever the id.
TEST_F(ActivityUpdates, ADocumentThatDoesNotDecodeIsLoggedOnce) {
    tarn::testing::LogCapture capture;
    // [1, 2] is valid JSON but not an object, so it gets the same "(, 0)" refusal as text that is
    // not JSON, even with an unknown id.
    EXPECT_EQ(update("no-such-id", "[1, 2]"), refused("Parameter nextReleaseTs can't be empty (, 0)"));
    EXPECT_THAT(capture.messages(logging::Channel::NSLog),
                ::testing::ElementsAre(tarn::testing::decodeFailureLine));
    // The decoding failure is reported only on NSLog; the ActivityKit channel gets no line at all.
    EXPECT_THAT(capture.lines(logging::Channel::ActivityKit), ::testing::IsEmpty());
}

// The text is stored exactly as sent, with its leading blank and the extra key, while the stale
// date comes from the unlock time.
TEST_F(ActivityUpdates, ReplacesTheContentWithTheTextAndANewStaleDate) {
    // Empty title and series id are accepted here; the unlock time now is not expired.
    const std::string document = " " + activityDocument("", "", kNow + 120'500, R"(,"extra":1)");
    EXPECT_EQ(update(id_, document), done(id_));
    auto stored = storedActivities();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].contentState().data, document);
    // An unlock 120 500 ms after now is expected to give a stale date 120 s after now, without the
    // half second.
    EXPECT_EQ(stored[0].content().staleDate->timeIntervalSince1970(), static_cast<double>(kNow) / 1000 + 120);
    EXPECT_FALSE(stored[0].alertConfiguration());

    // An unlock of exactly now is accepted, since only earlier times are expired, and the stale
    // date is now. An unlock of INT64_MAX is expected to give the same stale date.
    EXPECT_EQ(update(id_, activityDocument("T", "s", kNow)), done(id_));
    EXPECT_EQ(storedActivities()[0].content().staleDate->timeIntervalSince1970(), static_cast<double>(kNow) / 1000);
    EXPECT_EQ(update(id_, activityDocument("T", "s", INT64_MAX)), done(id_));
    EXPECT_EQ(storedActivities()[0].content().staleDate->timeIntervalSince1970(), static_cast<double>(kNow) / 1000);
}

// An update gives the content relevance 0, whatever the activity had before.
TEST_F(ActivityUpdates, SetsTheRelevanceScoreToZero) {
    // Content with relevance 0.75 and a stale date a minute ahead, requested directly rather than
    // through the script, so that the activity starts with a relevance other than 0.
    const tarn::CountdownActivity::Content relevant{
        tarn::CountdownTimerWidgetAttributes::ContentState(activityDocument("R", "r", kNow + 60'000)),
        foundation::Date(static_cast<double>(kNow) / 1000 + 60), 0.75};
    const std::string id =
        tarn::CountdownActivity::request(tarn::CountdownTimerWidgetAttributes{}, relevant).id();
    // Relevance of the activity with that id, or -1 when it is not stored; -1 fails both checks
    // below.
    const auto relevanceOf = [&] {
        for (const auto& activity : storedActivities()) {
            if (activity.id() == id)
                return activity.content().relevanceScore;
        }
        return -1.0;
    };
    ASSERT_EQ(relevanceOf(), 0.75);
    // An alerting update is used here, and the relevance still becomes 0.
    EXPECT_EQ(update(id, activityDocument("R", "r", kNow + 90'000), "yes"), done(id));
    EXPECT_EQ(relevanceOf(), 0.0);
}

// The limit is the service's: the encoded content state, {"data":"<the text, escaped>"}, in bytes.
struct SizeCase {
    const char* name;
    std::size_t encodedBytes;
    bool fits;
};

class UpdateSize : public ActivityUpdates, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UpdateSize, AContentStateOver4096BytesIsRefusedAndChangesNothing) {
    // Pads the document with a "pad" field of p's. Each p needs no escaping, so each one adds
    // exactly one byte to the encoded state.
    const auto documentOf = [](std::size_t padding) {
        return activityDocument("T", "s", kNow + 5000, R"(,"pad":")" + std::string(padding, 'p') + "\"");
    };
    // Encoded size of the unpadded document. Padding by encodedBytes minus this value gives an
    // encoded state of exactly encodedBytes, for example 4096.
    const std::size_t frame =
        tarn::CountdownTimerWidgetAttributes::ContentState(documentOf(0)).encodeJSON().size();
    const std::string document = documentOf(GetParam().encodedBytes - frame);
    // Checks the padding arithmetic first, so that a wrong size fails here rather than showing up
    // as a wrong answer.
    ASSERT_EQ(tarn::CountdownTimerWidgetAttributes::ContentState(document).encodeJSON().size(),
              GetParam().encodedBytes);
    const std::string before = storedActivities().at(0).contentState().data;

    if (GetParam().fits) {
        EXPECT_EQ(update(id_, document), done(id_));
        EXPECT_EQ(storedActivities().at(0).contentState().data, document);
    } else {
        // Sent with "yes" so the test also shows that a refused update sets no alert.
        EXPECT_EQ(update(id_, document, "yes"),
                  refused("The provided Live Activity attributes exceeded the maximum size of 4KB."));
        const auto stored = storedActivities();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].contentState().data, before);
        EXPECT_FALSE(stored[0].alertConfiguration());
        // Unlike the document checks above, the size check comes after the look-up, so an unknown
        // id with an oversized document is not found rather than refused.
        EXPECT_EQ(update("no-such-id", document), notFound("no-such-id")) << "the look-up comes first";
    }
}

// 4096 bytes fits and 4097 does not, so the limit includes 4096 itself.
INSTANTIATE_TEST_SUITE_P(Sizes, UpdateSize,
                         ::testing::Values(SizeCase{"exactly_4096", 4096, true},
                                           SizeCase{"one_more", 4097, false},
                                           SizeCase{"a_megabyte", 1'000'000, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Another connection holds the store's write lock (a second host, the widget, a backup tool): the
// activity is still listed and found, and the changes the lock blocks fail with the reason and
// change nothing.
TEST_F(ActivityUpdates, AHeldWriteLockHidesNoActivityAndFailsTheChangesItBlocks) {
    tarn::testing::ScopedBusyTimeout shortWait(std::chrono::milliseconds(200));
    const std::string before = storedActivities().at(0).contentState().data;
    const std::string blocked = refused(tarn::testing::kStoreLockedDescription);
    {
        // The lock is held only inside this block; after the block ends, the same update and stop
        // go through.
        tarn::testing::HeldWriteLock lock(foundation::deviceHome() / "activities.db");
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(answer("M.listAllActivities().then((l) => l.map((a) => a.id))"),
                  "resolved [\"" + id_ + "\"]");
        EXPECT_EQ(update(id_, activityDocument("T", "s", kNow + 5000), "yes"), blocked);
        EXPECT_EQ(answer("M.stopActivity(" + jsString(id_) + ")"), blocked);
        // The look-up still works under the lock, so an unknown id gets not-found rather than the
        // locked-store refusal.
        EXPECT_EQ(update("no-such-id", activityDocument("T", "s", kNow + 5000)), notFound("no-such-id"));
    }
    // The refused update and stop left the one activity with its old content and no alert.
    const auto stored = storedActivities();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].contentState().data, before);
    EXPECT_FALSE(stored[0].alertConfiguration());
    EXPECT_EQ(update(id_, activityDocument("T", "s", kNow + 5000)), done(id_));
    EXPECT_EQ(answer("M.stopActivity(" + jsString(id_) + ")"), done(id_));
}

struct AlertCase {
    const char* name;
    const char* useAlert;
    bool alerts;
};

class UpdateAlert : public ActivityUpdates, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(UpdateAlert, OnlyAPlainYesRaisesTheDefaultAlert) {
    // Each case sends the same document, so only the useAlert text decides the alert.
    EXPECT_EQ(update(id_, activityDocument("T", "s", kNow + 1000), GetParam().useAlert), done(id_));
    const auto alert = storedActivities().at(0).alertConfiguration();
    if (GetParam().alerts) {
        ASSERT_TRUE(alert);
        // The alert raised has an empty title and body and the default sound.
        EXPECT_EQ(*alert, (activitykit::AlertConfiguration{"", "", activitykit::AlertSound()}));
    } else {
        EXPECT_FALSE(alert);
    }
}

// Only the exact lowercase "yes" alerts; capitals, "true", "1", empty text and a trailing blank do
// not.
INSTANTIATE_TEST_SUITE_P(Texts, UpdateAlert,
                         ::testing::Values(AlertCase{"yes", "yes", true}, AlertCase{"Yes", "Yes", false},
                                           AlertCase{"YES", "YES", false}, AlertCase{"true", "true", false},
                                           AlertCase{"one", "1", false}, AlertCase{"empty", "", false},
                                           AlertCase{"yes_and_blank", "yes ", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ActivityUpdates, NullArgumentsAreEmptyTexts) {
    // A null id reads as empty text, so it is not found; a null document reads as empty text and
    // gets the "(, 0)" refusal, even with "yes".
    EXPECT_EQ(answer("M.updateActivity(null, " + jsString(activityDocument("T", "s", kNow + 1000)) + ", null)"),
              notFound(""));
    EXPECT_EQ(answer("M.updateActivity('x', null, 'yes')"), refused("Parameter nextReleaseTs can't be empty (, 0)"));
    EXPECT_EQ(answer("M.stopActivity(null)"), notFound(""));
}

TEST_F(ActivityUpdates, UnknownIdsAreNotFound) {
    EXPECT_EQ(update("0F3C", activityDocument("T", "s", kNow + 1000)), notFound("0F3C"));
    // The test expects the running id to contain upper-case letters; its lower-cased copy is not
    // found and nothing is removed, so the look-up is case-sensitive.
    std::string lower = id_;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(answer("M.stopActivity(" + jsString(lower) + ")"), notFound(lower));
    EXPECT_EQ(storedActivities().size(), 1u);
}

TEST_F(ActivityUpdates, StopEndsTheActivityBeforeItAnswers) {
    const std::string other = startedId(activityDocument("T", "t", kNow + 60'000));
    // The list is read inside the stop's then, so it shows the store at the moment the stop
    // resolves, with only the other activity left.
    ASSERT_TRUE(run("M.stopActivity(" + jsString(id_) +
                    ").then((r) => M.listAllActivities().then((l) => console.log(r + ' ' + JSON.stringify(l.map((a) => a.id)))));"));
    EXPECT_EQ(consoleLines().back(), R"({"id":")" + id_ + R"(","statusCode":200} [")" + other + "\"]");
    // A stopped activity is gone: a second stop and an update both answer not found.
    EXPECT_EQ(answer("M.stopActivity(" + jsString(id_) + ")"), notFound(id_));
    EXPECT_EQ(update(id_, activityDocument("T", "s", kNow + 1000)), notFound(id_));
}

// Fixture with no started activity; each test starts the module itself.
class ActivityList : public CountdownModuleTest {};

TEST_F(ActivityList, EmptyListWithNoActivities) {
    startModule();
    EXPECT_EQ(answer("M.listAllActivities()"), "resolved []");
}

TEST_F(ActivityList, ItemsHaveIdAndDataByIdDescending) {
    fixClock();
    startModule();
    // Pairs of activity id and the document text that list items should carry.
    std::vector<std::pair<std::string, std::string>> started;
    for (int i = 0; i < 5; ++i) {
        std::string document = activityDocument("T" + std::to_string(i), "s", kNow + 1000 * (i + 1));
        started.emplace_back(startedId(document), document);
    }
    const std::string updated = activityDocument("U", "s", kNow + 9000);
    // Updates the middle activity so that the list must show its current text rather than the text
    // it started with.
    ASSERT_EQ(answer("M.updateActivity(" + jsString(started[2].first) + ", " + jsString(updated) + ", 'no')"),
              done(started[2].first));
    started[2].second = updated;
    // Expected order: ids compared as strings, greatest first.
    std::sort(started.begin(), started.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // Prints each item's sorted keys, id and data, so the check also proves that an item has
    // exactly the keys data and id.
    ASSERT_TRUE(run(R"(M.listAllActivities().then((l) => {
        for (const item of l) console.log(Object.keys(item).sort().join(',') + ' ' + item.id + ' ' + item.data);
    });)"));
    const auto lines = consoleLines();
    // Only the last five console lines are compared, one per activity in the expected order.
    ASSERT_GE(lines.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[lines.size() - 5 + i], "data,id " + started[i].first + " " + started[i].second);
    }
}

}  // namespace
}  // namespace tarn::testing
