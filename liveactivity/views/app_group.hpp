#pragma once
// The app group whose container the application and its widget extension share: the cover images
// live in its root. A build-time setting (the CMake cache variable TARN_APP_GROUP), so that a build
// for another signing team names its own group; both programs must be entitled to it.

#ifndef TARN_APP_GROUP_IDENTIFIER
#error "TARN_APP_GROUP_IDENTIFIER is set by liveactivity/views/CMakeLists.txt"
#endif

namespace tarn {

inline constexpr const char* kAppGroupIdentifier = TARN_APP_GROUP_IDENTIFIER;

}  // namespace tarn
