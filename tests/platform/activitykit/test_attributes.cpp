/*
 * Gives the test attribute types their JSON form and sets up each test's device home. Encoding
 * builds a one-member object by hand through jsonQuoted. Decoding parses with simdjson and reads
 * that one text member back, giving nullopt when parsing fails or the member is missing or not a
 * string. SetUp points the device home at the fixture's temporary directory.
 */
#include "tests/platform/activitykit/test_attributes.hpp"

#include <unistd.h>

#include <cstdio>

#include <simdjson.h>

#include "platform/activitykit/activity_store.hpp"
#include "platform/foundation/files/device_home.hpp"

namespace tarn::testing {
namespace {

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::optional<std::string> textMember(std::string_view json, const char* key) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    // padded_string copies json into the padded buffer that simdjson's parser needs.
    if (parser.parse(simdjson::padded_string(json)).get(document) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::string_view text;
    // Fails for a missing key or for a value that is not a string, such as a number.
    if (document[key].get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace

std::string TimerAttributes::ContentState::encodeJSON() const {
    return "{\"data\":" + jsonQuoted(data) + "}";
}

std::optional<TimerAttributes::ContentState> TimerAttributes::ContentState::decodeJSON(std::string_view json) {
    auto data = textMember(json, "data");
    return data ? std::optional(ContentState{std::move(*data)}) : std::nullopt;
}

std::string TimerAttributes::encodeJSON() const {
    return "{\"name\":" + jsonQuoted(name) + "}";
}

std::optional<TimerAttributes> TimerAttributes::decodeJSON(std::string_view json) {
    auto name = textMember(json, "name");
    return name ? std::optional(TimerAttributes{std::move(*name)}) : std::nullopt;
}

void ActivityHomeTest::SetUp() {
    // Runs before each test, so service calls resolve the store under this test's home.
    foundation::setDeviceHome(home_);
}

}  // namespace tarn::testing
