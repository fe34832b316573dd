/*
 * Bridges the script's six promise methods to the module's operations. Each trn_export_ function
 * holds one method record whose signature text gives the runtime the argument order, and
 * exportedMethods pairs each record with its member entry. Each entry turns a null text into the
 * empty text through textOf, wraps the runtime's promise blocks in ResolveFunction and
 * RejectFunction, and calls the tarn function of the same name. listAllActivities, stopActivity
 * and updateActivity drop their reject block, so those operations can answer only through resolve.
 */
#include "liveactivity/module/countdown_timer_widget_module.hpp"

#include <utility>

#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/cover_image_cache.hpp"

namespace tarn {
namespace {

// A null text from the script is the empty text for the operations.
std::string textOf(std::optional<std::string> value) { return value ? std::move(*value) : std::string(); }

}  // namespace

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_startActivity() {
    // The record is a function-local static constant, so the pointer returned below stays valid
    // after the call; the signature text puts the data argument first, then the resolve and reject
    // blocks.
    static constexpr runtime::MethodRecord record{
        "", "startActivity:(NSString *)data withResolver:(TRNPromiseResolveBlock)resolve "
            "withRejecter:(TRNPromiseRejectBlock)reject",
        false};
    return &record;
}

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_listAllActivities() {
    static constexpr runtime::MethodRecord record{
        "", "listAllActivities:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false};
    return &record;
}

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_stopActivity() {
    static constexpr runtime::MethodRecord record{
        "", "stopActivity:(NSString *)id withResolver:(TRNPromiseResolveBlock)resolve "
            "withRejecter:(TRNPromiseRejectBlock)reject",
        false};
    return &record;
}

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_updateActivity() {
    // Three texts come before the blocks, id, data and useAlert, in the same order as the
    // parameters of the updateActivity entry.
    static constexpr runtime::MethodRecord record{
        "", "updateActivity:(NSString *)id withData:(NSString *)data useAlert:(NSString *)useAlert "
            "withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject",
        false};
    return &record;
}

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_downloadImage() {
    static constexpr runtime::MethodRecord record{
        "", "downloadImage:(NSString *)urlString withResolver:(TRNPromiseResolveBlock)resolve "
            "withRejecter:(TRNPromiseRejectBlock)reject",
        false};
    return &record;
}

const runtime::MethodRecord* CountdownTimerWidgetModule::trn_export_getScreenBrightness() {
    static constexpr runtime::MethodRecord record{
        "", "getScreenBrightness:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false};
    return &record;
}

// The order of this list differs from the order of the entries; each record is tied to its entry
// by the member pointer passed with it, not by its position.
std::vector<runtime::ExportedMethod> CountdownTimerWidgetModule::exportedMethods() {
    using M = CountdownTimerWidgetModule;
    return {runtime::exportMethod(*trn_export_startActivity(), &M::startActivity),
            runtime::exportMethod(*trn_export_listAllActivities(), &M::listAllActivities),
            runtime::exportMethod(*trn_export_stopActivity(), &M::stopActivity),
            runtime::exportMethod(*trn_export_updateActivity(), &M::updateActivity),
            runtime::exportMethod(*trn_export_downloadImage(), &M::downloadImage),
            runtime::exportMethod(*trn_export_getScreenBrightness(), &M::getScreenBrightness)};
}

// The blocks arrive by value (the runtime's copy for this call); each entry moves them into the
// module's functions, which the operation keeps as long as it needs them.

void CountdownTimerWidgetModule::getScreenBrightness(runtime::PromiseResolveBlock resolve,
                                                     runtime::PromiseRejectBlock reject) {
    // Brightness can reject when the screen reports a value outside 0 to 1, so both blocks are
    // passed on.
    tarn::getScreenBrightness(ResolveFunction(std::move(resolve)), RejectFunction(std::move(reject)));
}

void CountdownTimerWidgetModule::downloadImage(std::optional<std::string> urlString,
                                               runtime::PromiseResolveBlock resolve,
                                               runtime::PromiseRejectBlock reject) {
    tarn::downloadImage(textOf(std::move(urlString)), ResolveFunction(std::move(resolve)),
                        RejectFunction(std::move(reject)));
}

void CountdownTimerWidgetModule::startActivity(std::optional<std::string> data, runtime::PromiseResolveBlock resolve,
                                               runtime::PromiseRejectBlock reject) {
    // Both blocks are passed on because a request that throws is answered through reject.
    tarn::startActivity(textOf(std::move(data)), ResolveFunction(std::move(resolve)),
                        RejectFunction(std::move(reject)));
}

void CountdownTimerWidgetModule::listAllActivities(runtime::PromiseResolveBlock resolve,
                                                   runtime::PromiseRejectBlock) {
    // The reject block is dropped here: listing settles only through resolve, with an empty list
    // where activities are not supported.
    tarn::listAllActivities(ResolveFunction(std::move(resolve)));
}

void CountdownTimerWidgetModule::stopActivity(std::optional<std::string> id, runtime::PromiseResolveBlock resolve,
                                              runtime::PromiseRejectBlock) {
    // Stopping, too, answers only through resolve; an absent id arrives as the empty id.
    tarn::stopActivity(textOf(std::move(id)), ResolveFunction(std::move(resolve)));
}

void CountdownTimerWidgetModule::updateActivity(std::optional<std::string> id, std::optional<std::string> data,
                                                std::optional<std::string> useAlert,
                                                runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
    // useAlert stays a text; a null among any of the three arguments becomes the empty text before
    // the operation sees it.
    tarn::updateActivity(textOf(std::move(id)), textOf(std::move(data)), textOf(std::move(useAlert)),
                         ResolveFunction(std::move(resolve)));
}

}  // namespace tarn
