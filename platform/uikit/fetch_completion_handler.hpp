#pragma once
// Stands for the completion block the operating system hands with a remote notification
// (`fetchCompletionHandler:`): the application says once what the push fetched. The delegate hands
// the same block on to several receivers, so it is copyable; the first call counts and later calls
// are ignored, as one answer is all the system takes.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace uikit {

enum class UIBackgroundFetchResult { NewData, NoData, Failed };

class FetchCompletionHandler {
public:
    FetchCompletionHandler() = default;
    explicit FetchCompletionHandler(std::function<void(UIBackgroundFetchResult)> block)
        : state_(std::make_shared<State>(std::move(block))) {}

    explicit operator bool() const { return state_ != nullptr; }

    // Runs the block on the calling thread, the first time only.
    void operator()(UIBackgroundFetchResult result) const {
        if (state_ && !state_->called.exchange(true) && state_->block) {
            state_->block(result);
        }
    }

    bool wasCalled() const { return state_ && state_->called.load(); }

private:
    struct State {
        explicit State(std::function<void(UIBackgroundFetchResult)> b) : block(std::move(b)) {}
        std::function<void(UIBackgroundFetchResult)> block;
        std::atomic<bool> called{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace uikit
