#pragma once
// Stands for the platform's property-list objects (NSDictionary, NSArray, NSString, NSNumber,
// NSNull) as the services receive them: launch options, URL-opening options and annotations, push
// payloads, and what a property-list file holds. A plain value type; no engine or JSON reader behind
// it, so a caller converts from whatever it parsed.

#include <concepts>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services {

class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(double number) : data_(number) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I number) : data_(static_cast<double>(number)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(Array array) : data_(std::move(array)) {}
    Value(Object object) : data_(std::move(object)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    const bool* asBool() const { return std::get_if<bool>(&data_); }
    const double* asNumber() const { return std::get_if<double>(&data_); }
    const std::string* asString() const { return std::get_if<std::string>(&data_); }
    const Array* asArray() const { return std::get_if<Array>(&data_); }
    const Object* asObject() const { return std::get_if<Object>(&data_); }

    // The member under `key` of an object; nothing for a missing key or a value that is no object.
    const Value* find(std::string_view key) const {
        const Object* object = asObject();
        if (object == nullptr) {
            return nullptr;
        }
        const auto it = object->find(key);
        return it == object->end() ? nullptr : &it->second;
    }

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> data_;
};

}  // namespace services
