#pragma once
// Stands for the platform's property-list objects (NSNull, NSNumber, NSString, NSArray,
// NSDictionary) as one plain value type: absent, truth value, number, text, list and map. It is the
// one shape in which values cross the script bridge, in which the operating system's launch options,
// URL-opening annotations and push payloads reach the application delegate, and in which a
// property-list file is read. No engine or parser behind it: each caller converts from what it read.

#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool boolean) : data_(boolean) {}
    Value(double number) : data_(number) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I number) : data_(static_cast<double>(number)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(std::optional<std::string> text) {
        if (text) data_ = std::move(*text);
    }
    Value(ValueList list) : data_(std::move(list)) {}
    Value(ValueMap map) : data_(std::move(map)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    bool isBool() const { return std::holds_alternative<bool>(data_); }
    bool isNumber() const { return std::holds_alternative<double>(data_); }
    bool isString() const { return std::holds_alternative<std::string>(data_); }
    bool isList() const { return std::holds_alternative<ValueList>(data_); }
    bool isMap() const { return std::holds_alternative<ValueMap>(data_); }

    // Each accessor asserts the kind; ask with is...() first.
    bool asBool() const { return std::get<bool>(data_); }
    double asNumber() const { return std::get<double>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const ValueList& asList() const { return std::get<ValueList>(data_); }
    const ValueMap& asMap() const { return std::get<ValueMap>(data_); }
    std::string& asString() { return std::get<std::string>(data_); }
    ValueList& asList() { return std::get<ValueList>(data_); }
    ValueMap& asMap() { return std::get<ValueMap>(data_); }

    // The member `key` of a map, or an absent value (also when this is no map).
    const Value& operator[](std::string_view key) const;
    // The member `key` of a map; nothing for a missing key or a value that is no map.
    const Value* find(std::string_view key) const;

    // A short JSON-like text for logs and test messages.
    std::string describe() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, double, std::string, ValueList, ValueMap> data_;
};

}  // namespace foundation
