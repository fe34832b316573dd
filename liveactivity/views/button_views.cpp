#include "liveactivity/views/button_views.hpp"

#include <utility>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/views/system_version.hpp"
#include "liveactivity/views/text_style.hpp"
#include "platform/foundation/network/url.hpp"

namespace tarn {
namespace {

using namespace ui;

// The two looks of a button: the green gradient one and the translucent white one.
enum class ButtonFace { primary, secondary };

constexpr double kButtonFontSize = 13;
constexpr double kButtonMinHeight = 32;
// More than half the minimum height: the rounded rectangle limits it, so a one-line button has fully
// rounded ends.
constexpr double kButtonCornerSize = 50;
constexpr double kButtonTopPadding = 8;

FlexibleFrame buttonFrame() {
    return FlexibleFrame{.maxWidth = infinity, .minHeight = kButtonMinHeight, .alignment = Alignment::center};
}

View face(const std::string& label, ButtonFace look) {
    const bool primary = look == ButtonFace::primary;
    const Color textColor = primary ? colorFromHex("#000000") : colorFromHex("#ffffff").withOpacity(0.7);
    const ShapeStyle background =
        primary ? ShapeStyle(LinearGradient{{colorFromHex("#1B985E"), colorFromHex("#21D07E")},
                                            UnitPoint{0.5, 0},
                                            UnitPoint{0.5, 1}})
                : ShapeStyle(colorFromHex("#ffffff").withOpacity(0.2));
    return styledText(label, kButtonFontSize, Font::Weight::semibold, textColor)
        .frame(buttonFrame())
        .background(background, Edge::all)
        .clipShape(RoundedRectangle{.cornerSize = {kButtonCornerSize, kButtonCornerSize},
                                    .style = RoundedCornerStyle::continuous},
                   FillStyle{});
}

// Not tappable: no link, no background, no clip.
View invalidLinkNotice() {
    return Text(LocalizedStringKey("Invalid URL"))
        .foregroundColor(Color::systemRed())
        .font(Font::system(kButtonFontSize, Font::Weight::semibold))
        .frame(buttonFrame());
}

// A link to the entry's `link` labelled with the face showing `label`, or the invalid-link notice
// when the link text gives no URL.
View buttonSlot(const ButtonEntry& entry, const std::string& label, ButtonFace look) {
    const auto url = foundation::URL::fromString(entry.link());
    return url ? Link(*url, face(label, look)) : invalidLinkNotice();
}

}  // namespace

const std::string& buttonLabel(const ButtonEntry& entry, bool timeIsOver) {
    return timeIsOver && entry.finish_label() ? *entry.finish_label() : entry.label();
}

// ---- ButtonsView ----

ButtonsView::ButtonsView(ButtonEntry continueButton, ButtonEntry startAnotherStoryButton, bool timeIsOver)
    : continueButton_(std::move(continueButton)),
      startAnotherStoryButton_(std::move(startAnotherStoryButton)),
      timeIsOver_(timeIsOver) {}

View ButtonsView::body() const {
    if (!isIOS16_2OrLater()) {
        return EmptyView();
    }
    return HStack(VerticalAlignment::center, std::nullopt,
                  {
                      buttonSlot(continueButton_, buttonLabel(continueButton_, timeIsOver_), ButtonFace::primary),
                      buttonSlot(startAnotherStoryButton_, buttonLabel(startAnotherStoryButton_, timeIsOver_),
                                 ButtonFace::secondary),
                  })
        .padding(Edge::top, kButtonTopPadding);
}

// ---- UnlockedButtonView ----

UnlockedButtonView::UnlockedButtonView(ButtonEntry buttonConfig) : buttonConfig_(std::move(buttonConfig)) {}

View UnlockedButtonView::body() const {
    if (!isIOS16_2OrLater()) {
        return EmptyView();
    }
    // The padding belongs to the link's label, so the strip above the face is tappable too.
    const auto url = foundation::URL::fromString(buttonConfig_.link());
    return url ? Link(*url, face(buttonConfig_.label(), ButtonFace::primary).padding(Edge::top, kButtonTopPadding))
               : invalidLinkNotice().padding(Edge::top, kButtonTopPadding);
}

}  // namespace tarn
