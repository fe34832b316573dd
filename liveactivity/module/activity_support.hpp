#pragma once

#include <string_view>

namespace tarn {

// Live Activities need iOS 16.2 or later and are off for an iOS program running on a Mac.
bool isActivitySupported();

// The errorMessage of the answer every Live Activity operation gives where they are not supported.
inline constexpr std::string_view kUnsupportedFeatureMessage = "This feature is supported only for iOS >= 16.2";

}  // namespace tarn
