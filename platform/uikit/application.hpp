#pragma once
// Stands for UIApplication and the values the operating system hands the application delegate:
// launch options, the options of an opened URL and a continued user activity. Only what the runtime
// and the delegate read is here; the application main loop that drives the delegate is not.

#include <functional>
#include <optional>
#include <string>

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
};

// The options of application:openURL:options: (UIApplicationOpenURLOptionsSourceApplicationKey).
struct OpenURLOptions {
    std::optional<std::string> sourceApplication = std::nullopt;
};

// Stands for NSUserActivity: its type and the web page URL of a browsing-web activity.
struct UserActivity {
    static constexpr const char* kBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
    std::string activityType;
    std::optional<std::string> webpageURL = std::nullopt;
};

// The restoration handler of application:continueUserActivity:restorationHandler:. Nothing here
// restores; the handler is handed on unchanged.
using RestorationHandler = std::function<void()>;

}  // namespace uikit
