#include "platform/uikit/view.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace uikit {

UIView::~UIView() {
    for (const auto& child : subviews_) {
        child->superview_ = nullptr;
    }
}

void UIView::setFrame(Rect frame) {
    const bool resized = frame.size != frame_.size;
    frame_ = frame;
    if (resized) {
        layoutSubviews();
    }
}

std::shared_ptr<UIView> UIView::superview() const {
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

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
    view->superview_ = this;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
}

void UIView::removeFromSuperview() { detachFromSuperview(); }

void UIView::detachFromSuperview() {
    UIView* parent = std::exchange(superview_, nullptr);
    if (!parent) {
        return;
    }
    // The parent's list may hold the last reference to this view: keep it alive until the erase is done.
    auto& siblings = parent->subviews_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    if (it != siblings.end()) {
        auto keep = std::move(*it);
        siblings.erase(it);
    }
}

bool UIView::isDescendantOf(const UIView& ancestor) const {
    for (const UIView* parent = superview_; parent; parent = parent->superview_) {
        if (parent == &ancestor) {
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
