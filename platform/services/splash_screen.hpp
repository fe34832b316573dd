#pragma once
// Stands for the splash-screen module: at launch it lays the initial view
// of a named launch storyboard of the main bundle over the root view, so that nothing of the script's
// first frames shows until the script says it is ready. The script takes it away with the splash
// module's hide() (splash_module.hpp); it is also taken away when the script bundle cannot be read
// (the runtime's TRNJavaScriptDidFailToLoadNotification), so a broken bundle does not leave the
// program behind a splash for ever.
//
// The storyboard is `<name>.storyboard` in the main bundle, an Interface Builder-like XML document of
// which only this is read: the document's `initialViewController` attribute, the `viewController`
// element with that id, and in it the `view` element (its id names the splash view) with the
// `imageView` elements inside it (each an image subview, named by its `image` attribute). Nothing is
// drawn here; the splash is a view of the tree, as big as the root view (the main screen while
// the root view has no size yet), in front of its subviews.
//
// One line of the service log per call:
//   service=splash op=initWithStoryboard name=<name> view=<view id> images=<count>   (or error=...)
//   service=splash op=hide by=script|load-failure visible=yes|no
// Main thread.

#include <memory>
#include <string_view>

#include "platform/uikit/view.hpp"

namespace services {

enum class SplashHiddenBy { Script, LoadFailure };

class SplashScreen {
public:
    // Lays the storyboard's initial view over `rootView`. A missing or unreadable storyboard is an
    // error line and no splash; a second call replaces the splash shown.
    static void initWithStoryboard(std::string_view storyboardName, const std::shared_ptr<uikit::UIView>& rootView);

    // Takes the splash away, when one is shown.
    static void hide(SplashHiddenBy by);

    // The splash view while it is shown; null otherwise.
    static std::shared_ptr<uikit::UIView> visibleView();

    static void resetForTesting();
};

}  // namespace services
