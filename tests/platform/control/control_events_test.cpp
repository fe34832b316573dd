// Messages turned into the events they carry, as the application side receives them.
#include "platform/control/control_events.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace control {
namespace {

// One table row: `name` becomes the test's name and is what PrintTo shows, `event` and `fields`
// are encoded, and `carries` judges the decoded result.
struct DecodeCase {
    const char* name;
    // Without this, gtest would print the case as raw bytes; with it, a failing case is shown by
    // its name.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
    std::string event;
    ControlFields fields;
    std::function<bool(const ControlEvent&)> carries;
};

class ControlEventDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(ControlEventDecoding, CarriesTheCheckedValues) {
    // Encodes and then decodes, so each case needs both directions to agree; a decode failure
    // stops the case and shows the decoder's own message.
    const auto decoded = decodeControlEvent(encodeControlEvent(GetParam().event, GetParam().fields));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_TRUE(GetParam().carries(decoded.value()));
}

// Wraps a check on one event type so that a decoded event of another type gives false, rather than
// reaching std::get and throwing bad_variant_access.
template <typename E>
std::function<bool(const ControlEvent&)> is(std::function<bool(const E&)> check) {
    return [check](const ControlEvent& event) {
        return std::holds_alternative<E>(event) && check(std::get<E>(event));
    };
}

// The last argument names each instantiation after its case. The brightness case expects "1e-400",
// which is below the smallest double, to decode to 0.0 rather than fail. The screenshot case has
// no fields and only checks the event type.
INSTANTIATE_TEST_SUITE_P(
    Events, ControlEventDecoding,
    testing::Values(
        DecodeCase{"OpenURLByDefaultWithOptions",
                   "open-url",
                   {{"url", "tarn://s/1"}},
                   is<OpenURLEvent>([](const auto& e) {
                       // With only a url given, the event has no source application and the
                       // Options form, so both are defaults for missing fields.
                       return e.url == "tarn://s/1" && !e.sourceApplication &&
                              e.form == OpenURLEvent::Form::Options;
                   })},
        DecodeCase{"OpenURLLegacyWithSource",
                   "open-url",
                   {{"url", "tarn://s/2"}, {"form", "legacy"}, {"sourceApplication", "com.mail"}},
                   is<OpenURLEvent>([](const auto& e) {
                       // A "form" of "legacy" selects the Legacy form, and sourceApplication is
                       // carried through as given.
                       return e.sourceApplication == "com.mail" && e.form == OpenURLEvent::Form::Legacy;
                   })},
        DecodeCase{"TokenAsBytes",
                   "register-token",
                   {{"token", "00fFa0"}},
                   is<RegisterTokenEvent>([](const auto& e) {
                       // The token's hex digits are read in pairs, without regard to case: "00",
                       // "fF" and "a0" become the bytes 0x00, 0xFF and 0xA0.
                       return e.token == std::vector<std::uint8_t>{0x00, 0xFF, 0xA0};
                   })},
        DecodeCase{
            "PushPayloadAsAMap", "push", {{"payload", R"({"a":[1]})"}}, is<PushEvent>([](const auto& e) {
                // The payload arrives as JSON text and must decode into a map that has the key
                // "a".
                return e.payload.isMap() && e.payload.find("a") != nullptr;
            })},
        DecodeCase{"CaptureOff", "capture", {{"state", "off"}}, is<CaptureEvent>([](const auto& e) {
                       // A state of "off" decodes to captured being false.
                       return !e.captured;
                   })},
        DecodeCase{"BrightnessUnderflowsToZero",
                   "brightness",
                   {{"value", "1e-400"}},
                   is<BrightnessEvent>([](const auto& e) { return e.value == 0.0; })},
        DecodeCase{"Screenshot", "screenshot", {}, is<ScreenshotEvent>([](const auto&) { return true; })}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace control
