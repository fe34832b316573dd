#pragma once
// Stands for NSBundle.mainBundle: the resources folder shipped with the program (`resources/` in the
// repository; --main-bundle replaces it). A program sets its path once at start. The main bundle is
// the current device context's (platform/device/device_context.hpp); a fresh one has no path.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Bundle {
public:
    static Bundle& main();

    void setResourcePath(std::filesystem::path path);
    std::filesystem::path resourcePath() const;

    // pathForResource:ofType: — the file `name.type` in the bundle, when it exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;

    // CFBundleIdentifier of the bundle's Info.plist; nothing when the file or the key is missing.
    std::optional<std::string> bundleIdentifier() const;

private:
    Bundle() = default;
    mutable std::mutex mutex_;
    std::filesystem::path path_;
};

}  // namespace foundation
