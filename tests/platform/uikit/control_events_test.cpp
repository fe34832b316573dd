// Control messages checked and delivered to an application delegate.
#include "platform/uikit/control_events.hpp"

#include <gmock/gmock.h>

#include "platform/uikit/application_delegate.hpp"
#include "platform/uikit/screen.hpp"

namespace uikit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Turns each delegate call into one line of text, in call order, so tests can compare the
// sequence. Absent optional values are written as -.
class RecordingDelegate : public UIApplicationDelegate {
public:
    bool openURL(UIApplication&, const std::string& url, const std::optional<std::string>& source,
                 const foundation::Value&) override {
        calls.push_back("legacy " + url + " " + source.value_or("-"));
        return true;
    }
    bool openURL(UIApplication&, const std::string& url, const OpenURLOptions& options) override {
        calls.push_back("options " + url + " " + options.sourceApplication.value_or("-"));
        return true;
    }
    bool continueUserActivity(UIApplication&, const UserActivity& activity, const RestorationHandler&) override {
        calls.push_back("activity " + activity.activityType + " " + activity.webpageURL.value_or("-"));
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::vector<std::uint8_t>& token) override {
        // Reads the first byte, which assumes a non-empty token. Delivery refuses an empty token
        // with a hexadecimal error before this is reached.
        calls.push_back("token " + std::to_string(token.size()) + " " + std::to_string(token.front()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const foundation::NSError& error) override {
        calls.push_back("token error " + error.localizedDescription());
    }
    void didReceiveRemoteNotification(UIApplication&, const foundation::Value& payload, FetchCompletionHandler done) override {
        calls.push_back("push " + payload.describe());
        // Finishing with NewData is reflected in the push answer's completion text.
        done(UIBackgroundFetchResult::NewData);
    }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("active"); }
    std::vector<std::string> calls;
};

class ControlEvents : public ::testing::Test {
protected:
    // The main screen outlives each test, so resetting it on both setup and teardown keeps
    // brightness and capture changes from one test out of the next.
    ControlEvents() { UIScreen::mainScreen().reset(); }
    ~ControlEvents() override { UIScreen::mainScreen().reset(); }
    // Builds the message with encodeControlEvent, then hands it to deliverControlEvent with this
    // fixture's delegate and the shared application.
    ControlAnswer deliver(std::string_view event, const ControlFields& fields) {
        return deliverControlEvent(delegate_, UIApplication::sharedApplication(), encodeControlEvent(event, fields));
    }
    RecordingDelegate delegate_;
};

TEST_F(ControlEvents, EachEventReachesItsOperation) {
    // The fields choose the delegate variant: a sourceApplication with no form calls the options
    // form, while form legacy calls the legacy form, which has no source here.
    EXPECT_EQ(deliver("open-url", {{"url", "tarn://s/1"}, {"sourceApplication", "com.mail"}}),
              ControlAnswer::ok("application:openURL:options: answered true"));
    EXPECT_EQ(deliver("open-url", {{"url", "tarn://s/2"}, {"form", "legacy"}}).status, ControlStatus::Ok);
    EXPECT_EQ(deliver("continue-activity", {{"url", "https://tarn.app/s/3"}}).status, ControlStatus::Ok);
    // The hex text FF00 is two bytes, 255 then 0, hence the recorded "token 2 255".
    EXPECT_EQ(deliver("register-token", {{"token", "FF00"}}).status, ControlStatus::Ok);
    EXPECT_EQ(deliver("register-token-error", {{"message", "no entitlement"}}).status, ControlStatus::Ok);
    EXPECT_EQ(deliver("push", {{"payload", R"({"itbl":{"a":1}})"}}),
              ControlAnswer::ok("application:didReceiveRemoteNotification:fetchCompletionHandler: delivered; "
                                "completion: new data"));
    EXPECT_EQ(deliver("become-active", {}).status, ControlStatus::Ok);
    EXPECT_THAT(delegate_.calls, ElementsAre("options tarn://s/1 com.mail", "legacy tarn://s/2 -",
                                             "activity NSUserActivityTypeBrowsingWeb https://tarn.app/s/3", "token 2 255",
                                             "token error no entitlement", "push {\"itbl\":{\"a\":1}}", "active"));
}

TEST_F(ControlEvents, TheScreenEventsSetTheMainScreen) {
    // The capture and brightness events change the shared main screen directly rather than calling
    // the delegate, which is why only the screen is checked.
    EXPECT_EQ(deliver("capture", {{"state", "on"}}).status, ControlStatus::Ok);
    EXPECT_TRUE(UIScreen::mainScreen().isCaptured());
    EXPECT_EQ(deliver("brightness", {{"value", "1.75"}}).status, ControlStatus::Ok);
    EXPECT_EQ(UIScreen::mainScreen().brightness(), 1.75);  // kept as given, like the device profile
    EXPECT_EQ(deliver("capture", {{"state", "off"}}).status, ControlStatus::Ok);
    EXPECT_FALSE(UIScreen::mainScreen().isCaptured());
}

// One invalid message. message is passed to deliverControlEvent unencoded, and error is a text the
// answer must contain.
struct BadMessage {
    const char* name;
    std::string message;
    const char* error;
};

class BadControlMessages : public ControlEvents, public ::testing::WithParamInterface<BadMessage> {};

// A refused message must leave no trace: the delegate has no calls and the screen still has its
// reset brightness and capture state.
TEST_P(BadControlMessages, AreAnsweredWithAnErrorAndDeliverNothing) {
    ControlAnswer answer = deliverControlEvent(delegate_, UIApplication::sharedApplication(), GetParam().message);
    EXPECT_EQ(answer.status, ControlStatus::Error);
    EXPECT_THAT(answer.text, HasSubstr(GetParam().error));
    EXPECT_TRUE(delegate_.calls.empty());
    EXPECT_EQ(UIScreen::mainScreen().brightness(), UIScreen::kDefaultBrightness);
    EXPECT_FALSE(UIScreen::mainScreen().isCaptured());
}

// Each row breaks one rule, from the outer form of the message down to a single field value. For
// example, a 514-digit token is all hex yet still fails with the hexadecimal error, so length is
// checked as well.
INSTANTIATE_TEST_SUITE_P(
    Messages, BadControlMessages,
    ::testing::Values(
        BadMessage{"NotJson", "open-url tarn://x", "not well-formed JSON"},
        BadMessage{"NotAnObject", "[1]", "not a JSON object"},
        BadMessage{"NoEvent", R"({"url":"tarn://x"})", "names no event"},
        BadMessage{"UnknownEvent", R"({"event":"reboot"})", "unknown event"},
        BadMessage{"UnknownField", R"({"event":"become-active","now":"yes"})", "unknown field now"},
        BadMessage{"FieldNotText", R"({"event":"brightness","value":0.5})", "not a text"},
        BadMessage{"MissingField", R"({"event":"open-url"})", "url is missing"},
        BadMessage{"BadURL", R"({"event":"open-url","url":"tarn://a b"})", "not a URL"},
        BadMessage{"BadForm", R"({"event":"open-url","url":"tarn://a","form":"old"})", "form"},
        BadMessage{"EmptySource", R"({"event":"open-url","url":"tarn://a","sourceApplication":""})", "empty"},
        BadMessage{"LinkWithoutHost", R"({"event":"continue-activity","url":"https:///s/1"})", "universal link"},
        BadMessage{"EmptyToken", R"({"event":"register-token","token":""})", "hexadecimal"},
        BadMessage{"LongToken", R"({"event":"register-token","token":")" + std::string(514, 'a') + "\"}", "hexadecimal"},
        BadMessage{"PushNotJson", R"({"event":"push","payload":"{"})", "not well-formed JSON"},
        BadMessage{"PushNotObject", R"({"event":"push","payload":"\"text\""})", "not a JSON object"},
        BadMessage{"BrightnessNaN", R"({"event":"brightness","value":"nan"})", "finite"},
        BadMessage{"BrightnessOverflow", R"({"event":"brightness","value":"1e999"})", "finite"},
        BadMessage{"BrightnessBlank", R"({"event":"brightness","value":" 1"})", "finite"},
        BadMessage{"CaptureYes", R"({"event":"capture","state":"yes"})", "on or off"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace uikit
