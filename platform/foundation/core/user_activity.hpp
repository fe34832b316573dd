#pragma once
// Stands for NSUserActivity as the application receives it when the system continues an activity:
// a universal link arrives as a browsing-web activity with its page URL. The runtime's linking
// module and the deep-link client both take this one type. Only the parts the host
// routes are kept; no hand-off, no restoration.

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

inline constexpr std::string_view NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

struct UserActivity {
    static constexpr const char* kBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
    std::string activityType;
    std::optional<std::string> webpageURL;  // the universal link of a browsing-web activity
};

}  // namespace foundation
