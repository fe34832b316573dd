/*
 * Answers the script's listing with one map per countdown activity, holding its id and the data
 * text of its content state.
 */
#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/activity_order.hpp"
#include "liveactivity/module/activity_support.hpp"

namespace tarn {

void listAllActivities(ResolveFunction resolve) {
    if (!isActivitySupported()) {
        resolve(std::vector<ActivityListItem>{});
        return;
    }
    const std::vector<CountdownActivity> activities = CountdownActivity::activities();
    std::vector<std::string> ids;
    ids.reserve(activities.size());
    for (const CountdownActivity& activity : activities) {
        ids.push_back(activity.id());
    }
    std::vector<ActivityListItem> items;
    items.reserve(activities.size());
    // descendingIdOrder returns indexes into ids, so the items follow its order while each index
    // still reads the activity at the same position; ids is built only to feed this call.
    for (std::size_t index : descendingIdOrder(ids)) {
        items.push_back(ActivityListItem{{"id", activities[index].id()}, {"data", activities[index].contentState().data}});
    }
    resolve(std::move(items));
}

}  // namespace tarn
