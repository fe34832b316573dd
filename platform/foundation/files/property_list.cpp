#include "platform/foundation/files/property_list.hpp"

#include <variant>

#include "platform/foundation/files/property_list_nodes.hpp"
#include "platform/foundation/files/small_file.hpp"
#include "platform/logging/log.hpp"

namespace foundation {
namespace {

// The value under `key` of the file's top-level dictionary: null when there is none.
struct Lookup {
    plist::OwnedNode root;
    plist_t value = nullptr;
};

Result<Lookup> lookUp(const std::filesystem::path& file, std::string_view key) {
    auto bytes = readSmallFile(file, kMaxBundlePropertyListBytes);
    if (const auto* problem = std::get_if<SmallFileProblem>(&bytes)) {
        return Error{"cannot read " + file.string() + ": " + problem->reason};
    }
    auto root = plist::parse(std::get<std::string>(bytes));
    if (!root) return Error{file.string() + " is " + root.error().message};
    Lookup lookup{std::move(root).value()};
    if (plist_get_node_type(lookup.root.get()) == PLIST_DICT) {
        lookup.value = plist::valueForKey(lookup.root.get(), key);
    }
    return lookup;
}

// The text of a node; nothing for a node of another kind.
Result<std::optional<std::string>> textOf(plist_t node, const std::filesystem::path& file) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::optional<std::string>();
    auto text = plist::stringValue(node);
    if (!text) return Error{file.string() + " is " + text.error().message};
    return std::optional<std::string>(text.value());
}

template <typename T>
std::optional<T> reported(Result<std::optional<T>> result) {
    if (result) return std::move(result).value();
    logging::writeDiagnostic("property list: " + result.error().message);
    return std::nullopt;
}

}  // namespace

Result<std::optional<std::string>> readPropertyListString(const std::filesystem::path& file, std::string_view key) {
    auto lookup = lookUp(file, key);
    if (!lookup) return lookup.error();
    return textOf(lookup.value().value, file);
}

Result<std::optional<std::vector<std::string>>> readPropertyListStringArray(const std::filesystem::path& file,
                                                                            std::string_view key) {
    using Texts = std::optional<std::vector<std::string>>;
    auto lookup = lookUp(file, key);
    if (!lookup) return lookup.error();
    plist_t array = lookup.value().value;
    if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY) return Texts();
    std::vector<std::string> values;
    std::optional<Error> failure;
    plist::forEachItem(array, [&](plist_t item) {
        if (failure) return;
        auto text = textOf(item, file);
        if (!text) {
            failure = text.error();
        } else if (text.value()) {
            values.push_back(std::move(*text.value()));
        }
    });
    if (failure) return *failure;
    return Texts(std::move(values));
}

std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key) {
    return reported(readPropertyListString(file, key));
}

std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file,
                                                                std::string_view key) {
    return reported(readPropertyListStringArray(file, key));
}

}  // namespace foundation
