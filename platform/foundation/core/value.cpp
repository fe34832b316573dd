/*
 * Gives Value its map lookups and a one-line describe text built by walking the value recursively.
 */
#include "platform/foundation/core/value.hpp"

#include <cmath>
#include <cstdio>

namespace foundation {
namespace {

void describeInto(const Value& value, std::string& out) {
    if (value.isNull()) {
        out += "null";
    } else if (value.isBool()) {
        out += value.asBool() ? "true" : "false";
    } else if (value.isNumber()) {
        double n = value.asNumber();
        char buffer[32];
        // Whole numbers under 1e15 in magnitude print without a fraction (3.0 gives "3"); the
        // rest, infinities and NaN included, use 17 significant digits, so 0.1 gives
        // "0.10000000000000001".
        if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) {
            std::snprintf(buffer, sizeof buffer, "%.0f", n);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.17g", n);
        }
        out += buffer;
    } else if (value.isString()) {
        // Texts and map keys go between quotes as they are, without escaping.
        out += '"';
        out += value.asString();
        out += '"';
    } else if (value.isList()) {
        out += '[';
        bool first = true;
        for (const auto& item : value.asList()) {
            if (!first) out += ',';
            first = false;
            describeInto(item, out);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        // Members come in the map's key order.
        for (const auto& [key, item] : value.asMap()) {
            if (!first) out += ',';
            first = false;
            out += '"' + key + "\":";
            describeInto(item, out);
        }
        out += '}';
    }
}

}  // namespace

const Value& Value::operator[](std::string_view key) const {
    // A function-local static, so the reference returned for a missing key stays valid after the
    // call.
    static const Value absent;
    const Value* member = find(key);
    return member != nullptr ? *member : absent;
}

const Value* Value::find(std::string_view key) const {
    if (!isMap()) {
        return nullptr;
    }
    // The map's std::less<> comparator lets the string_view key be looked up without building a
    // std::string.
    auto it = asMap().find(key);
    return it == asMap().end() ? nullptr : &it->second;
}

std::string Value::describe() const {
    std::string out;
    describeInto(*this, out);
    return out;
}

}  // namespace foundation
