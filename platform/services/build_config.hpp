#pragma once
// Stands for the build-configuration reader: build-time texts looked up by key. Here the texts are
// the top-level CMake cache variables, fixed when the project is configured; today that is
// "ENVIRONMENT" (cache variable TARN_ENVIRONMENT, empty meaning unset). Each lookup writes a line
// `service=buildconfig op=valueForKey key=<key> present=yes|no [value=<text>]`.

#include <optional>
#include <string>
#include <string_view>

namespace services {

class BuildConfig {
public:
    // The build-time text of `key`, or nothing when the project was configured without it.
    static std::optional<std::string> valueForKey(std::string_view key);
};

// For tests: while alive, `key` reads as `value` (nothing = unset) instead of the configured text.
class ScopedBuildConfigOverride {
public:
    ScopedBuildConfigOverride(std::string key, std::optional<std::string> value);
    ~ScopedBuildConfigOverride();
    ScopedBuildConfigOverride(const ScopedBuildConfigOverride&) = delete;
    ScopedBuildConfigOverride& operator=(const ScopedBuildConfigOverride&) = delete;

private:
    std::string key_;
};

}  // namespace services
