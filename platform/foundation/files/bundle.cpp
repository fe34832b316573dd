/*
 * Locates files in the main bundle's resource folder and reads the bundle identifier from
 * Info.plist.
 */
#include "platform/foundation/files/bundle.hpp"

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/property_list.hpp"

namespace foundation {

Bundle& Bundle::main() {
    // Fetches the main-bundle part of the current device context, passing a factory that makes an
    // empty Bundle.
    return *device::DeviceContext::current().part<Bundle>(device::DevicePart::mainBundle,
                                                          [] { return std::shared_ptr<Bundle>(new Bundle); });
}

void Bundle::setResourcePath(std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

std::filesystem::path Bundle::resourcePath() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller keeps nothing that a later setResourcePath could change.
    return path_;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name,
                                                             std::string_view type) const {
    std::filesystem::path file = resourcePath() / name;
    // An empty type adds no dot: ("Info", "plist") gives Info.plist, ("README", "") gives README.
    if (!type.empty()) {
        file += ".";
        file += type;
    }
    std::error_code ec;
    // The error_code form makes a missing or unreadable path answer nothing instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    const auto infoPlist = pathForResource("Info", "plist");
    if (!infoPlist) {
        return std::nullopt;
    }
    return propertyListString(*infoPlist, "CFBundleIdentifier");
}

}  // namespace foundation
