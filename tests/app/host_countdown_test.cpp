// The countdown module as the shipped program runs it: a script bundle run by tarn-host
// --exit-when-idle starts, updates, lists and stops activities in the device home's store, and a
// later run (another process) finds what an earlier one left.
#include <gmock/gmock.h>

#include <regex>

#include "liveactivity/module/activity_operations.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "tests/app/host_run.hpp"

namespace {

using namespace tarn::testing;
using ::testing::HasSubstr;

// The script's helpers: documents of both types, and one line per answer.
constexpr const char* kHelpers = R"JS(
AppRegistry.registerComponent('Tarn', () => () => {});
const M = NativeModules.CountdownTimerWidgetModule;
const doc = (type, chapter) => JSON.stringify({type,
  series: {title: 'The Glass Tide', cover: 'glass-tide.jpg', nextReleaseTs: Date.now() + 3600000, episodeId: 12,
           seriesId: 's-1'},
  translation: {chapter_id: chapter, next_chapter_in: 'Next chapter in', unlocked: 'Unlocked',
                unlocks_in: 'Unlocks in', next_chapter: 'Next chapter', read: 'Read'}});
const say = (label, text) => console.log(label + ' ' + text);
const run = (steps) => steps().catch((e) => say('failed', e.code + ' ' + e.message));
)JS";

class HostCountdown : public TarnHost {
protected:
    void writeDevice(const std::string& json) {
        std::filesystem::create_directories(folder_ / "home");
        std::ofstream(folder_ / "home" / "device.json") << json;
    }
    HostRun runScript(const std::string& steps) {
        writeBundle(kHelpers + steps);
        return runHost();
    }

    // What another process sees in the home's store.
    std::vector<tarn::CountdownActivity> storedActivities() {
        const device::ScopedDeviceContext anotherProcess;
        foundation::setDeviceHome(folder_ / "home");
        return tarn::CountdownActivity::activities();
    }
};

TEST_F(HostCountdown, AScriptStartsUpdatesListsAndStopsBothKindsOfActivity) {
    writeDevice(R"({"systemVersion": "17.2", "brightness": 0.75})");
    HostRun run = runScript(R"JS(
run(async () => {
  const countdown = JSON.parse(await M.startActivity(doc('countdown', 'Chapter 12')));
  const rewards = JSON.parse(await M.startActivity(doc('rewards', 'Rewards')));
  say('started', countdown.statusCode + ' ' + rewards.statusCode);
  say('plain update', await M.updateActivity(countdown.id, doc('countdown', 'Chapter 13'), 'no'));
  say('alert update', await M.updateActivity(rewards.id, doc('rewards', 'Rewards end soon'), 'yes'));
  const listed = await M.listAllActivities();
  say('listed', listed.map((a) => (a.id === countdown.id ? 'countdown:' : 'rewards:') + JSON.parse(a.data).translation.chapter_id).sort().join(' '));
  say('brightness', await M.getScreenBrightness());
  say('stopped', JSON.parse(await M.stopActivity(countdown.id)).statusCode);
  say('left', (await M.listAllActivities()).map((a) => a.id === rewards.id ? 'rewards' : a.id).join(' '));
  say('again', JSON.parse(await M.stopActivity(countdown.id)).statusCode);
});
)JS");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("started 200 200"));
    EXPECT_THAT(run.output, testing::ContainsRegex("plain update \\{\"id\":\"[0-9A-F-]{36}\",\"statusCode\":200\\}"));
    EXPECT_THAT(run.output, testing::ContainsRegex("alert update \\{\"id\":\"[0-9A-F-]{36}\",\"statusCode\":200\\}"));
    EXPECT_THAT(run.output, HasSubstr("listed countdown:Chapter 13 rewards:Rewards end soon"));
    EXPECT_THAT(run.output, HasSubstr("brightness 0.75"));
    EXPECT_THAT(run.output, HasSubstr("stopped 200"));
    EXPECT_THAT(run.output, HasSubstr("left rewards"));
    EXPECT_THAT(run.output, HasSubstr("again 404"));

    // The store outlives the host: the rewards activity is still there, with the alert of its update.
    const auto stored = storedActivities();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_THAT(stored[0].contentState().data, HasSubstr("Rewards end soon"));
    EXPECT_TRUE(stored[0].alertConfiguration().has_value());
}

TEST_F(HostCountdown, ALaterRunFindsTheActivityAnEarlierRunStarted) {
    HostRun first = runScript(R"JS(
run(async () => say('started', JSON.parse(await M.startActivity(doc('countdown', 'Chapter 1'))).id));
)JS");
    ASSERT_EQ(first.status, 0) << first.output;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(first.output, match, std::regex("started ([0-9A-F-]{36})"))) << first.output;
    const std::string id = match[1];

    HostRun second = runScript(R"JS(
run(async () => {
  const listed = await M.listAllActivities();
  say('found', listed.map((a) => a.id).join(' '));
  for (const a of listed) say('stopped', JSON.parse(await M.stopActivity(a.id)).statusCode);
});
)JS");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("found " + id));
    EXPECT_THAT(second.output, HasSubstr("stopped 200"));
    EXPECT_TRUE(storedActivities().empty());
}

// Where Live Activities are not supported every operation answers 204 and nothing is stored.
TEST_F(HostCountdown, AnOldSystemAnswersUnsupported) {
    writeDevice(R"({"systemVersion": "16.0"})");
    HostRun run = runScript(R"JS(
run(async () => {
  say('start', await M.startActivity(doc('countdown', 'Chapter 1')));
  say('list', (await M.listAllActivities()).length);
});
)JS");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, testing::ContainsRegex("start \\{.*\"statusCode\":204\\}"));
    EXPECT_THAT(run.output, HasSubstr("list 0"));
    EXPECT_TRUE(storedActivities().empty());
}

TEST_F(HostCountdown, AnInvalidDeviceProfileStopsTheStartWithAnErrorNamingTheKey) {
    writeDevice(R"({"brightness": "bright"})");
    HostRun run = runScript("say('ran', 'anyway');");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("brightness"));
    EXPECT_THAT(run.output, testing::Not(HasSubstr("ran anyway")));
}

}  // namespace
