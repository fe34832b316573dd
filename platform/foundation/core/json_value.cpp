#include "platform/foundation/core/json_value.hpp"

#include <string>

#include "platform/foundation/core/json_reader.hpp"

namespace foundation {
namespace {

// The reader caps nesting at 1024 levels, so this recursion stays shallow enough for any stack.
Value toValue(const JsonValue& json) {
    switch (json.kind()) {
        case JsonKind::null:
            return Value();
        case JsonKind::boolean:
            return Value(*json.boolean());
        case JsonKind::number:
            return Value(*json.number());
        case JsonKind::string:
            return Value(std::string(*json.string()));
        case JsonKind::array: {
            ValueList list;
            const JsonArray array = *json.array();  // kept: a range-for over *temporary would dangle
            for (JsonValue item : array) list.push_back(toValue(item));
            return Value(std::move(list));
        }
        case JsonKind::object: {
            ValueMap map;
            const JsonObject object = *json.object();
            for (JsonField field : object) map.insert_or_assign(std::string(field.key), toValue(field.value));
            return Value(std::move(map));
        }
    }
    return Value();
}

}  // namespace

Result<Value> parseJsonValue(std::string_view text) {
    const JsonDocument document = TRY(JsonDocument::parse(text));
    return toValue(document.root());
}

}  // namespace foundation
