/*
 * Both unlocked compact views delegate to one shared builder. It checks the system version, then
 * tries to turn the continue button's link into a URL. On success it returns a green semibold link
 * labelled with the `read` text, sized by the caller. Otherwise it returns the red invalid-URL
 * notice.
 */
#include "liveactivity/views/compact_read_link.hpp"

#include <utility>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/views/system_version.hpp"
#include "platform/foundation/network/url.hpp"

namespace tarn {
namespace {

// The body both views share; only the label's size differs. The "Invalid URL" text keeps 15 points
// in both.
std::optional<ui::AnyView> compactReadLink(const TranslationKeys& translation,
                                           const std::optional<ButtonEntry>& continueButton, double labelFontSize) {
    using namespace ui;
    // Returns an empty optional rather than an empty view, so below iOS 16.2 the caller gets no
    // view at all.
    if (!isIOS16_2OrLater()) {
        return std::nullopt;
    }
    // Stays empty when there is no continue button, so a missing button and an unparsable link
    // both end at the notice.
    std::optional<foundation::URL> destination;
    if (continueButton) {
        destination = foundation::URL::fromString(continueButton->link());
    }
    if (destination) {
        return Link(*destination, Text(translation.read)
                                      .font(Font::system(labelFontSize, Font::Weight::semibold))
                                      .foregroundColor(colorFromHex("#22B870")));
    }
    return Text(LocalizedStringKey("Invalid URL"))
        .foregroundColor(Color::systemRed())
        .font(Font::system(15, Font::Weight::semibold));
}

}  // namespace

CountdownCompactViewUnlocked::CountdownCompactViewUnlocked(TranslationKeys translationKeys,
                                                           std::optional<ButtonEntry> button)
    : translation(std::move(translationKeys)), continueButton(std::move(button)) {}

std::optional<ui::AnyView> CountdownCompactViewUnlocked::body() const {
    // The countdown layout's label is 15 points, the same size as the notice.
    return compactReadLink(translation, continueButton, 15);
}

RewardsCountdownCompactViewUnlocked::RewardsCountdownCompactViewUnlocked(TranslationKeys translationKeys,
                                                                         std::optional<ButtonEntry> button)
    : translation(std::move(translationKeys)), continueButton(std::move(button)) {}

std::optional<ui::AnyView> RewardsCountdownCompactViewUnlocked::body() const {
    // The rewards layout uses a smaller 13-point label; the notice stays at 15.
    return compactReadLink(translation, continueButton, 13);
}

}  // namespace tarn
