#pragma once
// Stands for UIScreen.mainScreen: the phone's main screen as plain settable values: its bounds in
// points (a phone-like 393 × 852 by default), scale, brightness and captured flag. It reads no file:
// the host applies the device profile's values at start, and tests set what they need. Brightness is
// kept as given, whatever the number, as the device profile allows any number. Values may be read and
// set from any thread.
//
// Capture-change notifications are not posted from here yet: setCaptured is the one place that will
// post the captured-change notification on the main queue once the notification centre exists.

#include <atomic>
#include <mutex>

#include "platform/uikit/geometry.hpp"

namespace uikit {

class UIScreen {
public:
    static UIScreen& mainScreen();

    static constexpr Size kDefaultSize{393, 852};
    static constexpr double kDefaultBrightness = 0.5;

    Rect bounds() const;
    void setBoundsSize(Size size);
    double scale() const { return scale_.load(); }
    void setScale(double scale) { scale_.store(scale); }

    double brightness() const { return brightness_.load(); }
    void setBrightness(double brightness) { brightness_.store(brightness); }

    bool isCaptured() const { return captured_.load(); }
    void setCaptured(bool captured);

    // Back to the defaults (tests).
    void reset();

private:
    UIScreen() = default;

    mutable std::mutex mutex_;
    Size size_ = kDefaultSize;
    std::atomic<double> scale_{3.0};
    std::atomic<double> brightness_{kDefaultBrightness};
    std::atomic<bool> captured_{false};
};

}  // namespace uikit
