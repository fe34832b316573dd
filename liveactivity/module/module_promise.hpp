#pragma once
// The module's resolve and reject functions: thin wrappers of the runtime's promise blocks that take
// the module's own values. Move-only, like the blocks; each answers at most once.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/runtime/promise.hpp"

namespace tarn {

using ActivityListItem = std::map<std::string, std::string>;

// What an operation resolves: a text (a result document), a number (the brightness) or a list of maps
// (the activities). Absent reaches the script as null.
using ResolvedValue = std::variant<std::string, double, std::vector<ActivityListItem>>;

class ResolveFunction {
public:
    explicit ResolveFunction(runtime::PromiseResolveBlock block) : block_(std::move(block)) {}
    void operator()(std::optional<ResolvedValue> value) const;

private:
    runtime::PromiseResolveBlock block_;
};

class RejectFunction {
public:
    explicit RejectFunction(runtime::PromiseRejectBlock block) : block_(std::move(block)) {}
    // Hands code, message and error to the reject block in that order; absent ones arrive as null.
    void operator()(std::optional<std::string> code, std::optional<std::string> message,
                    std::optional<foundation::Error> error) const;

private:
    runtime::PromiseRejectBlock block_;
};

}  // namespace tarn
