// The module's frame as the runtime and the script see it: names, records, promise methods, the
// brightness and the unsupported answers.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "liveactivity/module/countdown_timer_widget_module.hpp"
#include "platform/runtime/module_registry.hpp"
#include "platform/uikit/screen.hpp"
#include "tests/liveactivity/module/countdown_module_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

// moduleNameAnswer is empty, so moduleName falls back to the runtime class name. Because
// requiresMainQueueSetup is false, the module is not created at start on the main queue.
TEST(CountdownModuleClass, AnswersItsNamesFlagsAndSixPromiseMethods) {
    auto checked = runtime::checkModuleClass(runtime::moduleClassOf<tarn::CountdownTimerWidgetModule>());
    ASSERT_TRUE(checked) << checked.error().message;
    const runtime::ModuleClass& c = checked.value();
    EXPECT_EQ(c.runtimeClassName, "CountdownTimerWidgetModule");
    EXPECT_EQ(c.moduleNameAnswer, "");
    EXPECT_EQ(c.moduleName(), "CountdownTimerWidgetModule");
    EXPECT_EQ(c.requiresMainQueueSetup, std::optional<bool>(false));
    EXPECT_FALSE(c.createdAtStartOnMainQueue());
    std::vector<std::string> names;
    for (const auto& method : c.methods) {
        EXPECT_EQ(method.record.jsName, std::string_view(""));
        EXPECT_FALSE(method.record.isSync);
    }
    // Signatures are checked in declaration order. Each must be a promise method.
    for (const auto& signature : c.signatures) {
        names.push_back(signature.scriptName);
        EXPECT_TRUE(signature.isPromise) << signature.scriptName;
    }
    EXPECT_THAT(names, ElementsAre("startActivity", "listAllActivities", "stopActivity", "updateActivity",
                                   "downloadImage", "getScreenBrightness"));
}

// A second registration still succeeds, and the registry holds the class only once.
TEST(CountdownModuleClass, RegistersOnceHoweverOftenItIsAsked) {
    EXPECT_TRUE(tarn::registerCountdownTimerWidgetModule());
    EXPECT_TRUE(tarn::registerCountdownTimerWidgetModule());
    int count = 0;
    for (const auto& c : runtime::registeredModuleClasses()) {
        count += c->runtimeClassName == "CountdownTimerWidgetModule";
    }
    EXPECT_EQ(count, 1);
}

struct BrightnessCase {
    const char* name;
    double brightness;
    const char* answer;
};

class Brightness : public CountdownModuleTest, public ::testing::WithParamInterface<BrightnessCase> {
protected:
    // Resets the main screen after each case, so the brightness set here does not leak into later
    // tests.
    ~Brightness() override { uikit::UIScreen::mainScreen().reset(); }
};

// A rejection in the fixture's answer format: code, message, and a null third part.
constexpr const char* kBrightnessReject = R"(rejected "BRIGHTNESS_ERROR"|"Failed to retrieve screen brightness."|null)";

TEST_P(Brightness, ResolvesZeroToOneAndRejectsTheRest) {
    startModule();
    uikit::UIScreen::mainScreen().setBrightness(GetParam().brightness);
    EXPECT_EQ(answer("M.getScreenBrightness()"), GetParam().answer);
}

// Both bounds, 0 and 1, resolve. nextafter(1.0, 2.0) is the smallest double above 1, so it is just
// out of range. NaN fails every comparison and is rejected too.
INSTANTIATE_TEST_SUITE_P(
    Values, Brightness,
    ::testing::Values(BrightnessCase{"zero", 0.0, "resolved 0"}, BrightnessCase{"one", 1.0, "resolved 1"},
                      BrightnessCase{"half", 0.25, "resolved 0.25"},
                      BrightnessCase{"just_above_one", std::nextafter(1.0, 2.0), kBrightnessReject},
                      BrightnessCase{"negative", -0.01, kBrightnessReject},
                      BrightnessCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), kBrightnessReject}),
    [](const auto& p) { return std::string(p.param.name); });

class CountdownModuleFrame : public CountdownModuleTest {};

TEST_F(CountdownModuleFrame, BrightnessAnswersWhereLiveActivitiesAreNotSupported) {
    // Brightness does not depend on Live Activities support: a 15.4 profile running on a Mac still
    // resolves.
    uikit::UIScreen::mainScreen().setBrightness(0.75);
    startModule({.systemVersion = "15.4", .isiOSAppOnMac = true});
    EXPECT_EQ(answer("M.getScreenBrightness()"), "resolved 0.75");
    uikit::UIScreen::mainScreen().reset();
}

TEST_F(CountdownModuleFrame, EveryMethodAnswersWithAPromise) {
    startModule({.systemVersion = "16.1"});
    // Arguments are nonsense on purpose, to show the promise comes back whatever the input. Each
    // rejection is caught, so none surfaces as an unhandled error.
    ASSERT_TRUE(run(R"(
        for (const name of ['startActivity', 'listAllActivities', 'stopActivity', 'updateActivity',
                            'downloadImage', 'getScreenBrightness']) {
            const args = name === 'updateActivity' ? ['a', 'b', 'c'] :
                         (name === 'listAllActivities' || name === 'getScreenBrightness') ? [] : ['a'];
            const p = M[name](...args);
            console.log(name + ' ' + (p instanceof Promise));
            p.catch(() => {});
        }
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("startActivity true", "listAllActivities true", "stopActivity true",
                                            "updateActivity true", "downloadImage true", "getScreenBrightness true"));
}

// Where Live Activities are not supported: every activity operation resolves the 204 document at
// once, whatever its arguments; listing resolves an empty list.
struct UnsupportedCase {
    const char* name;
    foundation::DeviceProfile profile;
};

class Unsupported : public CountdownModuleTest, public ::testing::WithParamInterface<UnsupportedCase> {};

// Each activity operation resolves the 204 document whatever its arguments, even nulls and invalid
// JSON, and nothing is stored.
TEST_P(Unsupported, ActivityOperationsAnswerNotSupported) {
    startModule(GetParam().profile);
    const std::string notSupported =
        R"(resolved "{\"errorMessage\":\"This feature is supported only for iOS >= 16.2\",\"statusCode\":204}")";
    const std::string valid = jsString(activityDocument("T", "s", kFixedNowMs * 2));
    EXPECT_EQ(answer("M.startActivity(" + valid + ")"), notSupported);
    EXPECT_EQ(answer("M.updateActivity('x', 'not json', 'yes')"), notSupported);
    EXPECT_EQ(answer("M.updateActivity(null, null, null)"), notSupported);
    EXPECT_EQ(answer("M.stopActivity('x')"), notSupported);
    EXPECT_EQ(answer("M.listAllActivities()"), "resolved []");
    // downloadImage's document puts statusCode before errorMessage, the reverse of the activity
    // operations' order.
    EXPECT_EQ(answer("M.downloadImage('https://example.invalid/c.jpg')"),
              R"(resolved "{\"statusCode\":204,\"errorMessage\":\"This feature is supported only for iOS >= 16.2\"}")");
    EXPECT_TRUE(storedActivities().empty());
}

// 16.1.9 is below 16.2 although its last component is larger. 15 has a single component. The Mac
// profile is refused even at 17.2.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Unsupported,
    ::testing::Values(UnsupportedCase{"ios_16_1_9", {.systemVersion = "16.1.9"}},
                      UnsupportedCase{"ios_15", {.systemVersion = "15"}},
                      UnsupportedCase{"ios_program_on_a_mac", {.systemVersion = "17.2", .isiOSAppOnMac = true}}),
    [](const auto& p) { return std::string(p.param.name); });

// At exactly 16.2 the operations run: stopping an unknown id gives 404 rather than 204.
TEST_F(CountdownModuleFrame, SixteenPointTwoIsSupported) {
    startModule({.systemVersion = "16.2"});
    EXPECT_EQ(answer("M.listAllActivities()"), "resolved []");
    EXPECT_EQ(answer("M.stopActivity('x')"),
              R"(resolved "{\"errorMessage\":\"Activity with ID x not found\",\"statusCode\":404}")");
}

}  // namespace
}  // namespace tarn::testing
