/*
 * Makes the controller's root view lazily, on the first call of view().
 */
#include "platform/uikit/view_controller.hpp"

namespace uikit {

const std::shared_ptr<UIView>& UIViewController::view() {
    if (!view_) {
        view_ = std::make_shared<UIView>();
    }
    return view_;
}

}  // namespace uikit
