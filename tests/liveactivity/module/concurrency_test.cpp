// Updates of two activities and a stop of one of them, all in flight at once from the script, many
// rounds: every promise settles once, the store stays readable, and the surviving activity shows
// one of the texts sent to it, whole.
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/liveactivity/module/countdown_module_fixture.hpp"

namespace tarn::testing {
namespace {

// race sends every text to both activities at once, plus one stop of b halfway through. Slot 2i
// tracks the update of a with text i, slot 2i+1 that of b, and the last slot the stop. It resolves
// "ok" only if every promise settled exactly once, every update of a gave 200, and every update of
// b gave 200 or 404. The stop must give 200, and the listing must hold only a, with one of the
// texts whole.
constexpr const char* kRaceScript = R"JS(
globalThis.race = (a, b, texts) => {
  const counts = new Array(2 * texts.length + 1).fill(0);
  const statuses = new Array(counts.length);
  const calls = [];
  const track = (k, p) => calls.push(p.then(
      (r) => { counts[k]++; statuses[k] = JSON.parse(r).statusCode; },
      (e) => { counts[k]++; statuses[k] = 'rejected ' + e.code; }));
  texts.forEach((t, i) => {
    track(2 * i, M.updateActivity(a, t, i % 2 ? 'yes' : 'no'));
    track(2 * i + 1, M.updateActivity(b, t, 'no'));
    if (i === (texts.length >> 1)) track(counts.length - 1, M.stopActivity(b));
  });
  return Promise.all(calls).then(() => M.listAllActivities()).then((list) => {
    const problems = [];
    if (counts.some((n) => n !== 1)) problems.push('settled ' + counts.join(','));
    texts.forEach((t, i) => {
      if (statuses[2 * i] !== 200) problems.push('update a ' + i + ': ' + statuses[2 * i]);
      if (statuses[2 * i + 1] !== 200 && statuses[2 * i + 1] !== 404) problems.push('update b ' + i + ': ' + statuses[2 * i + 1]);
    });
    if (statuses[counts.length - 1] !== 200) problems.push('stop: ' + statuses[counts.length - 1]);
    if (list.length !== 1 || list[0].id !== a || !texts.includes(list[0].data)) problems.push('list ' + JSON.stringify(list.map((x) => x.id)));
    return problems.length ? problems.join('; ') : 'ok';
  });
};
)JS";

class ConcurrentUpdates : public CountdownModuleTest {};

TEST_F(ConcurrentUpdates, EveryPromiseSettlesOnceAndTheContentStaysWhole) {
    startModule();
    ASSERT_TRUE(run(kRaceScript));
    // An hour ahead, so no activity reaches its release time during the test; the "+ i" below also
    // makes each text differ in nextReleaseTs.
    const std::int64_t ahead = tarn::unixMilliseconds(foundation::Date::now()) + 3'600'000;
    std::vector<std::string> texts;
    std::string textList = "[";
    for (int i = 0; i < 8; ++i) {
        // Large enough that a torn write would show: 3,000 bytes of one letter per text.
        texts.push_back(activityDocument("T", "s", ahead + i, R"(,"pad":")" + std::string(3000, char('a' + i)) + "\""));
        // The texts go to the script as one array literal, so the script receives exactly these
        // bytes.
        textList += (i ? "," : "") + jsString(texts.back());
    }
    textList += "]";

    // Many rounds give the in-flight calls more chances to interleave differently.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        // Fresh activities each round: race stops b, and a is stopped at the end of the round, so
        // each round starts from an empty store.
        const std::string a = startedId(activityDocument("A", "s", ahead));
        const std::string b = startedId(activityDocument("B", "s", ahead));
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        ASSERT_EQ(answer("race(" + jsString(a) + ", " + jsString(b) + ", " + textList + ")"),
                  "resolved \"ok\"");

        // The native store must agree with the script's listing, and the stored text must equal
        // one sent text exactly; a mix of two pads would match none.
        auto stored = storedActivities();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].id(), a);
        EXPECT_NE(std::find(texts.begin(), texts.end(), stored[0].contentState().data), texts.end());
        ASSERT_EQ(answer("M.stopActivity(" + jsString(a) + ").then((r) => JSON.parse(r).statusCode)"), "resolved 200");
    }
    // Checked once after all rounds, so a fault logged in any round fails the test.
    EXPECT_TRUE(runtimeLines(runtime::LogLevel::Fault).empty());
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tarn::testing
