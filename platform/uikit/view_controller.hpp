#pragma once
// Stands for UIViewController: owns one root view, made on first use when none was set. No
// presentation, containment or appearance callbacks here.

#include <memory>

#include "platform/uikit/view.hpp"

namespace uikit {

class UIViewController {
public:
    virtual ~UIViewController() = default;

    // The controller's view; a plain UIView is made the first time when none was set (loadView).
    const std::shared_ptr<UIView>& view();
    void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }
    bool isViewLoaded() const { return view_ != nullptr; }

private:
    std::shared_ptr<UIView> view_;
};

}  // namespace uikit
