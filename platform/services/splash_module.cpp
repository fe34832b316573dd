/*
 * Exposes hide and isVisible to the script as promise methods; each posts its work to the main
 * queue of the current thread host and resolves from there, never calling reject.
 */
#include "platform/services/splash_module.hpp"

#include "platform/dispatch/thread_host.hpp"
#include "platform/services/splash_screen.hpp"

namespace services {

// The list pairs each static record's selector text with the member it calls, hide first.
std::vector<runtime::ExportedMethod> SplashModule::exportedMethods() {
    static constexpr runtime::MethodRecord hideRecord{
        "", "hide:(TRNPromiseResolveBlock)resolve reject:(TRNPromiseRejectBlock)reject", false};
    static constexpr runtime::MethodRecord isVisibleRecord{
        "", "isVisible:(TRNPromiseResolveBlock)resolve reject:(TRNPromiseRejectBlock)reject", false};
    return {runtime::exportMethod(hideRecord, &SplashModule::hide),
            runtime::exportMethod(isVisibleRecord, &SplashModule::isVisible)};
}

// Views belong to the main thread; the method queue only hands the work over.
void SplashModule::hide(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
    dispatch::ThreadHost::current().mainQueue().post([resolve = std::move(resolve)]() mutable {
        SplashScreen::hide(SplashHiddenBy::Script);
        resolve(runtime::Value(true));
    });
}

// The check runs on the main queue, resolving true while SplashScreen holds a view and false
// before initWithStoryboard or after hide.
void SplashModule::isVisible(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
    dispatch::ThreadHost::current().mainQueue().post([resolve = std::move(resolve)]() mutable {
        resolve(runtime::Value(SplashScreen::visibleView() != nullptr));
    });
}

}  // namespace services
