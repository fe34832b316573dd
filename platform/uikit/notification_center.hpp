#pragma once
// Stands for Foundation's NSNotificationCenter.defaultCenter as the screen-capture module uses it:
// observers registered for a notification name from any sender, removed from all their registrations
// at once, and notifications delivered synchronously on the posting thread. Registering one observer
// twice makes two registrations, each called once per notification. No notification objects, user
// info or queues of delivery.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace uikit {

struct NSNotification {
    std::string name;
};

// Posted on the main queue whenever the main screen's captured flag changes.
inline constexpr std::string_view UIScreenCapturedDidChangeNotification = "UIScreenCapturedDidChangeNotification";

class NSNotificationCenter {
public:
    using Action = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // addObserver:selector:name:object: with no object: `observer` identifies the registration.
    void addObserver(const void* observer, Action action, std::string name);

    // removeObserver: every registration of the observer. When it returns, none of its actions runs
    // any more, also not on another thread that is posting at the moment.
    void removeObserver(const void* observer);

    void postNotificationName(std::string_view name);

private:
    struct Registration {
        const void* observer;
        std::string name;
        Action action;
        std::recursive_mutex callMutex;  // held while the action runs; recursive for posts from it
        bool removed = false;
    };

    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace uikit
