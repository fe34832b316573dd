#pragma once
// Stands for the reading half of the platform's JSONDecoder: a strict RFC 8259 reader on which the
// typed decoders of the system are written. The whole text is checked before any value is read:
// values under keys that no decoder asks for must be valid too, nothing but white space may follow
// the top-level value, and invalid UTF-8 anywhere (or an escape naming an unpaired surrogate) fails.
// Nesting deeper than 1024 arrays and objects fails cleanly; the reader never recurses. Numbers
// that no 64-bit type holds fail the text: integer syntax below -2^63 or above 2^64-1 (unless the
// reader is asked to read those as the nearest double), and values beyond the double range (1e400);
// values too small for a double (1e-400) read as zero.
// A key that appears twice in one object: the last occurrence wins, the earlier value is validated
// as JSON but never read. It does not map values onto types by itself (no reflection, no key
// strategies); decoders ask for keys and kinds through JsonValue and JsonObject.
//
// A JsonDocument owns a parser and a copy of the text, taken from a small per-thread pool, so
// reading a document allocates nothing once the thread has read one of that size. Values are views
// into their document and must not outlive it. simdjson stays out of this header: its handles are
// kept as bytes and every accessor is a call into json_reader.cpp. Measured on the activity
// document, those calls are a small part of a decode next to parsing and copying the texts, so an
// inline wrapper would not pay for spreading simdjson's header through the code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace foundation {

enum class JsonKind { null, boolean, number, string, array, object };

struct JsonDocumentState;
struct JsonAccess;
class JsonObject;
class JsonArray;

class JsonValue {
public:
    JsonKind kind() const;
    bool isNull() const;

    // The unescaped text of a JSON string; nothing for any other kind (a string of digits is a text,
    // never a number).
    std::optional<std::string_view> string() const;

    // The platform's exact integer rule: a number in integer syntax is read exactly as a signed
    // 64-bit value; a number with a fraction or an exponent only when its exact decimal value is a
    // whole number in that range (1.0 and 1e3 read as 1 and 1000; 1.5, 1e19 and
    // 9223372036854775808 give nothing). Any other kind gives nothing.
    std::optional<std::int64_t> int64() const;

    // Any number, as the nearest double.
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    std::optional<JsonObject> object() const;
    std::optional<JsonArray> array() const;

private:
    friend struct JsonAccess;
    JsonValue() = default;  // values come only from a document
    const JsonDocumentState* state_ = nullptr;
    alignas(8) unsigned char element_[16] = {};
};

struct JsonField {
    std::string_view key;  // unescaped: "t\u0069tle" is the key title
    JsonValue value;
};

// Walks the members of an object (Item is JsonField) or the elements of an array (Item is
// JsonValue) in the order of the text.
template <typename Item>
class JsonIterator {
public:
    Item operator*() const;
    JsonIterator& operator++();
    bool operator==(const JsonIterator& other) const;

private:
    friend struct JsonAccess;
    JsonIterator() = default;
    const JsonDocumentState* state_ = nullptr;
    alignas(8) unsigned char position_[16] = {};
};

class JsonObject {
public:
    using Iterator = JsonIterator<JsonField>;

    // The members in the order of the text, duplicates included.
    Iterator begin() const;
    Iterator end() const;
    std::size_t size() const;

    // The value of a key (the last occurrence when it appears more than once); nothing when absent.
    std::optional<JsonValue> find(std::string_view key) const;

    // Several keys in one pass over the members: element i is find(names[i]).
    template <std::size_t N>
    std::array<std::optional<JsonValue>, N> fields(const std::array<std::string_view, N>& names) const {
        std::array<std::optional<JsonValue>, N> found{};
        collect(names.data(), found.data(), N);
        return found;
    }

private:
    friend struct JsonAccess;
    JsonObject() = default;
    void collect(const std::string_view* names, std::optional<JsonValue>* found, std::size_t count) const;
    const JsonDocumentState* state_ = nullptr;
    alignas(8) unsigned char object_[16] = {};
};

class JsonArray {
public:
    using Iterator = JsonIterator<JsonValue>;

    Iterator begin() const;
    Iterator end() const;
    std::size_t size() const;

private:
    friend struct JsonAccess;
    JsonArray() = default;
    const JsonDocumentState* state_ = nullptr;
    alignas(8) unsigned char array_[16] = {};
};

// What a whole number beyond every 64-bit integer (100000000000000000000, valid JSON) does to the
// text: the activity documents, whose numbers are integers, refuse it; the device profile reads it
// as the nearest double, as the platform's JSONSerialization does.
enum class WideIntegers { refuseText, nearestDouble };

class JsonDocument {
public:
    // Reads and checks the whole text; the error ("The text is not valid JSON: <why>") names what is
    // wrong with it.
    static Result<JsonDocument> parse(std::string_view text,
                                      WideIntegers wideIntegers = WideIntegers::refuseText);

    JsonValue root() const;

    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;
    ~JsonDocument() = default;

private:
    struct ReturnToPool {
        void operator()(JsonDocumentState* state) const;
    };
    explicit JsonDocument(std::unique_ptr<JsonDocumentState, ReturnToPool> state);
    std::unique_ptr<JsonDocumentState, ReturnToPool> state_;
};

}  // namespace foundation
