/*
 * Bridge is a thin owner of a shared BridgeCore, and each method forwards to it. The core is
 * shared because queued tasks capture it, so it can outlive the Bridge until they finish.
 * Construction starts the load, and destruction ends the script.
 */
#include "platform/runtime/bridge.hpp"

#include "platform/runtime/detail/bridge_core.hpp"
#include "platform/runtime/log.hpp"

namespace runtime {

void BridgeDelegate::bridgeDidBecomeIdle(Bridge&) {}

// The default error report writes the error's description to the runtime log.
void BridgeDelegate::bridgeDidReportScriptError(Bridge&, const ScriptError& error) { logError(error.describe()); }

Bridge::Bridge(BridgeDelegate& delegate, uikit::LaunchOptions launchOptions, dispatch::ThreadHost& host)
    : core_(std::make_shared<detail::BridgeCore>(*this, delegate, std::move(launchOptions), host)) {
    // Start runs once the core exists, so the delegate is asked for the bundle exactly once, on
    // the creating thread.
    core_->start(delegate.sourceURLForBridge(*this));
}

// Invalidating an already ended core returns at once, so an earlier invalidate() is not repeated.
Bridge::~Bridge() { invalidate(); }

void Bridge::invalidate() { core_->invalidate(); }

bool Bridge::isValid() const { return core_->isValid(); }

const uikit::LaunchOptions& Bridge::launchOptions() const { return core_->launchOptions(); }

const std::filesystem::path& Bridge::bundleURL() const { return core_->bundleURL(); }

void Bridge::evaluateScript(std::string source, std::string sourceURL) {
    core_->evaluateScript(std::move(source), std::move(sourceURL));
}

int Bridge::allocateRootTag() { return core_->allocateTag(); }

void Bridge::runApplication(std::string component, ValueMap initialProperties, int rootTag) {
    core_->runApplication(std::move(component), std::move(initialProperties), rootTag);
}

ViewRegistry& Bridge::viewRegistry() { return core_->viewRegistry(); }

// An unknown name gives null; a known one is created now, once, if it was not already.
BridgeModule* Bridge::moduleForName(std::string_view name) {
    auto* holder = core_->holderForName(name);
    return holder ? &core_->instanceOf(*holder) : nullptr;
}

bool Bridge::isIdle() const { return core_->isIdle(); }

dispatch::ThreadHost& Bridge::threadHost() { return core_->host(); }

}  // namespace runtime
