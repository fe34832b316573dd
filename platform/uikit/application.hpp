#pragma once
// Stands for UIApplication and the values the operating system hands the application delegate:
// launch options, the options of an opened URL and a continued user activity. Only what the runtime
// and the delegate read is here; the delegate protocol is in application_delegate.hpp and the main
// loop that drives it in application_main.hpp.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/core/user_activity.hpp"
#include "platform/foundation/core/value.hpp"

namespace uikit {

class UIApplication {
public:
    static UIApplication& sharedApplication();

private:
    UIApplication() = default;
};

// The launch options: UIApplicationLaunchOptionsURLKey (the URL the program was opened with) and the
// source application's bundle identifier.
struct LaunchOptions {
    std::optional<std::string> url = std::nullopt;
    std::optional<std::string> sourceApplication = std::nullopt;

    // The options as the platform's dictionary, under its key names
    // (UIApplicationLaunchOptionsURLKey, UIApplicationLaunchOptionsSourceApplicationKey): what a
    // service client that takes the launch options as a dictionary receives.
    foundation::Value dictionary() const;
};

// The options of application:openURL:options: (UIApplicationOpenURLOptionsSourceApplicationKey).
struct OpenURLOptions {
    std::optional<std::string> sourceApplication = std::nullopt;

    // The options as the platform's dictionary (UIApplicationOpenURLOptionsSourceApplicationKey).
    foundation::Value dictionary() const;
};

// NSUserActivity is Foundation's.
using foundation::UserActivity;

// The restoration handler of application:continueUserActivity:restorationHandler:. Nothing here
// restores; the handler is handed on unchanged.
using RestorationHandler = std::function<void()>;

}  // namespace uikit
