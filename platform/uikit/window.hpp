#pragma once
// Stands for UIWindow: the top of a view tree, holding the root view controller whose view fills the
// window. makeKeyAndVisible shows the window and makes it the key window of the process. No window
// scenes, levels or event routing beyond hit-testing.

#include <memory>

#include "platform/uikit/view.hpp"
#include "platform/uikit/view_controller.hpp"

namespace uikit {

class UIWindow : public UIView {
public:
    explicit UIWindow(Rect frame);
    ~UIWindow() override;

    const std::shared_ptr<UIViewController>& rootViewController() const { return rootViewController_; }
    // Installs the controller's view as the window's content, sized to the window.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The key window of the process, if one is shown (main thread).
    static std::shared_ptr<UIWindow> keyWindow();

private:
    std::shared_ptr<UIViewController> rootViewController_;
};

}  // namespace uikit
