#pragma once
// The operating-system version test of the presentation: the views that the widget extension shows
// draw nothing below iOS 16.2. The version is that of the simulated device (its profile), read afresh
// at each call, so a body evaluated after the profile changes sees the new version.

namespace tarn {

bool isAtLeastIOS16_2();

}  // namespace tarn
