/*
 * Runs resolveDeviceHome over each starting state of the home path (a folder, nothing, or a plain
 * file) under each MissingHome policy. It checks either the resolved path or the exact error text.
 * A case with a null error must resolve to the path as a directory. A case with an error must
 * leave the path as it found it, creating or removing nothing.
 */
#include "platform/foundation/files/device_home.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace foundation {
namespace {

using tarn::testing::TempDir;

struct HomeCase {
    const char* name;
    // What the test places at the home path before calling resolveDeviceHome.
    enum class Found { folder, nothing, file } found;
    MissingHome missing;
    const char* error;  // null: the home resolves
};

class DeviceHome : public testing::TestWithParam<HomeCase> {};

TEST_P(DeviceHome, IsMadeOnlyWhenTheCallerSetsTheDeviceUp) {
    const HomeCase& c = GetParam();
    TempDir folder;
    const std::filesystem::path home = folder.path() / "device";
    if (c.found == HomeCase::Found::folder) {
        std::filesystem::create_directory(home);
    } else if (c.found == HomeCase::Found::file) {
        // A regular file at the home path, which both policies must reject rather than replace.
        std::ofstream(home) << "not a folder";
    }
    const auto resolved = resolveDeviceHome(home, c.missing);
    if (c.error != nullptr) {
        ASSERT_FALSE(resolved);
        // Messages follow one pattern: "device home ", the path, a space, then the case's reason,
        // e.g. "device home /tmp/x/device does not exist".
        EXPECT_EQ(resolved.error().message, "device home " + home.string() + " " + c.error);
        // A failed call changes nothing: the path exists afterwards exactly when the test put
        // something there.
        EXPECT_EQ(std::filesystem::exists(home), c.found != HomeCase::Found::nothing);
        return;
    }
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(resolved.value(), home);
    EXPECT_TRUE(std::filesystem::is_directory(home));
    // Permissions are checked only for a folder the call made itself; a folder that was already
    // there keeps the mode create_directory gave it.
    if (c.found == HomeCase::Found::nothing) {
        EXPECT_EQ(std::filesystem::status(home).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
}

using Found = HomeCase::Found;

// Six cases cover all three starting states under both policies. refuse differs from create only
// when nothing is there, and a file fails under either.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceHome,
    testing::Values(HomeCase{"MadeWhenMissing", Found::nothing, MissingHome::create, nullptr},
                    HomeCase{"RefusedWhenMissing", Found::nothing, MissingHome::refuse, "does not exist"},
                    HomeCase{"ExistingIsUsed", Found::folder, MissingHome::create, nullptr},
                    HomeCase{"ExistingIsUsedByAReader", Found::folder, MissingHome::refuse, nullptr},
                    HomeCase{"AFileIsNoHome", Found::file, MissingHome::create, "is not a folder"},
                    HomeCase{"AFileIsNoHomeForAReader", Found::file, MissingHome::refuse, "is not a folder"}),
    [](const testing::TestParamInfo<HomeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace foundation
