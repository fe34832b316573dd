/*
 * Converts the module's resolved values into runtime values and hands them, or the three parts of
 * a rejection, to the wrapped runtime blocks.
 */
#include "liveactivity/module/module_promise.hpp"

namespace tarn {
namespace {

runtime::Value toPlatformObject(const ResolvedValue& value) {
    struct Convert {
        runtime::Value operator()(const std::string& text) const { return runtime::Value(text); }
        runtime::Value operator()(double number) const { return runtime::Value(number); }
        // Each list item becomes a map from key to a text value, and std::map iteration gives the
        // keys in sorted order, so "data" comes before "id".
        runtime::Value operator()(const std::vector<ActivityListItem>& items) const {
            runtime::ValueList list;
            list.reserve(items.size());
            for (const auto& item : items) {
                runtime::ValueMap map;
                for (const auto& [key, text] : item) {
                    map.emplace(key, runtime::Value(text));
                }
                list.emplace_back(std::move(map));
            }
            return runtime::Value(std::move(list));
        }
    };
    return std::visit(Convert{}, value);
}

}  // namespace

void ResolveFunction::operator()(std::optional<ResolvedValue> value) const {
    // An absent value skips conversion and resolves with a default-constructed runtime Value.
    block_(value ? toPlatformObject(*value) : runtime::Value());
}

void RejectFunction::operator()(std::optional<std::string> code, std::optional<std::string> message,
                                std::optional<foundation::Error> error) const {
    block_(std::move(code), std::move(message), std::move(error));
}

}  // namespace tarn
