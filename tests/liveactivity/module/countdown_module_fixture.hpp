#pragma once
// Runs CountdownTimerWidgetModule from real scripts: a bridge on a thread host, a temporary device
// home (so the activity store is fresh), a device profile, and optionally a fixed clock. `answer`
// evaluates one promise expression in the script and returns what the script saw.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "liveactivity/module/countdown_timer_widget_registration.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "tests/support/runtime_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

// The script side: `answer(promise)` logs "resolved <json>" or "rejected <code>|<message>|<nativeError>"
// (JSON texts, so null and "" differ).
inline constexpr const char* kModuleBundle = R"JS(
globalThis.M = NativeModules.CountdownTimerWidgetModule;
globalThis.answer = (p) => p.then(
    (v) => console.log('resolved ' + JSON.stringify(v)),
    (e) => console.log('rejected ' + JSON.stringify(e.code) + '|' + JSON.stringify(e.message) + '|' +
                       JSON.stringify(e.nativeError === undefined ? null : e.nativeError)));
)JS";

// A countdown document with the three fields the operations read; `extra` is put in the series.
inline std::string activityDocument(const std::string& title, const std::string& seriesId, std::int64_t nextReleaseTs,
                                    const std::string& extra = "") {
    return R"({"type":"countdown","series":{"title":")" + title + R"(","cover":"c.jpg","nextReleaseTs":)" +
           std::to_string(nextReleaseTs) + R"(,"episodeId":3,"seriesId":")" + seriesId + "\"" + extra +
           R"(},"translation":{"chapter_id":"Chapter 3","next_chapter_in":"Next chapter in","unlocked":"Unlocked",)"
           R"("unlocks_in":"Unlocks in","next_chapter":"Next chapter","read":"Read"}})";
}

// The fixed "now" of tests that set the clock: whole milliseconds, so the expiry edge is exact.
inline constexpr std::int64_t kFixedNowMs = 1'800'000'000'000;

// A JavaScript string literal of a text (JSON's escaping is JavaScript's).
std::string jsString(const std::string& text);

class CountdownModuleTest : public RuntimeTest {
protected:
    CountdownModuleTest() {
        tarn::registerCountdownTimerWidgetModule();
        foundation::setDeviceHome(home_.path());
    }
    ~CountdownModuleTest() override {
        bridge_.reset();
        host_.shutDown();
        clock_.reset();
    }

    // Starts the bridge under `profile` (the defaults: a supported phone).
    void startModule(foundation::DeviceProfile profile = {}) {
        ASSERT_TRUE(foundation::setCurrentDeviceProfile(std::move(profile)));
        ASSERT_TRUE(start(kModuleBundle));
    }
    void fixClock(std::int64_t nowMs = kFixedNowMs) {
        clock_.reset();
        clock_.emplace([nowMs] { return static_cast<double>(nowMs) / 1000.0; });
    }

    // Runs `answer(<promiseExpression>)` and returns the line the script logged.
    std::string answer(const std::string& promiseExpression) {
        const std::size_t before = consoleLines().size();
        EXPECT_TRUE(run("answer(" + promiseExpression + ");")) << promiseExpression;
        auto lines = consoleLines();
        if (lines.size() != before + 1) {
            ADD_FAILURE() << "expected one answer to " << promiseExpression << ", got " << lines.size() - before;
            return "";
        }
        return lines.back();
    }

    // Starts an activity for `document` and returns its id (empty on failure).
    std::string startedId(const std::string& document);

    static std::vector<tarn::CountdownActivity> storedActivities() { return tarn::CountdownActivity::activities(); }

private:
    tarn::testing::TempDir home_;
    std::optional<foundation::ScopedClockOverride> clock_;
};

}  // namespace tarn::testing
