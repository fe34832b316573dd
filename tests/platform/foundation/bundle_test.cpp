/*
 * Checks that the main bundle reads its identifier and resources from whichever directory it was
 * last pointed at, and that a device home is created with owner-only permissions. Each MainBundle
 * test sets the resource path before reading, because every call to Bundle::main() reaches the
 * same bundle, so a path set by one test is still there for the next.
 */
#include "platform/foundation/bundle.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/device_home.hpp"

namespace foundation {
namespace {

TEST(MainBundle, FindsResourcesAndTheShippedIdentifier) {
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "app.tarn");
    EXPECT_TRUE(Bundle::main().pathForResource("Info", "plist"));
    EXPECT_FALSE(Bundle::main().pathForResource("Missing", "plist"));
}

TEST(MainBundle, HasNoIdentifierWithoutInfoPlist) {
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/tests");
    EXPECT_EQ(Bundle::main().bundleIdentifier(), std::nullopt);
}

TEST(DeviceHome, IsCreatedPrivateFromTheFlag) {
    const auto base = std::filesystem::temp_directory_path() / ("tarn-home-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    const auto home = resolveDeviceHome(base / "device");
    ASSERT_TRUE(home) << home.error().message;
    const auto perms = std::filesystem::status(home.value()).permissions();
    // Masking with perms::all keeps only the nine permission bits, so the home must be exactly rwx
    // for the owner and nothing else, 0700.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace foundation
