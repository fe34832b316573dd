/*
 * Renders a Value as compact JSON-like text for describe(), and gives map lookups by key that
 * never fail. describeInto walks lists and maps recursively, appending to one shared output
 * string. operator[] hands back a single shared absent value for a missing key or a non-map.
 */
#include "platform/runtime/value.hpp"

#include <cmath>
#include <cstdio>

namespace runtime {
namespace {

void describeInto(const Value& value, std::string& out) {
    if (value.isNull()) {
        out += "null";
    } else if (value.isBool()) {
        out += value.asBool() ? "true" : "false";
    } else if (value.isNumber()) {
        double n = value.asNumber();
        char buffer[32];
        // Whole numbers below 1e15 in size print without a fraction (3.0 gives "3"). Anything else
        // uses 17 significant digits so the text reads back as the same double (0.1 gives
        // "0.10000000000000001").
        if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) {
            std::snprintf(buffer, sizeof buffer, "%.0f", n);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.17g", n);
        }
        out += buffer;
    } else if (value.isString()) {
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

const Value& Value::operator[](const std::string& key) const {
    // One function-local static, so the returned reference stays valid after the call.
    static const Value absent;
    if (!isMap()) {
        return absent;
    }
    auto it = asMap().find(key);
    return it == asMap().end() ? absent : it->second;
}

std::string Value::describe() const {
    std::string out;
    describeInto(*this, out);
    return out;
}

}  // namespace runtime
