/*
 * Keeps two indexes of the script's native views. views_ maps a tag to its component name and
 * view, and tags_ maps a view back to its tag so removeView can find registered views among the
 * subviews of a removed one. addView keeps the two maps in step, and addChild only links views
 * that are both registered. removeView drops a whole subtree from both maps before detaching it.
 */
#include "platform/runtime/view_registry.hpp"

#include <string>
#include <vector>

namespace runtime {

void ViewRegistry::addRootView(int tag, std::shared_ptr<uikit::UIView> view) {
    addView(tag, "RootView", std::move(view));
}

void ViewRegistry::addView(int tag, std::string component, std::shared_ptr<uikit::UIView> view) {
    // The script cannot name its views yet: "<component>#<tag>" tells them apart in the window
    // server's listings and in the log.
    if (view && view->accessibilityIdentifier().empty()) {
        view->setAccessibilityIdentifier(component + "#" + std::to_string(tag));
    }
    // Re-adding a tag drops the old view's reverse entry, but only if that entry still points at
    // this tag; a view since registered under another tag keeps its entry.
    if (auto old = views_.find(tag); old != views_.end()) {
        if (auto known = tags_.find(old->second.view.get()); known != tags_.end() && known->second == tag) {
            tags_.erase(known);
        }
    }
    if (view) {
        tags_[view.get()] = tag;
    }
    views_[tag] = Entry{std::move(component), std::move(view)};
}

bool ViewRegistry::addChild(int parentTag, int childTag) {
    auto parent = viewForTag(parentTag);
    auto child = viewForTag(childTag);
    return parent && child && parent->addSubview(std::move(child));
}

bool ViewRegistry::removeView(int tag) {
    auto view = viewForTag(tag);
    if (!view) {
        return false;
    }
    // The children go with their parent: forget every registered view inside it too.
    views_.erase(tag);
    // Depth-first walk with an explicit stack instead of recursion. Subviews that were never
    // registered are passed through only for their own children.
    std::vector<const uikit::UIView*> inside{view.get()};
    while (!inside.empty()) {
        const uikit::UIView* next = inside.back();
        inside.pop_back();
        if (auto found = tags_.find(next); found != tags_.end()) {
            views_.erase(found->second);
            tags_.erase(found);
        }
        for (const auto& child : next->subviews()) {
            inside.push_back(child.get());
        }
    }
    view->removeFromSuperview();
    return true;
}

void ViewRegistry::clear() {
    tags_.clear();
    views_.clear();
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
