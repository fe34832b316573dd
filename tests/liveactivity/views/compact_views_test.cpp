/*
 * Checks the compact views. CountdownCompactView shows a green countdown to an end time in
 * milliseconds inside a 61-point frame. The two unlocked views link the translated read label to
 * the continue button's link, or show a red "Invalid URL" instead. Each body() returns an optional
 * view that is absent before system version 16.2, and an absent body takes no space as a child.
 * The CompactViews fixture fixes the clock at 1000 seconds, sets version 16.2 and points the main
 * bundle at the source resources, so outlines and layouts come out the same on every run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "liveactivity/views/compact_read_link.hpp"
#include "liveactivity/views/countdown_compact_view.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"

namespace tarn {
namespace {

// A small clock reading keeps the outline's numbers exact ("%g" shows six digits).
constexpr double kNow = 1000;
// The same moment as kNow in milliseconds, the unit CountdownCompactView takes for its end.
constexpr std::int64_t kNowMs = 1'000'000;

class CompactViews : public ::testing::Test {
protected:
    void SetUp() override {
        // Resources are read from the source tree, whose path TARN_SOURCE_DIR gives at build time.
        foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
        // 16.2 is the first version that draws these views (see CompactVersion). The ASSERT stops
        // the test if the profile cannot be set.
        ASSERT_TRUE(foundation::setCurrentDeviceProfile(foundation::DeviceProfile{.systemVersion = "16.2"}));
    }

    device::ScopedDeviceContext device_;
    // Clock readings return kNow while the fixture lives, so each timer starts at 1000 seconds.
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

// Gives "(nothing)" for an absent body, so a missing view shows up as a readable mismatch in
// EXPECT_EQ.
std::string outlineOf(const std::optional<ui::AnyView>& body) { return body ? body->outline() : "(nothing)"; }

TEST_F(CompactViews, CountdownIsGreenBoldDigitsInAFixedFrame) {
    // 90'000 ms after 1'000'000 ms is 90 seconds, so the timer runs from 1000 to 1090.
    EXPECT_EQ(outlineOf(CountdownCompactView(kNowMs + 90'000).body()),
              "Frame(width: 61, height: nil, alignment: center)\n"
              "  MultilineTextAlignment(trailing)\n"
              "    MonospacedDigit\n"
              "      ForegroundColor(#22B870)\n"
              "        Font(system 13 bold default)\n"
              "          Text(timer: 1000...1090, countsDown, showsHours)\n");
}

// One end time, and what the timer should show for it with the clock at kNow.
struct EndCase {
    const char* name;
    std::int64_t endTimestamp;
    const char* range;      // the timer's range as the outline shows it
    const char* shownNow;   // the timer's text at the clock's reading
};

class CountdownEnd : public CompactViews, public ::testing::WithParamInterface<EndCase> {};

// The range starts now and ends after the whole seconds left, clamped to now. Ends 999 ms ahead or
// behind both give 1000...1000 and show 0:00, and past ends, the epoch and the lowest int64 all
// stop at the start.
TEST_P(CountdownEnd, RangeRunsFromNowAndNeverBackwards) {
    const auto body = CountdownCompactView(GetParam().endTimestamp).body();
    ASSERT_TRUE(body);
    // layout takes the date to draw the timer at, here kNow, so text() is the text shown at that
    // moment.
    const ui::LayoutNode laidOut = ui::layout(*body, {200, 36}, foundation::Date(kNow));
    const ui::LayoutNode* timer = laidOut.find("Text(timer:");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->description, std::string("Text(timer: ") + GetParam().range + ", countsDown, showsHours)");
    EXPECT_EQ(timer->text(), GetParam().shownNow);
    EXPECT_EQ(laidOut.frame.width(), 61);
}

// 3'601'000 ms ahead is 3601 seconds, one hour and one second, so the text gains an hours field as
// 1:00:01. The highest int64 end still lays out, and "%g" prints it as 9.22337e+15.
INSTANTIATE_TEST_SUITE_P(
    Times, CountdownEnd,
    ::testing::Values(EndCase{"NinetySecondsAhead", kNowMs + 90'000, "1000...1090", "1:30"},
                      EndCase{"UnderASecondAheadIsZero", kNowMs + 999, "1000...1000", "0:00"},
                      EndCase{"UnderASecondPastIsZero", kNowMs - 999, "1000...1000", "0:00"},
                      EndCase{"SecondsPastEndsAtTheStart", kNowMs - 5'000, "1000...1000", "0:00"},
                      EndCase{"EpochEndsAtTheStart", 0, "1000...1000", "0:00"},
                      EndCase{"LowestTimeEndsAtTheStart", std::numeric_limits<std::int64_t>::min(), "1000...1000",
                              "0:00"},
                      EndCase{"OverAnHourShowsHours", kNowMs + 3'601'000, "1000...4601", "1:00:01"},
                      EndCase{"HighestTimeStillLaysOut", std::numeric_limits<std::int64_t>::max(),
                              "1000...9.22337e+15", "2500000000000:00:00"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CompactViews, CountdownPictureStaysInsideItsSixtyOnePoints) {
    // Whatever the length of the text, the view is 61 points wide and its digits are centred there.
    for (const std::int64_t ahead : {5'000LL, 3'599'000LL, 35'999'000LL}) {
        const ui::AnyView view = *CountdownCompactView(kNowMs + ahead).body();
        const ui::Size canvas{200, 36};
        EXPECT_EQ(ui::layout(view, canvas, foundation::Date(kNow)).frame.width(), 61);

        // At scale 3 each point is three pixels, so the 200-point canvas is 600 pixels wide.
        const ui::PixelBuffer pixels = ui::render(view, canvas, ui::RenderOptions{.scale = 3});
        // left starts past the last column and right before the first, so any drawn pixel moves
        // both.
        int left = pixels.width();
        int right = -1;
        bool green = false;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const ui::Pixel p = pixels.pixel(x, y);
                if (p.alpha > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                green = green || (p == ui::Pixel{0x22, 0xB8, 0x70, 255});
            }
        }
        SCOPED_TRACE(ahead);
        EXPECT_TRUE(green);
        // The 61-point frame is centred in 200 points: (200 - 61) / 2 is 69 in integer division,
        // which is pixel 207. The right bound allows 61 * 3 pixels plus a 3-pixel margin.
        const int frameLeft = (200 - 61) / 2 * 3;
        EXPECT_GE(left, frameLeft);
        EXPECT_LE(right, frameLeft + 61 * 3 + 3);
        // The canvas centre is 100 points, pixel 300; the drawn digits must centre within 4 pixels
        // of it.
        EXPECT_NEAR((left + right) / 2.0, 300, 4) << "centred in the frame";
    }
}

// The whole outline of the fallback body: red 15-point semibold text of the localized key, with no
// Link.
const char* const kInvalidURL =
    "Font(system 15 semibold default)\n"
    "  ForegroundColor(#FF3B30)\n"
    "    Text(key: \"Invalid URL\")\n";

struct LinkCase {
    const char* name;
    bool rewards;
    std::optional<ButtonEntry> continueButton;
    std::string outline;
};

class CompactReadLink : public CompactViews, public ::testing::WithParamInterface<LinkCase> {
protected:
    // Builds the rewards or the plain unlocked view with only the read text set, to "Lire".
    static std::optional<ui::AnyView> bodyOf(const LinkCase& c) {
        TranslationKeys translation;
        translation.read = "Lire";
        return c.rewards ? RewardsCountdownCompactViewUnlocked(translation, c.continueButton).body()
                         : CountdownCompactViewUnlocked(translation, c.continueButton).body();
    }
};

TEST_P(CompactReadLink, LinksToTheContinueButtonOrSaysInvalidURL) {
    const auto body = bodyOf(GetParam());
    EXPECT_EQ(outlineOf(body), GetParam().outline);
    ASSERT_TRUE(body);
    const ui::LayoutNode laidOut = ui::layout(*body, {200, 36});
    const ui::LayoutNode* text = laidOut.find("Text(");
    ASSERT_NE(text, nullptr);
    // The label is `read`, never the button's own captions; the fallback is the localized key.
    EXPECT_EQ(text->text(), GetParam().outline == kInvalidURL ? "Invalid URL" : "Lire");
}

const ButtonEntry kGoodButton{"Done", "Continue", "tarn://series/42"};

// Rewards views set the link text at 13 points and plain ones at 15. The fallback stays at 15
// either way, and an empty link, a link with a space and a missing button each produce it.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CompactReadLink,
    ::testing::Values(LinkCase{"Link", false, kGoodButton,
                               "Link(\"tarn://series/42\")\n"
                               "  ForegroundColor(#22B870)\n"
                               "    Font(system 15 semibold default)\n"
                               "      Text(verbatim: \"Lire\")\n"},
                      LinkCase{"RewardsLinkIsSmaller", true, kGoodButton,
                               "Link(\"tarn://series/42\")\n"
                               "  ForegroundColor(#22B870)\n"
                               "    Font(system 13 semibold default)\n"
                               "      Text(verbatim: \"Lire\")\n"},
                      LinkCase{"EmptyLink", false, ButtonEntry{std::nullopt, "Continue", ""}, kInvalidURL},
                      LinkCase{"RewardsEmptyLinkKeepsFifteenPoints", true, ButtonEntry{std::nullopt, "Continue", ""},
                               kInvalidURL},
                      LinkCase{"LinkThatIsNoURL", false, ButtonEntry{std::nullopt, "Continue", "tarn://a b"},
                               kInvalidURL},
                      LinkCase{"NoButton", false, std::nullopt, kInvalidURL},
                      LinkCase{"RewardsNoButton", true, std::nullopt, kInvalidURL}),
    [](const auto& param) { return std::string(param.param.name); });

// continueButton is a public member that body() reads on each call, so assigning it changes the
// next body without building a new view.
TEST_F(CompactViews, ReplacedContinueButtonChangesTheNextBody) {
    CountdownCompactViewUnlocked view(TranslationKeys{}, std::nullopt);
    EXPECT_EQ(outlineOf(view.body()), kInvalidURL);
    view.continueButton = ButtonEntry{std::nullopt, "Continue", "tarn://next"};
    EXPECT_EQ(ui::layout(*view.body(), {200, 36}).find("Link(")->description, "Link(\"tarn://next\")");
}

struct VersionCase {
    const char* version;
    bool drawn;
};

// Not derived from CompactViews, so each case sets up its own device context and profile.
class CompactVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompactVersion, ViewsDrawNothingBeforeSixteenTwo) {
    const device::ScopedDeviceContext device;
    ASSERT_TRUE(foundation::setCurrentDeviceProfile(foundation::DeviceProfile{.systemVersion = GetParam().version}));
    const ButtonEntry button{std::nullopt, "Continue", "tarn://x"};
    EXPECT_EQ(CountdownCompactView(0).body().has_value(), GetParam().drawn);
    EXPECT_EQ(CountdownCompactViewUnlocked(TranslationKeys{}, button).body().has_value(), GetParam().drawn);
    EXPECT_EQ(RewardsCountdownCompactViewUnlocked(TranslationKeys{}, std::nullopt).body().has_value(),
              GetParam().drawn);
    // As a child, an absent body takes no space.
    const ui::Size size = ui::sizeThatFits(ui::View(CountdownCompactView(0)), {});
    // sizeThatFits with an empty proposal gives the frame's 61 points when drawn, and 0 when the
    // body is absent.
    EXPECT_EQ(size.width, GetParam().drawn ? 61 : 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, CompactVersion,
                         ::testing::Values(VersionCase{"16.1.9", false}, VersionCase{"16.2", true},
                                           VersionCase{"17.0", true}),
                         [](const auto& param) {
                             // Test names accept only letters, digits and underscores, so "16.1.9"
                             // becomes iOS16_1_9.
                             std::string name = param.param.version;
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return "iOS" + name;
                         });

}  // namespace
}  // namespace tarn
