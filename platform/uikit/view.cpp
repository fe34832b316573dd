#include "platform/uikit/view.hpp"

#include <algorithm>
#include <utility>

namespace uikit {

UIView::~UIView() {
    // Tears the tree below down without recursing: a subview that nothing else holds gives up its own
    // subviews to this list before it goes, so each destructor frees one view.
    std::vector<std::shared_ptr<UIView>> doomed;
    const auto orphan = [&doomed](std::vector<std::shared_ptr<UIView>>& children) {
        for (auto& child : children) {
            child->superview_ = nullptr;
            doomed.push_back(std::move(child));
        }
        children.clear();
    };
    orphan(subviews_);
    while (!doomed.empty()) {
        std::shared_ptr<UIView> view = std::move(doomed.back());
        doomed.pop_back();
        if (view.use_count() == 1) {
            orphan(view->subviews_);
        }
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

bool UIView::addSubview(std::shared_ptr<UIView> view) {
    return addSubviewDirectly(std::move(view));
}

bool UIView::addSubviewDirectly(std::shared_ptr<UIView> view) {
    return insertSubviewAt(std::move(view), subviews_.size() + 1);
}

bool UIView::insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index) {
    if (!view || isSelfOrAncestor(*view)) {
        return false;
    }
    view->detachFromSuperview();
    view->superview_ = this;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
    return true;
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

bool UIView::isSelfOrAncestor(const UIView& view) const {
    if (&view == this) {
        return true;
    }
    if (view.subviews_.empty()) {
        return false;  // a leaf is nobody's ancestor
    }
    // In turns, a step up from here and a view of `view`'s subtree: whichever ends first answers, so a
    // deep parent with a small new subtree (or the other way round) costs little.
    const UIView* up = superview_;
    std::vector<const UIView*> down{&view};
    while (up != nullptr && !down.empty()) {
        if (up == &view) {
            return true;
        }
        up = up->superview_;
        const UIView* next = down.back();
        down.pop_back();
        for (const auto& child : next->subviews_) {
            if (child.get() == this) {
                return true;
            }
            down.push_back(child.get());
        }
    }
    return false;
}

std::shared_ptr<UIView> UIView::hitTest(Point point) {
    if (hidden_ || !pointInside(point)) {
        return nullptr;
    }
    // A visible subview that holds the point always answers (itself at least), so the walk only goes
    // down; then each view on the way, deepest first, may answer for what was hit inside it.
    struct Step {
        UIView* view;
        Point point;
    };
    std::vector<Step> path{{this, point}};
    for (bool deeper = true; deeper;) {
        deeper = false;
        const Step step = path.back();
        for (auto it = step.view->subviews_.rbegin(); it != step.view->subviews_.rend(); ++it) {
            UIView& child = **it;
            const Point local{step.point.x - child.frame_.origin.x, step.point.y - child.frame_.origin.y};
            if (!child.hidden_ && child.pointInside(local)) {
                path.push_back({&child, local});
                deeper = true;
                break;
            }
        }
    }
    std::shared_ptr<UIView> hit = path.back().view->shared_from_this();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        hit = it->view->touchTarget(std::move(hit));
    }
    return hit;
}

}  // namespace uikit
