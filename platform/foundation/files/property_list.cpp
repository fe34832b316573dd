/*
 * Reads a property-list file into a Value. readSmallFile loads the bytes, plist::parse checks and
 * parses them, and toValue converts libplist's node tree with an explicit stack of Frames. For
 * each Frame, a container's children are gathered first and then taken one at a time. scalarValue
 * maps each leaf; data, dates and other types become null. The keyed readers load and convert the
 * whole file on each call and look up one key of the top-level dictionary. The propertyList* forms
 * log any error and give nothing instead.
 */
#include "platform/foundation/files/property_list.hpp"

#include <cstdint>
#include <utility>
#include <variant>

#include "platform/foundation/files/property_list_nodes.hpp"
#include "platform/foundation/files/small_file.hpp"
#include "platform/logging/log.hpp"

namespace foundation {
namespace {

bool isContainer(plist_t node) {
    const plist_type type = plist_get_node_type(node);
    return type == PLIST_ARRAY || type == PLIST_DICT;
}

// Only for non-containers: a string holding a NUL fails, and any type not listed becomes a null
// Value.
Result<Value> scalarValue(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t n = 0;
            plist_get_uint_val(node, &n);
            // libplist keeps negative integers as their two's complement in the unsigned value.
            return Value(static_cast<double>(static_cast<int64_t>(n)));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            auto text = plist::stringValue(node);
            if (!text)
                return text.error();
            return Value(text.value());
        }
        default:
            return Value();
    }
}

// An array or dictionary being converted: its value so far, its children (listed first, in the
// order of the file) and the next one to take. A repeated key is assigned again, so its last value
// stays.
struct Frame {
    Value value;
    std::vector<plist_t> children;
    std::vector<std::string> keys;  // a dictionary's, one per child
    // Counts the children already taken; place reads keys[next - 1], so it must run after next has
    // been advanced.
    std::size_t next = 0;
};

// Collects every child up front, so the loop can resume a container by index after descending into
// one of its children; anything not an array is read as a dictionary.
Frame open(plist_t node) {
    Frame frame{Value(), {}, {}};
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        frame.value = Value(ValueList{});
        plist::forEachItem(node, [&](plist_t item) { frame.children.push_back(item); });
    } else {
        frame.value = Value(ValueMap{});
        plist::forEachEntry(node, [&](std::string_view key, plist_t value) {
            frame.keys.emplace_back(key);
            frame.children.push_back(value);
        });
    }
    return frame;
}

// Puts the value of the child just taken (number `next - 1`) into its container.
void place(Frame& frame, Value child) {
    if (frame.value.isList()) {
        frame.value.asList().push_back(std::move(child));
    } else {
        frame.value.asMap().insert_or_assign(frame.keys[frame.next - 1], std::move(child));
    }
}

// Without recursion: the check has bounded the depth, but nothing here relies on it.
Result<Value> toValue(plist_t root) {
    // A scalar root needs no stack.
    if (!isContainer(root))
        return scalarValue(root);
    std::vector<Frame> stack;
    stack.push_back(open(root));
    // Until the outermost container has taken its last child.
    while (stack.size() > 1 || stack.back().next < stack.back().children.size()) {
        Frame& frame = stack.back();
        // A finished container moves into its parent. The outermost one is never popped here,
        // because the loop stops once it has taken its last child, so stack.back() after the pop
        // always exists.
        if (frame.next == frame.children.size()) {
            Value finished = std::move(frame.value);
            stack.pop_back();
            place(stack.back(), std::move(finished));
            continue;
        }
        // next is advanced before place runs, matching the keys[next - 1] rule. Example: for {a:
        // [1, 2]}, the array is pushed, takes 1 and 2, is popped, and is placed under "a".
        const plist_t child = frame.children[frame.next++];
        if (isContainer(child)) {
            // push_back may move the stack and leave `frame` dangling, hence the immediate
            // continue.
            stack.push_back(open(child));
            continue;
        }
        auto value = scalarValue(child);
        // The first failing string aborts the whole conversion; the partial value is dropped.
        if (!value)
            return value.error();
        place(frame, std::move(value).value());
    }
    return std::move(stack.back().value);
}

// The value under `key` of the file's top-level dictionary: null when there is none.
Result<Value> valueForKey(const std::filesystem::path& file, std::string_view key) {
    // Uses the default size limit and whole-path naming; a missing key gives a null Value, which
    // the callers treat as absent.
    auto document = readPropertyListFile(file);
    if (!document)
        return document.error();
    const Value* value = document.value().find(key);
    return value != nullptr ? *value : Value();
}

template <typename T>
std::optional<T> reported(Result<std::optional<T>> result) {
    if (result) return std::move(result).value();
    // Logging turns the error into nullopt, so callers of the propertyList* forms cannot tell a
    // bad file from a missing key.
    logging::writeDiagnostic("property list: " + result.error().message);
    return std::nullopt;
}

}  // namespace

Result<Value> readPropertyListFile(const std::filesystem::path& file, std::size_t maxBytes, FileNamed named) {
    // For example, /app/Info.plist is named wholly byPath and as Info.plist byName.
    const std::string name = named == FileNamed::byPath ? file.string() : file.filename().string();
    auto bytes = readSmallFile(file, maxBytes);
    if (const auto* problem = std::get_if<SmallFileProblem>(&bytes)) {
        return Error{"cannot read " + name + ": " + problem->reason};
    }
    // plist::parse runs the byte check first, so a refused file never reaches libplist.
    auto root = plist::parse(std::get<std::string>(bytes));
    if (!root)
        return Error{name + " is " + root.error().message};
    auto value = toValue(root.value().get());
    if (!value)
        return Error{name + " is " + value.error().message};
    return value;
}

Result<std::optional<std::string>> readPropertyListString(const std::filesystem::path& file,
                                                          std::string_view key) {
    auto value = valueForKey(file, key);
    if (!value)
        return value.error();
    // A present value of another type is treated like a missing one.
    if (!value.value().isString())
        return std::optional<std::string>();
    return std::optional<std::string>(std::move(value.value().asString()));
}

Result<std::optional<std::vector<std::string>>> readPropertyListStringArray(const std::filesystem::path& file,
                                                                            std::string_view key) {
    using Texts = std::optional<std::vector<std::string>>;
    auto value = valueForKey(file, key);
    if (!value)
        return value.error();
    if (!value.value().isList())
        return Texts();
    std::vector<std::string> texts;
    // Items that are not texts are dropped, so ["a", 1, "b"] gives {"a", "b"}; an empty array
    // gives an empty vector, not nothing.
    for (Value& item : value.value().asList()) {
        if (item.isString())
            texts.push_back(std::move(item.asString()));
    }
    return Texts(std::move(texts));
}

std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key) {
    return reported(readPropertyListString(file, key));
}

std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file,
                                                                std::string_view key) {
    return reported(readPropertyListStringArray(file, key));
}

}  // namespace foundation
