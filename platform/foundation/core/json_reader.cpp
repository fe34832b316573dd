#include "platform/foundation/core/json_reader.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace foundation {

namespace dom = simdjson::dom;

// The simdjson handles are two words (a document and a tape index) and trivially copyable; the
// public header keeps their bytes so that simdjson's header stays out of the code that decodes.
static_assert(sizeof(dom::element) == 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::object) == 16 && std::is_trivially_copyable_v<dom::object>);
static_assert(sizeof(dom::array) == 16 && std::is_trivially_copyable_v<dom::array>);
static_assert(sizeof(dom::object::iterator) == 16 && std::is_trivially_copyable_v<dom::object::iterator>);
static_assert(sizeof(dom::array::iterator) == 16 && std::is_trivially_copyable_v<dom::array::iterator>);
static_assert(sizeof(simdjson::internal::tape_ref) == 16);

struct JsonDocumentState {
    dom::parser parser;
    // The text with simdjson's padding behind it; number texts are read back from here.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t length = 0;
    dom::element root;

    std::string_view text() const { return {buffer.get(), length}; }
};

namespace {

template <typename To, typename From>
To bytesAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(static_cast<void*>(&to), &from, sizeof(To));
    return to;
}

template <typename From>
void storeBytes(unsigned char (&to)[16], const From& from) {
    static_assert(sizeof(From) == 16);
    std::memcpy(to, &from, sizeof(From));
}

template <typename To>
To loadBytes(const unsigned char (&from)[16]) {
    static_assert(sizeof(To) == 16);
    To to;
    std::memcpy(static_cast<void*>(&to), from, sizeof(To));
    return to;
}

// --- The per-thread pool of parsers -----------------------------------------------------------

// A parser keeps buffers sized for the largest text it has read; one that has read a huge text is
// let go rather than kept for the thread's lifetime.
constexpr std::size_t maxPooledTextBytes = 64 * 1024;  // activity documents are a few KB
constexpr std::size_t maxPooledStates = 4;

thread_local bool poolAlive = false;

struct Pool {
    std::vector<std::unique_ptr<JsonDocumentState>> states;
    Pool() { poolAlive = true; }
    ~Pool() { poolAlive = false; }
};

Pool& pool() {
    thread_local Pool instance;
    return instance;
}

std::unique_ptr<JsonDocumentState> acquireState() {
    auto& states = pool().states;
    if (states.empty()) {
        return std::make_unique<JsonDocumentState>();
    }
    auto state = std::move(states.back());
    states.pop_back();
    return state;
}

void releaseState(JsonDocumentState* raw) {
    std::unique_ptr<JsonDocumentState> state(raw);
    // A document destroyed after its thread's pool (during exit) just frees its parser.
    if (!poolAlive || state->capacity > maxPooledTextBytes + simdjson::SIMDJSON_PADDING) {
        return;
    }
    auto& states = pool().states;
    if (states.size() < maxPooledStates) {
        state->root = dom::element();
        states.push_back(std::move(state));
    }
}

// --- Exact integers from number texts ---------------------------------------------------------

// The exact value of a JSON number text when it is a whole number in the signed 64-bit range.
// The text is known to follow the JSON number grammar.
std::optional<std::int64_t> exactInt64(std::string_view text) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++at;
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t integerStart = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    const std::string_view integerDigits = text.substr(integerStart, at - integerStart);
    std::string_view fractionDigits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionStart = ++at;
        while (at < text.size() && isDigit(text[at])) ++at;
        fractionDigits = text.substr(fractionStart, at - fractionStart);
    }
    // The exponent saturates: beyond a few million no whole number of 19 digits is reachable anyway.
    std::int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool exponentNegative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            exponentNegative = text[at] == '-';
            ++at;
        }
        for (; at < text.size() && isDigit(text[at]); ++at) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[at] - '0'), 1'000'000'000);
        }
        if (exponentNegative) exponent = -exponent;
    }

    // value = digits × 10^(exponent − number of fraction digits), digits = integer and fraction.
    const std::size_t total = integerDigits.size() + fractionDigits.size();
    const auto digitAt = [&](std::size_t i) {
        return i < integerDigits.size() ? integerDigits[i] : fractionDigits[i - integerDigits.size()];
    };
    std::size_t first = 0;
    while (first < total && digitAt(first) == '0') ++first;
    if (first == total) {
        return 0;  // zero, whatever its exponent or sign
    }
    std::size_t last = total - 1;
    while (digitAt(last) == '0') --last;
    const std::int64_t scale = exponent - static_cast<std::int64_t>(fractionDigits.size()) +
                               static_cast<std::int64_t>(total - 1 - last);
    const std::int64_t significant = static_cast<std::int64_t>(last - first + 1);
    if (scale < 0 || significant + scale > 19) {
        return std::nullopt;  // a fraction remains, or more digits than any 64-bit value has
    }
    std::uint64_t magnitude = 0;  // at most 19 digits: below 2^64
    for (std::size_t i = first; i <= last; ++i) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digitAt(i) - '0');
    }
    for (std::int64_t i = 0; i < scale; ++i) {
        magnitude *= 10;
    }
    constexpr std::uint64_t maxMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        if (magnitude > maxMagnitude) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxMagnitude + 1) return std::nullopt;
    return magnitude == maxMagnitude + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
}

// The tape keeps a number as its parsed value only. The rare number with a fraction or exponent
// that an integer member reads is found again in the text: numbers appear on the tape in the order
// of the text, so count the numbers before it on the tape and find that many in the text.
std::string_view numberText(const JsonDocumentState& state, const dom::element& element) {
    const auto ref = bytesAs<simdjson::internal::tape_ref>(element);
    const std::uint64_t* tape = ref.doc->tape.get();
    std::size_t ordinal = 0;
    for (std::size_t i = 1; i < ref.json_index;) {
        const char type = static_cast<char>(tape[i] >> 56);
        if (type == 'l' || type == 'u' || type == 'd') {
            ++ordinal;
            i += 2;  // the value takes a second word
        } else {
            ++i;
        }
    }
    const std::string_view text = state.text();
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\') ++at;
            }
            ++at;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = at;
            const auto inNumber = [](char d) {
                return (d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.' || d == 'e' || d == 'E';
            };
            while (at < text.size() && inNumber(text[at])) {
                ++at;
            }
            if (seen++ == ordinal) {
                return text.substr(start, at - start);
            }
        } else {
            ++at;
        }
    }
    return {};
}

// Keys are short and compared often: word-sized loads the compiler keeps inline beat both a call
// to memcmp and a byte loop. Every load stays within the two keys.
template <typename Word>
Word loadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            if (loadWord<std::uint64_t>(p + i) != loadWord<std::uint64_t>(q + i)) return false;
        }
        return loadWord<std::uint64_t>(p + n - 8) == loadWord<std::uint64_t>(q + n - 8);
    }
    if (n >= 4) {
        return loadWord<std::uint32_t>(p) == loadWord<std::uint32_t>(q) &&
               loadWord<std::uint32_t>(p + n - 4) == loadWord<std::uint32_t>(q + n - 4);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return false;
    }
    return true;
}

}  // namespace

// --- Conversions between our handles and simdjson's --------------------------------------------

struct JsonAccess {
    static dom::element element(const JsonValue& value) { return loadBytes<dom::element>(value.element_); }

    static JsonValue value(const JsonDocumentState* state, dom::element element) {
        JsonValue value;
        value.state_ = state;
        storeBytes(value.element_, element);
        return value;
    }
    static JsonObject object(const JsonDocumentState* state, dom::object object) {
        JsonObject result;
        result.state_ = state;
        storeBytes(result.object_, object);
        return result;
    }
    static dom::object object(const JsonObject& object) { return loadBytes<dom::object>(object.object_); }
    static JsonArray array(const JsonDocumentState* state, dom::array array) {
        JsonArray result;
        result.state_ = state;
        storeBytes(result.array_, array);
        return result;
    }
    static dom::array array(const JsonArray& array) { return loadBytes<dom::array>(array.array_); }

    template <typename Item, typename Position>
    static JsonIterator<Item> iterator(const JsonDocumentState* state, Position position) {
        JsonIterator<Item> result;
        result.state_ = state;
        storeBytes(result.position_, position);
        return result;
    }
    template <typename Position, typename Item>
    static Position position(const JsonIterator<Item>& it) {
        return loadBytes<Position>(it.position_);
    }
    template <typename Position, typename Item>
    static void setPosition(JsonIterator<Item>& it, const Position& position) {
        storeBytes(it.position_, position);
    }
    template <typename Item>
    static const JsonDocumentState* state(const JsonIterator<Item>& it) {
        return it.state_;
    }
    static const JsonDocumentState* state(const JsonValue& value) { return value.state_; }
    static const JsonDocumentState* state(const JsonObject& object) { return object.state_; }
    static const JsonDocumentState* state(const JsonArray& array) { return array.state_; }
};

// --- JsonValue --------------------------------------------------------------------------------

JsonKind JsonValue::kind() const {
    switch (JsonAccess::element(*this).type()) {
        case dom::element_type::ARRAY: return JsonKind::array;
        case dom::element_type::OBJECT: return JsonKind::object;
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE: return JsonKind::number;
        case dom::element_type::STRING: return JsonKind::string;
        case dom::element_type::BOOL: return JsonKind::boolean;
        case dom::element_type::NULL_VALUE: return JsonKind::null;
    }
    return JsonKind::null;
}

bool JsonValue::isNull() const {
    return JsonAccess::element(*this).is_null();
}

std::optional<std::string_view> JsonValue::string() const {
    std::string_view text;
    if (JsonAccess::element(*this).get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::int64_t> JsonValue::int64() const {
    const dom::element element = JsonAccess::element(*this);
    switch (element.type()) {
        case dom::element_type::INT64: {
            return element.get_int64().value_unsafe();
        }
        case dom::element_type::DOUBLE: {
            const double value = element.get_double().value_unsafe();
            // The nearest double of a whole number is whole and no larger in magnitude than 2^63,
            // so anything else is refused without looking at the text.
            if (value != std::trunc(value) || std::fabs(value) > 9223372036854775808.0) {
                return std::nullopt;
            }
            return exactInt64(numberText(*state_, element));
        }
        default:
            return std::nullopt;  // UINT64 lies beyond the signed range; the rest are no numbers
    }
}

std::optional<double> JsonValue::number() const {
    const dom::element element = JsonAccess::element(*this);
    if (!element.is_number()) {
        return std::nullopt;
    }
    return element.get_double().value_unsafe();  // converts integers too
}

std::optional<bool> JsonValue::boolean() const {
    bool value = false;
    if (JsonAccess::element(*this).get_bool().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<JsonObject> JsonValue::object() const {
    dom::object object;
    if (JsonAccess::element(*this).get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return JsonAccess::object(state_, object);
}

std::optional<JsonArray> JsonValue::array() const {
    dom::array array;
    if (JsonAccess::element(*this).get_array().get(array) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return JsonAccess::array(state_, array);
}

// --- JsonIterator -----------------------------------------------------------------------------

namespace {

template <typename Item>
struct DomIterator;

template <>
struct DomIterator<JsonField> {
    using Position = dom::object::iterator;
    static JsonField item(const JsonDocumentState* state, const Position& it) {
        return JsonField{it.key(), JsonAccess::value(state, it.value())};
    }
};

template <>
struct DomIterator<JsonValue> {
    using Position = dom::array::iterator;
    static JsonValue item(const JsonDocumentState* state, const Position& it) {
        return JsonAccess::value(state, *it);
    }
};

}  // namespace

template <typename Item>
Item JsonIterator<Item>::operator*() const {
    using Dom = DomIterator<Item>;
    return Dom::item(state_, JsonAccess::position<typename Dom::Position>(*this));
}

template <typename Item>
JsonIterator<Item>& JsonIterator<Item>::operator++() {
    auto it = JsonAccess::position<typename DomIterator<Item>::Position>(*this);
    ++it;
    JsonAccess::setPosition(*this, it);
    return *this;
}

template <typename Item>
bool JsonIterator<Item>::operator==(const JsonIterator& other) const {
    using Position = typename DomIterator<Item>::Position;
    return JsonAccess::position<Position>(*this) == JsonAccess::position<Position>(other);
}

template class JsonIterator<JsonField>;
template class JsonIterator<JsonValue>;

// --- JsonObject -------------------------------------------------------------------------------

JsonObject::Iterator JsonObject::begin() const {
    return JsonAccess::iterator<JsonField>(state_, JsonAccess::object(*this).begin());
}

JsonObject::Iterator JsonObject::end() const {
    return JsonAccess::iterator<JsonField>(state_, JsonAccess::object(*this).end());
}

std::size_t JsonObject::size() const {
    return JsonAccess::object(*this).size();
}

std::optional<JsonValue> JsonObject::find(std::string_view key) const {
    std::optional<JsonValue> found;
    collect(&key, &found, 1);
    return found;
}

void JsonObject::collect(const std::string_view* names, std::optional<JsonValue>* found,
                         std::size_t count) const {
    const dom::object object = JsonAccess::object(*this);
    // Texts usually list their keys in the order the decoder asks for them, so the name after the
    // last one matched is tried first; a full scan handles any other order.
    std::size_t next = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string_view key = it.key();
        std::size_t match = count;
        if (next < count && sameKey(names[next], key)) {
            match = next;
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if (sameKey(names[i], key)) {
                    match = i;
                    break;
                }
            }
        }
        if (match < count) {
            found[match] = JsonAccess::value(state_, it.value());  // a later duplicate overwrites
            next = match + 1;
        }
    }
}

// --- JsonArray --------------------------------------------------------------------------------

JsonArray::Iterator JsonArray::begin() const {
    return JsonAccess::iterator<JsonValue>(state_, JsonAccess::array(*this).begin());
}

JsonArray::Iterator JsonArray::end() const {
    return JsonAccess::iterator<JsonValue>(state_, JsonAccess::array(*this).end());
}

std::size_t JsonArray::size() const {
    return JsonAccess::array(*this).size();
}

// --- JsonDocument -----------------------------------------------------------------------------

namespace {

// Copies the text into the state's buffer, with simdjson's padding behind it, and parses it there.
simdjson::error_code parseInto(JsonDocumentState& state, std::string_view text) {
    const std::size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
    if (state.capacity < needed) {
        state.buffer = std::make_unique_for_overwrite<char[]>(needed);
        state.capacity = needed;
    }
    if (!text.empty()) {
        std::memcpy(state.buffer.get(), text.data(), text.size());
    }
    std::memset(state.buffer.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    state.length = text.size();
    // The text is already copied with its padding, so simdjson need not copy it again.
    return state.parser.parse(state.buffer.get(), text.size(), false).get(state.root);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text with ".0" after every number written as a whole number. Texts inside strings are copied
// as they are; nothing else changes, so a text that was invalid for another reason stays invalid.
std::string wholeNumbersAsDecimals(std::string_view json) {
    std::string out;
    out.reserve(json.size() + 16);
    const auto digitsFrom = [&](std::size_t at) {
        while (at < json.size() && isDigit(json[at])) ++at;
        return at;
    };
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, json.size());
            out.append(json.substr(i, end - i));
            i = end;
        } else if (c == '-' || isDigit(c)) {
            const std::size_t integerBegin = i + (c == '-' ? 1 : 0);
            std::size_t end = digitsFrom(integerBegin);
            bool whole = end > integerBegin;
            if (end < json.size() && json[end] == '.') {
                whole = false;
                end = digitsFrom(end + 1);
            }
            if (end < json.size() && (json[end] == 'e' || json[end] == 'E')) {
                whole = false;
                end += end + 1 < json.size() && (json[end + 1] == '+' || json[end + 1] == '-') ? 2 : 1;
                end = digitsFrom(end);
            }
            out.append(json.substr(i, end - i));
            if (whole) out += ".0";
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

void JsonDocument::ReturnToPool::operator()(JsonDocumentState* state) const {
    releaseState(state);
}

JsonDocument::JsonDocument(std::unique_ptr<JsonDocumentState, ReturnToPool> state) : state_(std::move(state)) {}

Result<JsonDocument> JsonDocument::parse(std::string_view text, WideIntegers wideIntegers) {
    std::unique_ptr<JsonDocumentState, ReturnToPool> state(acquireState().release());
    auto error = parseInto(*state, text);
    // simdjson refuses a whole number beyond every 64-bit integer; written as a decimal it reads as
    // the nearest double. An invalid number ("01", "1e400") fails again.
    if (error == simdjson::NUMBER_ERROR && wideIntegers == WideIntegers::nearestDouble) {
        error = parseInto(*state, wholeNumbersAsDecimals(text));
    }
    if (error != simdjson::SUCCESS) {
        return Error{std::string("The text is not valid JSON: ") + simdjson::error_message(error)};
    }
    return JsonDocument(std::move(state));
}

JsonValue JsonDocument::root() const {
    return JsonAccess::value(state_.get(), state_->root);
}

}  // namespace foundation
