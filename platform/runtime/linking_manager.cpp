/*
 * Forwards incoming URLs to the script as "url" events. A process-wide, mutex-guarded list holds
 * the instances that currently observe. startObserving adds an instance once, and stopObserving or
 * the destructor removes it. Both openURL overloads and continueUserActivity build an event body
 * and pass it to postURL, which sends it to every observer. getInitialURL resolves with the launch
 * URL.
 */
#include "platform/runtime/linking_manager.hpp"

#include <algorithm>

#include "platform/runtime/detail/bridge_core.hpp"

namespace runtime {

std::mutex LinkingManager::observersMutex_;
std::vector<LinkingManager*> LinkingManager::observers_;

std::vector<ExportedMethod> LinkingManager::exportedMethods() {
    static constexpr MethodRecord getInitialURLRecord{
        "", "getInitialURL:(TRNPromiseResolveBlock)resolve reject:(TRNPromiseRejectBlock)reject", false};
    return {exportMethod(getInitialURLRecord, &LinkingManager::getInitialURL)};
}

// Removing the instance here keeps postURL from reaching an instance that has been destroyed.
LinkingManager::~LinkingManager() { stopObserving(); }

void LinkingManager::startObserving() {
    std::lock_guard lock(observersMutex_);
    // The duplicate check means one URL yields at most one event per instance.
    if (std::find(observers_.begin(), observers_.end(), this) == observers_.end()) observers_.push_back(this);
}

void LinkingManager::stopObserving() {
    std::lock_guard lock(observersMutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), this), observers_.end());
}

void LinkingManager::getInitialURL(PromiseResolveBlock resolve, PromiseRejectBlock) {
    auto core = bridge();
    // With no bridge, the promise resolves with an empty Value.
    resolve(core ? Value(core->launchOptions().url) : Value());
}

void LinkingManager::postURL(ValueMap body) {
    // The lock is held throughout sending, so observer changes on other threads wait until every
    // send returns.
    std::lock_guard lock(observersMutex_);
    for (LinkingManager* observer : observers_) {
        // Each observer receives its own copy of the body.
        observer->sendEventWithName("url", body);
    }
}

bool LinkingManager::openURL(uikit::UIApplication&, const std::string& url, const uikit::OpenURLOptions& options) {
    ValueMap body{{"url", url}};
    if (options.sourceApplication) body.emplace("sourceApplication", *options.sourceApplication);
    postURL(std::move(body));
    // Answers true even when no instance observes; in that case, sendEventWithName never runs.
    return true;
}

bool LinkingManager::openURL(uikit::UIApplication&, const std::string& url,
                                 const std::optional<std::string>& sourceApplication, const Value& annotation) {
    ValueMap body{{"url", url}};
    if (sourceApplication) body.emplace("sourceApplication", *sourceApplication);
    // A null annotation is left out of the body rather than sent as null.
    if (!annotation.isNull()) body.emplace("annotation", annotation);
    postURL(std::move(body));
    return true;
}

bool LinkingManager::continueUserActivity(uikit::UIApplication&, const uikit::UserActivity& userActivity,
                                 const uikit::RestorationHandler&) {
    // Only web-browsing activities that carry a URL are handled; anything else answers false and
    // posts nothing.
    if (userActivity.activityType != uikit::UserActivity::kBrowsingWeb || !userActivity.webpageURL) {
        return false;
    }
    postURL(ValueMap{{"url", *userActivity.webpageURL}});
    return true;
}

}  // namespace runtime
