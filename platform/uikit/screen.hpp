#pragma once
// Stands for UIScreen.mainScreen: the phone's main screen as plain settable values: its bounds in
// points (a phone-like 393 × 852 by default), brightness and captured flag. It reads no file:
// the host applies the device profile's values at start, and tests set what they need. Brightness is
// kept as given, whatever the number, as the device profile allows any number. Values may be read and
// set from any thread.
//
// Whenever setCaptured changes the flag, UIScreenCapturedDidChangeNotification is posted on the
// default notification centre from a task of the notification runner: the main queue, which the
// program hands over at start (tests hand their own). Setting the flag to the value it has posts
// nothing. The runner is held weakly, so the screen never outlives the program's queues with it;
// without a runner, or once it is gone, the notification is posted at once on the calling thread. The
// notification carries no value: observers read isCaptured() when they run.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/dispatch/task_runner.hpp"
#include "platform/uikit/geometry.hpp"

namespace uikit {

class UIScreen {
public:
    static UIScreen& mainScreen();

    static constexpr Size kDefaultSize{393, 852};
    static constexpr double kDefaultBrightness = 0.5;

    Rect bounds() const;
    void setBoundsSize(Size size);

    double brightness() const { return brightness_.load(); }
    void setBrightness(double brightness) { brightness_.store(brightness); }

    bool isCaptured() const { return captured_.load(); }
    // Any thread; posts the capture-change notification when the flag changes.
    void setCaptured(bool captured);

    // The queue on which capture changes are posted (the main queue); null: post on the caller.
    void setNotificationRunner(dispatch::TaskRunnerRef runner);
    dispatch::TaskRunnerRef notificationRunner() const;

    // Back to the defaults (tests). Posts nothing and keeps the notification runner.
    void reset();

private:
    UIScreen() = default;

    mutable std::mutex mutex_;
    Size size_ = kDefaultSize;
    std::atomic<double> brightness_{kDefaultBrightness};
    std::atomic<bool> captured_{false};
    std::weak_ptr<dispatch::TaskRunner> notificationRunner_;  // under mutex_
};

}  // namespace uikit
