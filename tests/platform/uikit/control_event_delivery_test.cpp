// Control messages checked and delivered to an application delegate.
#include "platform/uikit/control_event_delivery.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>

#include "platform/control/control_events.hpp"
#include "platform/uikit/application_delegate.hpp"
#include "platform/uikit/screen.hpp"

namespace uikit {
namespace {

using control::ControlAnswer;
using control::ControlFields;
using control::ControlStatus;
using control::encodeControlEvent;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records each delegate call as one text line, so a test can check which operation ran, in what
// order and with which arguments. A missing source or URL is written as -.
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
        // Records the byte count and the first byte. front() needs at least one byte, and an empty
        // token is refused before delivery, as the EmptyToken case shows.
        calls.push_back("token " + std::to_string(token.size()) + " " + std::to_string(token.front()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const foundation::NSError& error) override {
        calls.push_back("token error " + error.localizedDescription());
    }
    void didReceiveRemoteNotification(UIApplication&, const foundation::Value& payload, FetchCompletionHandler done) override {
        calls.push_back("push " + payload.describe());
        // Completing with NewData is what makes the answer end with "completion: new data".
        done(UIBackgroundFetchResult::NewData);
    }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("active"); }
    std::vector<std::string> calls;
};

class ControlEvents : public ::testing::Test {
protected:
    // The main screen is shared by all tests, so it is reset both before and after each one to
    // keep brightness and capture state from leaking between tests.
    ControlEvents() { UIScreen::mainScreen().reset(); }
    ~ControlEvents() override { UIScreen::mainScreen().reset(); }
    // Encodes the event name and fields as a control message, then delivers it to the recording
    // delegate through the shared application.
    ControlAnswer deliver(std::string_view event, const ControlFields& fields) {
        return deliverControlEvent(delegate_, UIApplication::sharedApplication(), encodeControlEvent(event, fields));
    }
    RecordingDelegate delegate_;
};

TEST_F(ControlEvents, EachEventReachesItsOperation) {
    // With a source and no form, the options variant of openURL runs. Giving form legacy picks the
    // other variant, which records - because no source was given.
    EXPECT_EQ(deliver("open-url", {{"url", "tarn://s/1"}, {"sourceApplication", "com.mail"}}),
              ControlAnswer::ok("application:openURL:options: answered true"));
    EXPECT_EQ(deliver("open-url", {{"url", "tarn://s/2"}, {"form", "legacy"}}).status, ControlStatus::Ok);
    // The URL reaches the delegate as a browsing-web user activity whose webpage URL is that same
    // URL.
    EXPECT_EQ(deliver("continue-activity", {{"url", "https://tarn.app/s/3"}}).status, ControlStatus::Ok);
    // FF00 decodes to bytes 0xFF and 0x00, so the delegate records 2 bytes with a first byte of
    // 255.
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
    EXPECT_EQ(deliver("capture", {{"state", "on"}}).status, ControlStatus::Ok);
    EXPECT_TRUE(UIScreen::mainScreen().isCaptured());
    EXPECT_EQ(deliver("brightness", {{"value", "1.75"}}).status, ControlStatus::Ok);
    EXPECT_EQ(UIScreen::mainScreen().brightness(), 1.75);  // kept as given, like the device profile
    EXPECT_EQ(deliver("capture", {{"state", "off"}}).status, ControlStatus::Ok);
    EXPECT_FALSE(UIScreen::mainScreen().isCaptured());
}

// One brightness input. stored is the exact double the screen must hold, or empty when the text
// must be refused. answered is the number as the answer echoes it.
struct BrightnessText {
    const char* text;
    std::optional<double> stored;  // nothing: refused
    const char* answered;          // the value as the answer gives it back
};

// Prints only the input text, so a failing case names its input.
void PrintTo(const BrightnessText& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class BrightnessTexts : public ControlEvents, public ::testing::WithParamInterface<BrightnessText> {};

TEST_P(BrightnessTexts, EveryFiniteDecimalNumberIsStoredAndEchoed) {
    const auto& c = GetParam();
    const ControlAnswer answer = deliver("brightness", {{"value", c.text}});
    // A refused text must leave the brightness at its default value.
    if (!c.stored) {
        EXPECT_EQ(answer.status, ControlStatus::Error);
        EXPECT_EQ(answer.text, std::string("brightness: not a finite number: ") + c.text);
        EXPECT_EQ(UIScreen::mainScreen().brightness(), UIScreen::kDefaultBrightness);
        return;
    }
    EXPECT_EQ(answer.status, ControlStatus::Ok);
    EXPECT_EQ(answer.text, std::string("main screen brightness: ") + c.answered);
    EXPECT_EQ(UIScreen::mainScreen().brightness(), *c.stored);
    // The sign bit is checked too, because -0.0 == 0.0 is true, so only signbit tells a stored -0
    // from 0.
    EXPECT_EQ(std::signbit(UIScreen::mainScreen().brightness()), std::signbit(*c.stored));
}

// Accepted are plain decimals with an optional sign, a leading or trailing point and an exponent.
// Values too small for a subnormal become zero but keep their sign. The echo is a short form of
// the stored double: 4.9e-324 echoes 5e-324 and 0.50 echoes 0.5. Refused are values that overflow,
// nan and infinity words, hex forms, surrounding blanks, empty or partial numbers, and commas used
// as decimal points.
INSTANTIATE_TEST_SUITE_P(
    Texts, BrightnessTexts,
    ::testing::Values(BrightnessText{"0.25", 0.25, "0.25"}, BrightnessText{"1", 1.0, "1"},
                      BrightnessText{"+0.5", 0.5, "0.5"}, BrightnessText{".5", 0.5, "0.5"},
                      BrightnessText{"5.", 5.0, "5"}, BrightnessText{"-0", -0.0, "-0"},
                      BrightnessText{"0.50", 0.5, "0.5"}, BrightnessText{"2.5E-1", 0.25, "0.25"},
                      // Subnormal: once refused as an underflow.
                      BrightnessText{"1e-310", 1e-310, "1e-310"}, BrightnessText{"4.9e-324", 4.9e-324, "5e-324"},
                      BrightnessText{"-1.5e-315", -1.5e-315, "-1.5e-315"},
                      // Below the smallest subnormal: the nearest double is zero.
                      BrightnessText{"1e-400", 0.0, "0"}, BrightnessText{"-1e-400", -0.0, "-0"},
                      BrightnessText{"1.7976931348623157e308", 1.7976931348623157e308, "1.7976931348623157e+308"},
                      BrightnessText{"0.1000000000000000055511151231257827", 0.1, "0.1"},
                      BrightnessText{"1e309", std::nullopt, ""}, BrightnessText{"-1e999", std::nullopt, ""},
                      BrightnessText{"nan", std::nullopt, ""}, BrightnessText{"NaN", std::nullopt, ""},
                      BrightnessText{"inf", std::nullopt, ""}, BrightnessText{"-Infinity", std::nullopt, ""},
                      BrightnessText{"0x1p-2", std::nullopt, ""}, BrightnessText{"0x10", std::nullopt, ""},
                      BrightnessText{"", std::nullopt, ""}, BrightnessText{" 1", std::nullopt, ""},
                      BrightnessText{"1 ", std::nullopt, ""}, BrightnessText{".", std::nullopt, ""},
                      BrightnessText{"-", std::nullopt, ""}, BrightnessText{"1e", std::nullopt, ""},
                      BrightnessText{"e5", std::nullopt, ""}, BrightnessText{"1.2.3", std::nullopt, ""},
                      BrightnessText{"0,5", std::nullopt, ""}, BrightnessText{"1e+-2", std::nullopt, ""}));

// One continue-activity case. accepted says whether the URL must reach the delegate or be refused
// with the universal-link message.
struct UniversalLink {
    const char* name;
    const char* url;
    bool accepted;
};

class UniversalLinks : public ControlEvents, public ::testing::WithParamInterface<UniversalLink> {};

// An accepted link is delivered exactly once with its URL unchanged. A refused link leaves the
// delegate untouched.
TEST_P(UniversalLinks, NeedAnHttpURLWithARealHost) {
    const ControlAnswer answer = deliver("continue-activity", {{"url", GetParam().url}});
    if (GetParam().accepted) {
        EXPECT_EQ(answer.status, ControlStatus::Ok) << answer.text;
        EXPECT_THAT(delegate_.calls,
                    ElementsAre("activity NSUserActivityTypeBrowsingWeb " + std::string(GetParam().url)));
    } else {
        EXPECT_EQ(answer.status, ControlStatus::Error);
        EXPECT_EQ(answer.text, "continue-activity: a universal link is an http or https URL with a host, not " +
                                   std::string(GetParam().url));
        EXPECT_TRUE(delegate_.calls.empty());
    }
}

// Hosts may be names, percent-escaped letters or UTF-8, IPv4, or bracketed IPv6 or IPvFuture
// literals, with user info and a port around them. Refused are escapes that decode to control
// characters, an empty host even when a port or user info is present, malformed or unclosed
// bracket literals, brackets inside a name, and any scheme other than http or https.
INSTANTIATE_TEST_SUITE_P(
    Links, UniversalLinks,
    ::testing::Values(
        UniversalLink{"Name", "https://tarn.app/s/3", true},
        UniversalLink{"HttpWithPortAndUser", "http://reader@tarn.app:8080/s?x=1#top", true},
        UniversalLink{"EscapedLetter", "https://t%61rn.app/s", true},
        UniversalLink{"EscapedUtf8", "https://caf%C3%A9.example/s", true},
        UniversalLink{"IPv4", "https://192.0.2.1/s", true}, UniversalLink{"IPv6", "https://[2001:db8::1]:443/s", true},
        UniversalLink{"IPvFuture", "https://[v1.fe80::a+en1]/s", true},
        UniversalLink{"EscapedNul", "https://%00/x", false}, UniversalLink{"EscapedLineFeed", "https://%0A/x", false},
        UniversalLink{"EscapedDelete", "https://tarn%7F.app/x", false},
        UniversalLink{"EscapedNulInName", "https://tarn.app%00.evil/x", false},
        UniversalLink{"NoHost", "https:///s/1", false}, UniversalLink{"OnlyAPort", "https://:443/s", false},
        UniversalLink{"OnlyUserInfo", "https://user@/s", false}, UniversalLink{"NotIPv6", "https://[zz::1]/s", false},
        UniversalLink{"UnclosedLiteral", "https://[::1/s", false},
        UniversalLink{"BracketInName", "https://a[b]/s", false}, UniversalLink{"NotHttp", "tarn://series/1", false}),
    [](const auto& param) { return std::string(param.param.name); });

// One malformed message. message is sent raw, bypassing encodeControlEvent, and error is a
// fragment the error answer must contain.
struct BadMessage {
    const char* name;
    std::string message;
    const char* error;
};

class BadControlMessages : public ControlEvents, public ::testing::WithParamInterface<BadMessage> {};

// Every bad message must fail before anything takes effect: no delegate call, brightness at its
// default and capture off.
TEST_P(BadControlMessages, AreAnsweredWithAnErrorAndDeliverNothing) {
    ControlAnswer answer = deliverControlEvent(delegate_, UIApplication::sharedApplication(), GetParam().message);
    EXPECT_EQ(answer.status, ControlStatus::Error);
    EXPECT_THAT(answer.text, HasSubstr(GetParam().error));
    EXPECT_TRUE(delegate_.calls.empty());
    EXPECT_EQ(UIScreen::mainScreen().brightness(), UIScreen::kDefaultBrightness);
    EXPECT_FALSE(UIScreen::mainScreen().isCaptured());
}

// The rows test each level of checking in turn: the message must be JSON and an object, name a
// known event, carry only known fields, each given as a string, include its required fields, and
// have a valid value for each field. LongToken has 514 valid hex digits yet is refused, so a
// token's length is limited below that.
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
