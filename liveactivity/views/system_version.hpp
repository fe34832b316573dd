#pragma once
// The operating-system version test of the Live Activity presentation.

namespace tarn {

// True on iOS 16.2 or later (the device profile's system version), where Live Activities and their
// timers exist; several blocks draw nothing below it. Asked anew at every body evaluation.
bool isIOS16_2OrLater();

}  // namespace tarn
