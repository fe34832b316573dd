#pragma once
// The simulated device's process-wide state in one object: the thread host, the device home, the
// device profile, the main bundle, the shared URL session and the Live Activity store. The
// platform's static accessors (`Bundle::main()`, `URLSession::sharedSession()`, `deviceHome()`,
// `currentDeviceProfile()`, `ActivityStore::shared()`, `ThreadHost::current()`) stay where the
// platform puts them and forward to the current context.
//
// This library sits below every library whose objects it holds, so it cannot name their types: each
// part is a slot that the owning library fills with an object of its own type on first use (the
// store opens when first asked for, the bundle is made when first named), and reads back with the
// same type. A slot is only ever used by the one file that owns it.
//
// The current context is the one a `ScopedDeviceContext` installed last, else the process's own,
// made on first use and destroyed at exit. It is process-wide, not per thread: a module's queues see
// the same device as the thread that made them. Parts are released in the reverse order of
// `DevicePart`: the store first, then the shared URL session (before the thread host whose callback
// queue it posts to), the thread host's slot, the bundle, the profile and the home last.

#include <array>
#include <cassert>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace device {

// In order of dependence: a part may use the parts above it.
enum class DevicePart {
    deviceHome,
    deviceProfile,
    mainBundle,
    threadHost,
    sharedURLSession,
    activityStore,
};
inline constexpr std::size_t kDevicePartCount = 6;

class DeviceContext {
  public:
    DeviceContext() = default;
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The installed context, else the process's own.
    static DeviceContext& current();

    // The context's object for `which`, made by `make()` (a std::shared_ptr<T>) on first use. Safe
    // from any thread; `make` runs under the context's lock, so it must not ask for another part.
    template <class T, class Make>
    std::shared_ptr<T> part(DevicePart which, Make make) {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[static_cast<std::size_t>(which)];
        if (!slot.object) {
            std::shared_ptr<T> made = make();
            slot.type = &typeid(T);
            slot.object = std::move(made);
        }
        assert(*slot.type == typeid(T) && "a device part is read with the type it was made with");
        return std::static_pointer_cast<T>(slot.object);
    }

    template <class T>
    std::shared_ptr<T> part(DevicePart which) {
        return part<T>(which, [] { return std::make_shared<T>(); });
    }

  private:
    struct Slot {
        std::shared_ptr<void> object;
        const std::type_info* type = nullptr;
    };
    std::mutex mutex_;
    std::array<Slot, kDevicePartCount> slots_;
};

// Makes a fresh context current for its lifetime, then puts the previous one back. Tests make one per
// test instead of resetting the platform's globals: a fresh context has no home, the default profile,
// a bundle with no resource path, no thread host, no shared URL session and no open store. Scopes
// nest and end in reverse order; made and ended on one thread while nothing else changes contexts.
class ScopedDeviceContext {
  public:
    ScopedDeviceContext();
    ~ScopedDeviceContext();
    ScopedDeviceContext(const ScopedDeviceContext&) = delete;
    ScopedDeviceContext& operator=(const ScopedDeviceContext&) = delete;

    DeviceContext& context() { return *context_; }

  private:
    std::unique_ptr<DeviceContext> context_;
    DeviceContext* previous_;
};

}  // namespace device
