#include "widget/full_presentations.hpp"

#include <optional>
#include <string>

#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/hex_color.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/url.hpp"

namespace tarn::widget {
namespace {

// FIXME: a stand-in card until the lock-screen and expanded views join the build. It shows the
// cover, the title and the situation; these two functions then become a switch over the situation
// (LockScreenView(state), LockScreenViewUnlocked(state), ... and the expanded views likewise), and
// this file loses everything below.
std::optional<ui::ImageFile> coverImage(const std::string& coverName) {
    if (!foundation::isSafePlainFileName(coverName)) {
        return std::nullopt;
    }
    const auto container = foundation::FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
        appGroupIdentifier());
    if (!container) {
        return std::nullopt;
    }
    return ui::ImageFile::open(container->appendingPathComponent(coverName).path());
}

ui::View placeholderCard(const ActivityState& state, ActivitySituation situation) {
    using namespace ui;
    const auto cover = coverImage(state.series().cover);
    return HStack(VerticalAlignment::top, std::nullopt,
                  {cover ? Image(*cover)
                               .resizable()
                               .aspectRatio(std::nullopt, ContentMode::fill)
                               .frame(FixedFrame{.width = 51, .height = 81})
                               .clipShape(RoundedRectangle{.cornerSize = {12, 12}})
                         : EmptyView(),
                   VStack(HorizontalAlignment::leading, std::nullopt,
                          {Text(state.series().title)
                               .font(Font::system(15, Font::Weight::semibold))
                               .foregroundColor(Color::white()),
                           Text(std::string(name(situation)) + " (placeholder)")
                               .font(Font::system(13, Font::Weight::semibold))
                               .foregroundColor(Color::white().withOpacity(0.7))}),
                   Spacer()})
        .padding(Edge::horizontal, 11)
        .frame(FlexibleFrame{.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading})
        .background(colorFromHex("#1B1B1C"));
}

}  // namespace

ui::View lockScreenView(const ActivityState& state, ActivitySituation situation) {
    return placeholderCard(state, situation);
}

ui::View expandedView(const ActivityState& state, ActivitySituation situation) {
    return placeholderCard(state, situation);
}

}  // namespace tarn::widget
