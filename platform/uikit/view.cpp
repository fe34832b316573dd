#include "platform/uikit/view.hpp"

#include <algorithm>
#include <cassert>

namespace uikit {

void UIView::addSubview(std::shared_ptr<UIView> view) { addSubviewDirectly(std::move(view)); }

void UIView::addSubviewDirectly(std::shared_ptr<UIView> view) {
    insertSubviewAt(std::move(view), subviews_.size() + 1);
}

void UIView::insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index) {
    assert(view && view.get() != this && "a view cannot contain itself");
    if (!view || view.get() == this || isDescendantOf(*view)) {
        return;  // a cycle in the tree would never be freed
    }
    view->detachFromSuperview();
    view->superview_ = weak_from_this();
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
}

void UIView::removeFromSuperview() { detachFromSuperview(); }

void UIView::detachFromSuperview() {
    auto parent = superview_.lock();
    superview_.reset();
    if (!parent) {
        return;
    }
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}

bool UIView::isDescendantOf(const UIView& ancestor) const {
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent.get() == &ancestor) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<UIView> UIView::hitTest(Point point) {
    if (hidden_ || !pointInside(point)) {
        return nullptr;
    }
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& child = *it;
        Point local{point.x - child->frame_.origin.x, point.y - child->frame_.origin.y};
        if (auto hit = child->hitTest(local)) {
            return hit;
        }
    }
    return shared_from_this();
}

}  // namespace uikit
