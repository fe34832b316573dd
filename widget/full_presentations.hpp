#pragma once
// The lock-screen card and the expanded Dynamic Island of an activity in its situation.

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/view.hpp"
#include "widget/presentation.hpp"

namespace tarn::widget {

ui::View lockScreenView(const ActivityState& state, ActivitySituation situation);
ui::View expandedView(const ActivityState& state, ActivitySituation situation);

}  // namespace tarn::widget
