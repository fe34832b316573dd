#include "platform/device/device_context.hpp"

#include <atomic>

namespace device {
namespace {

std::atomic<DeviceContext*> installed{nullptr};

}  // namespace

DeviceContext::~DeviceContext() {
    // Reverse order of DevicePart; each part goes outside the lock, so that its destructor may read
    // the parts before it.
    for (std::size_t i = kDevicePartCount; i-- > 0;) {
        std::shared_ptr<void> object;
        {
            std::lock_guard lock(mutex_);
            object = std::move(slots_[i].object);
        }
    }
}

DeviceContext& DeviceContext::current() {
    if (DeviceContext* context = installed.load()) {
        return *context;
    }
    static DeviceContext process;
    return process;
}

ScopedDeviceContext::ScopedDeviceContext()
    : context_(std::make_unique<DeviceContext>()), previous_(installed.exchange(context_.get())) {}

ScopedDeviceContext::~ScopedDeviceContext() {
    // The parts go while their context is still current, so that what they read on the way is theirs.
    DeviceContext* const ours = context_.get();
    context_.reset();
    [[maybe_unused]] DeviceContext* ended = installed.exchange(previous_);
    assert(ended == ours && "device context scopes end in reverse order");
}

}  // namespace device
