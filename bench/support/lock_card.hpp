#pragma once
// A card of the size and content of the lock-screen view: a cover, four texts, a live timer and two
// gradient buttons, 360 × 160 points. Shared by the ui and widget benchmarks.

#include <filesystem>

#include "platform/ui/view.hpp"

namespace tarn::testing {

inline constexpr ui::Size lockCardSize{360, 160};

ui::View lockCard(const ui::ImageFile& cover, foundation::Date now);

// Writes a JPEG of `width` × `height` pixels (a gradient, so it compresses like a photo would not:
// the decoder still has every pixel to read). Runs in a child process so that the writer's memory
// never counts towards the caller's peak.
bool writeCoverJPEG(const std::filesystem::path& file, int width, int height);

}  // namespace tarn::testing
