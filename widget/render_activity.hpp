#pragma once
// Drawing an activity's presentations into PNG files, as the system would show them.

#include <filesystem>
#include <string_view>
#include <vector>

#include "liveactivity/model/activity_state.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/core/result.hpp"
#include "platform/ui/view.hpp"
#include "widget/presentation.hpp"

namespace tarn::widget {

// Pixels per point of the pictures: the phone's.
inline constexpr double kPictureScale = 3;

// The region the system gives a presentation, in points. The lock-screen card is 360 points wide,
// the width of the lock screen's activity area on a 393-point phone; the expanded island is 370, the
// island's widest. Both are offered 160 points of height, the most the platform gives either, and the
// picture is as high as the view takes of it (at least 36). A compact region is 36 points high, the
// island's height, and as wide as its content wants, the island growing around it: at least 36 (so
// even an empty region gives a picture) and at most 120, the most the island grows beside the camera.
// Widths and heights are rounded up to whole points.
ui::Size regionSize(Presentation presentation, const ui::View& content);

// The expanded island shows its content inside margins of 12 points on every side, and on top 15 more:
// the expanded views raise their cover and logo 15 points above their rows (into the margin, as on
// the island), and what they draw must still lie whole inside the margins.
inline constexpr double kExpandedContentMargin = 12;
inline constexpr double kExpandedRaisedContent = 15;
ui::View withExpandedContentMargins(const ui::View& content);

// The content as shown in its region: the Dynamic Island presentations on the island's black, the
// expanded one inside its content margins; the lock-screen card as it draws itself.
ui::View inRegion(Presentation presentation, const ui::View& content);

// `<id>-<presentation>.png` in `folder`.
std::filesystem::path picturePath(const std::filesystem::path& folder, std::string_view id,
                                  Presentation presentation);

// Draws all four presentations of the activity, chosen by its situation at `now`, into `folder` and
// gives their paths in the order of kAllPresentations. `id` must be a plain file name (it is checked);
// a picture that cannot be written is an error naming its path.
foundation::Result<std::vector<std::filesystem::path>> renderActivity(std::string_view id,
                                                                      const ActivityState& state,
                                                                      const std::filesystem::path& folder,
                                                                      foundation::Date now);

}  // namespace tarn::widget
