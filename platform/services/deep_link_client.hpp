#pragma once
// Stands for the deep-link attribution client and the UI runtime's wrapper of it:
// a session started at launch, then every opened URL and continued user activity handed to it.
// Here nothing is attributed and no server is asked; each call is one line of the service log:
//   service=deeplink op=initSession referrable=yes|no launchOptions=<sorted keys, comma-separated>
//   service=deeplink op=openURL form=legacy url=<url> [sourceApplication=<id>]
//   service=deeplink op=openURL form=options url=<url> options=<sorted keys>
//   service=deeplink op=continueUserActivity type=<activity type> [url=<url>]
// URLs are logged without user info, query and fragment (they may carry tokens); `query=redacted`
// marks a cut. A call before the session started gets `error=no session` and answers false.
// The application argument is taken to keep the platform's shape; the stand-in does not use it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/core/user_activity.hpp"
#include "platform/services/value.hpp"

namespace uikit {
class UIApplication;
}

namespace services {

enum class Referrable { No, Yes };

class DeepLinkClient {
public:
    // The shared instance.
    static DeepLinkClient& getInstance();

    // Starts the session with the launch options (a map of the launch-option keys).
    static void initSession(const Value& launchOptions, Referrable referrable);

    // Older URL opening, through the shared instance (four-argument form); the source application
    // may be absent, which is not the same as an empty one. True when handled.
    bool openURL(uikit::UIApplication* application, std::string_view url,
                 const std::optional<std::string>& sourceApplication, const Value& annotation);

    // URL opening through the class-level handler (three-argument form). True when handled.
    static bool openURL(uikit::UIApplication* application, std::string_view url, const Value& options);

    // A continued user activity (a universal link). True when handled.
    static bool continueUserActivity(const foundation::UserActivity& activity);

    static bool isSessionStarted();
    static void resetForTesting();

private:
    DeepLinkClient() = default;
};

}  // namespace services
