#pragma once
// The runtime's linking module, TRNLinkingManager (the script's NativeModules.LinkingManager, behind
// `Linking`). Its class-level handlers take what the operating system hands the application delegate
// (an opened URL, in the older four-argument form and the three-argument form, and a continued user
// activity) and deliver an event "url" whose body holds `url` and the other arguments given
// (`sourceApplication`, `annotation`) to the script's `Linking.addEventListener('url', ...)`
// listeners. A user activity is acted on only when it is a browsing-web activity with a URL. A URL
// that arrives while the script has no listener is not queued. getInitialURL() answers the URL of the
// launch options, or null.
//
// The handlers may be called from any thread (the delegate calls them on the main thread).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/event_emitter.hpp"
#include "platform/uikit/application.hpp"

namespace runtime {

class LinkingManager : public EventEmitter {
public:
    static constexpr std::string_view runtimeClassName = "TRNLinkingManager";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return false; }
    static std::vector<ExportedMethod> exportedMethods();

    ~LinkingManager() override;

    std::vector<std::string> supportedEvents() const override { return {"url"}; }
    void startObserving() override;
    void stopObserving() override;

    void getInitialURL(PromiseResolveBlock resolve, PromiseRejectBlock reject);

    // application:openURL:options:
    static bool openURL(uikit::UIApplication& application, const std::string& url,
                        const uikit::OpenURLOptions& options);
    // application:openURL:sourceApplication:annotation:
    static bool openURL(uikit::UIApplication& application, const std::string& url,
                        const std::optional<std::string>& sourceApplication, const Value& annotation);
    // application:continueUserActivity:restorationHandler:
    static bool continueUserActivity(uikit::UIApplication& application, const uikit::UserActivity& userActivity,
                                     const uikit::RestorationHandler& restorationHandler);

private:
    static void postURL(ValueMap body);
    static std::mutex observersMutex_;
    static std::vector<LinkingManager*> observers_;
};

}  // namespace runtime
