#include "platform/uikit/application.hpp"

namespace uikit {

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

foundation::Value LaunchOptions::dictionary() const {
    foundation::ValueMap map;
    if (url) map.emplace("UIApplicationLaunchOptionsURLKey", *url);
    if (sourceApplication) map.emplace("UIApplicationLaunchOptionsSourceApplicationKey", *sourceApplication);
    return map;
}

foundation::Value OpenURLOptions::dictionary() const {
    foundation::ValueMap map;
    if (sourceApplication) map.emplace("UIApplicationOpenURLOptionsSourceApplicationKey", *sourceApplication);
    return map;
}

}  // namespace uikit
