/*
 * Checks that the main bundle reads its identifier from the Info.plist under whatever resource
 * path a test gives it, and that resolveDeviceHome creates a missing home folder with owner-only
 * permissions. Each bundle test opens a device context first, then points Bundle::main() at a
 * folder, then queries it.
 */
#include "platform/foundation/files/bundle.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "tests/support/binary_plist.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace foundation {
namespace {

TEST(MainBundle, FindsResourcesAndTheShippedIdentifier) {
    device::ScopedDeviceContext device;
    // TARN_SOURCE_DIR is a string macro, so plain literal concatenation builds the path to the
    // shipped resources folder.
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "app.tarn");
    EXPECT_TRUE(Bundle::main().pathForResource("Info", "plist"));
    // A name the folder lacks gives a falsy result rather than an error.
    EXPECT_FALSE(Bundle::main().pathForResource("Missing", "plist"));
}

TEST(MainBundle, HasNoIdentifierWithoutInfoPlist) {
    device::ScopedDeviceContext device;
    // The tests folder is the no-Info.plist case here, so the identifier is nullopt rather than a
    // default.
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/tests");
    EXPECT_EQ(Bundle::main().bundleIdentifier(), std::nullopt);
}

TEST(MainBundle, AnInfoPlistThatIsNoUsablePropertyListIsReportedWithItsPath) {
    device::ScopedDeviceContext device;
    tarn::testing::TempDir bundle;
    const auto infoPlist = bundle.path() / "Info.plist";
    tarn::testing::BinaryPlist plist;
    const auto top = plist.reserve();
    // The value is 13 bytes with a NUL in the middle. The explicit length keeps string_view from
    // stopping at that NUL, so the plist really stores the embedded byte.
    plist.setDict(top, {{plist.ascii("CFBundleIdentifier"), plist.ascii(std::string_view("com.example\0x", 13))}});
    std::ofstream(infoPlist, std::ios::binary) << plist.bytes();
    Bundle::main().setResourcePath(bundle.path());
    tarn::testing::LogCapture captured;
    EXPECT_EQ(Bundle::main().bundleIdentifier(), std::nullopt) << "never the text before the NUL";
    EXPECT_THAT(captured.lines(),
                ::testing::ElementsAre("property list: " + infoPlist.string() +
                                       " is not a usable property list: a string holds a NUL character"));
    // The same failure also appears exactly once in the Diagnostic channel's capture.
    EXPECT_THAT(captured.lines(logging::Channel::Diagnostic), ::testing::SizeIs(1));
}

TEST(DeviceHome, IsCreatedPrivateFromTheFlag) {
    const tarn::testing::TempDir base;
    // Called without a MissingHome argument, and the folder is absent under the fresh base, so the
    // default must create it for the assertion to hold.
    const auto home = resolveDeviceHome(base.path() / "device");
    ASSERT_TRUE(home) << home.error().message;
    const auto perms = std::filesystem::status(home.value()).permissions();
    // Masking with perms::all drops any other bits, so the check is exactly read, write and
    // execute for the owner and nothing for group or others (0700).
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace foundation
