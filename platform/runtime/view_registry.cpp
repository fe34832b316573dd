#include "platform/runtime/view_registry.hpp"

#include <vector>

namespace runtime {

void ViewRegistry::addRootView(int tag, std::shared_ptr<uikit::UIView> view) {
    views_[tag] = Entry{"RootView", std::move(view)};
}

void ViewRegistry::addView(int tag, std::string component, std::shared_ptr<uikit::UIView> view) {
    views_[tag] = Entry{std::move(component), std::move(view)};
}

bool ViewRegistry::addChild(int parentTag, int childTag) {
    auto parent = viewForTag(parentTag);
    auto child = viewForTag(childTag);
    if (!parent || !child || parent == child || parent->isDescendantOf(*child)) {
        return false;
    }
    parent->addSubview(child);
    return true;
}

bool ViewRegistry::removeView(int tag) {
    auto view = viewForTag(tag);
    if (!view) {
        return false;
    }
    // The children go with their parent: forget every registered view inside it too.
    std::vector<int> gone;
    for (const auto& [otherTag, entry] : views_) {
        if (otherTag == tag || entry.view->isDescendantOf(*view)) gone.push_back(otherTag);
    }
    view->removeFromSuperview();
    for (int t : gone) views_.erase(t);
    return true;
}

std::shared_ptr<uikit::UIView> ViewRegistry::viewForTag(int tag) const {
    auto it = views_.find(tag);
    return it == views_.end() ? nullptr : it->second.view;
}

std::string ViewRegistry::componentForTag(int tag) const {
    auto it = views_.find(tag);
    return it == views_.end() ? std::string() : it->second.component;
}

}  // namespace runtime
