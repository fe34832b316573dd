#pragma once
// The plain C++ form of a script value, the one shape in which values cross the bridge: absent (the
// script's null and undefined), truth value, number, text, list and map. Engine values never leave the
// JavaScript thread; the bridge converts to and from this form there.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace runtime {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool boolean) : data_(boolean) {}
    Value(double number) : data_(number) {}
    Value(int number) : data_(static_cast<double>(number)) {}
    Value(std::int64_t number) : data_(static_cast<double>(number)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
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

    // The member `key` of a map, or an absent value.
    const Value& operator[](const std::string& key) const;

    // A short JSON-like text for logs and test messages.
    std::string describe() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, double, std::string, ValueList, ValueMap> data_;
};

}  // namespace runtime
