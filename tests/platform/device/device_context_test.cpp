/*
 * Tests that ScopedDeviceContext gives its scope fresh per-device state and that the outer state
 * comes back when the scope ends. That state covers the device home, the main bundle's resource
 * path, the current device profile and the thread host. It also tests that a DeviceContext makes
 * each part once, through the factory given at first request, and releases its parts in a fixed
 * order when destroyed.
 */
#include "platform/device/device_context.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"

namespace device {
namespace {

TEST(DeviceContext, AFreshContextIsAnUnconfiguredDeviceAndTheOuterOneComesBack) {
    const ScopedDeviceContext outer;
    foundation::setDeviceHome("/outer/home");
    foundation::Bundle::main().setResourcePath("/outer/bundle");
    // The outer profile is set to "16.2" so the inner context's default can be told apart from it.
    ASSERT_TRUE(foundation::setCurrentDeviceProfile(foundation::DeviceProfile{.systemVersion = "16.2"}));
    {
        const ScopedDeviceContext inner;
        EXPECT_EQ(foundation::deviceHome(), std::filesystem::path());
        EXPECT_EQ(foundation::Bundle::main().resourcePath(), std::filesystem::path());
        // A fresh context starts with an empty home and bundle path and a profile whose system
        // version is "17.0".
        EXPECT_EQ(foundation::currentDeviceProfile().systemVersion, "17.0");
        // These settings belong to the inner context and are gone once it ends.
        foundation::setDeviceHome("/inner/home");
        foundation::Bundle::main().setResourcePath("/inner/bundle");
    }
    EXPECT_EQ(foundation::deviceHome(), "/outer/home");
    EXPECT_EQ(foundation::Bundle::main().resourcePath(), "/outer/bundle");
    EXPECT_EQ(foundation::currentDeviceProfile().systemVersion, "16.2");
}

TEST(DeviceContext, AThreadHostBelongsToTheContextItWasMadeIn) {
    const ScopedDeviceContext scope;
    EXPECT_FALSE(dispatch::ThreadHost::exists());
    {
        dispatch::ThreadHost host({.serialQueueThreads = 1, .cooperativeThreads = 1});
        // A host made inside this context becomes its current host, and a nested context does not
        // see it.
        EXPECT_EQ(&dispatch::ThreadHost::current(), &host);
        {
            const ScopedDeviceContext another;
            EXPECT_FALSE(dispatch::ThreadHost::exists()) << "another device has no threads yet";
        }
        EXPECT_EQ(&dispatch::ThreadHost::current(), &host);
    }
    EXPECT_FALSE(dispatch::ThreadHost::exists());
}

// Records its own end, so that the order in which a context releases its parts can be seen.
struct EndRecorder {
    // Null by default, so a recorder that was never wired up records nothing when it is destroyed.
    std::vector<std::string>* ends = nullptr;
    std::string name;
    ~EndRecorder() {
        if (ends != nullptr)
            ends->push_back(name);
    }
};

TEST(DeviceContext, PartsAreMadeOnceAndReleasedInReverseOrder) {
    std::vector<std::string> ends;
    int made = 0;
    {
        DeviceContext context;
        // make(name) returns a factory that counts its calls and yields a recorder carrying that
        // name.
        const auto make = [&](const char* name) {
            return [&ends, &made, name] {
                ++made;
                auto recorder = std::make_shared<EndRecorder>();
                recorder->ends = &ends;
                recorder->name = name;
                return recorder;
            };
        };
        // Made out of order on purpose: the order of release is the list's, not the order of use.
        context.part<EndRecorder>(DevicePart::mainBundle, make("mainBundle"));
        context.part<EndRecorder>(DevicePart::activityStore, make("activityStore"));
        context.part<EndRecorder>(DevicePart::deviceHome, make("deviceHome"));
        context.part<EndRecorder>(DevicePart::sharedURLSession, make("sharedURLSession"));
        // A second request for mainBundle returns the existing part; its factory is not called, so
        // made stays at 4 and the name stays "mainBundle".
        const auto again = context.part<EndRecorder>(DevicePart::mainBundle, make("a second bundle"));
        EXPECT_EQ(again->name, "mainBundle");
        EXPECT_EQ(made, 4);
        EXPECT_TRUE(ends.empty());
    }
    // Parts were made in the order mainBundle, activityStore, deviceHome, sharedURLSession, yet
    // they are released in this fixed order instead.
    EXPECT_EQ(ends,
              (std::vector<std::string>{"activityStore", "sharedURLSession", "mainBundle", "deviceHome"}));
}

}  // namespace
}  // namespace device
