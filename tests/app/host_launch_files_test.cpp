// tarn-host launched with a hostile file in place of one it reads at start: the device profile, an
// installed update's manifest, the cloud-service options. It starts, or refuses with one clear line;
// it never hangs and is never ended by a signal. (Each run is bounded by runHostProgram's 30 seconds;
// a launch takes well under one second.)
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/services/digest.hpp"
#include "tests/app/host_run.hpp"
#include "tests/support/binary_plist.hpp"
#include "tests/support/hostile_property_lists.hpp"

namespace {

using namespace tarn::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

constexpr const char* kShippedScript = R"(
AppRegistry.registerComponent('Tarn', () => () => {});
console.log('the shipped bundle ran');
)";
constexpr const char* kUpdateScript = R"(
AppRegistry.registerComponent('Tarn', () => () => {});
console.log('the update ran');
)";

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// An installed update whose script is genuine and whose manifest holds `label` (binary): with an
// ordinary label the update runs.
void installUpdate(const fs::path& home, const std::string& label) {
    const fs::path folder = home / "updates" / "u1";
    writeFile(folder / "main.jsbundle", kUpdateScript);
    const std::string script = kUpdateScript;
    tarn::testing::BinaryPlist plist;
    const auto top = plist.reserve();
    plist.setDict(
        top, {{plist.ascii("label"), plist.ascii(label)},
              {plist.ascii("sha256"),
               plist.ascii(services::sha256Hex({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}))},
              {plist.ascii("installedAt"), plist.integer(1000)}});
    writeFile(folder / "manifest.plist", plist.bytes());
}

struct LaunchFile {
    const char* name;
    // Writes the hostile file, given the main bundle and the device home.
    std::function<void(const fs::path& bundle, const fs::path& home)> place;
    bool starts;
    std::string printed;  // part of the output; for a refusal, of its one line
};

void PrintTo(const LaunchFile& launchFile, std::ostream* out) { *out << launchFile.name; }

void writeCloudOptions(const fs::path& bundle, const std::string& bytes) {
    // Both, whichever the build's environment picks.
    writeFile(bundle / "GoogleService-Info.plist", bytes);
    writeFile(bundle / "GoogleService-Info-debug.plist", bytes);
}

const LaunchFile launchFiles[] = {
    {"DeviceProfileFifo", [](const fs::path&, const fs::path& home) { ::mkfifo((home / "device.json").c_str(), 0600); },
     false, "invalid device profile"},
    {"DeviceProfileLinkToDevZero",
     [](const fs::path&, const fs::path& home) { fs::create_symlink("/dev/zero", home / "device.json"); }, false,
     "not a regular file (a character device)"},
    {"DeviceProfileOver64KB",
     [](const fs::path&, const fs::path& home) {
         writeFile(home / "device.json", R"({"pad": ")" + std::string(70'000, 'x') + "\"}");
     },
     false, "larger than 65536 bytes"},
    {"DeviceProfileHugeNumber",
     [](const fs::path&, const fs::path& home) {
         writeFile(home / "device.json", R"({"brightness": 100000000000000000000})");
     },
     true, "the shipped bundle ran"},
    {"UpdateManifestStringWithNul",
     [](const fs::path&, const fs::path& home) { installUpdate(home, std::string("u1\0x", 4)); }, true,
     "not a usable property list: a string holds a NUL character"},
    {"UpdateManifestSharedReferences",
     [](const fs::path&, const fs::path& home) {
         writeFile(home / "updates" / "u1" / "main.jsbundle", kUpdateScript);
         writeFile(home / "updates" / "u1" / "manifest.plist", tarn::testing::sharedReferences());
     },
     true, "expand beyond 32768 nodes"},
    {"CloudOptionsNested20000",
     [](const fs::path& bundle, const fs::path&) { writeCloudOptions(bundle, tarn::testing::nestedXml(20'000)); }, true,
     "too deeply nested"},
    {"CloudOptionsStringWithNul",
     [](const fs::path& bundle, const fs::path&) { writeCloudOptions(bundle, tarn::testing::binaryStringWithNul()); },
     true, "a string holds a NUL character"},
};

class HostileLaunchFile : public TarnHost, public ::testing::WithParamInterface<LaunchFile> {};

TEST_P(HostileLaunchFile, StartsOrRefusesWithOneLine) {
    writeBundle(kShippedScript);
    fs::create_directories(folder_ / "home");
    GetParam().place(folder_ / "bundle", folder_ / "home");
    const HostRun run = runHost();
    ASSERT_NE(run.status, -1) << "ended by a signal";
    ASSERT_NE(run.status, 124) << "still running after 30 seconds";
    EXPECT_THAT(run.output, HasSubstr(GetParam().printed));
    EXPECT_THAT(run.output, Not(HasSubstr("the update ran")));
    if (GetParam().starts) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("the shipped bundle ran"));
    } else {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_THAT(run.output, HasSubstr("device.json"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileLaunchFile, ::testing::ValuesIn(launchFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// The update of the table with an ordinary label: it runs, so the table's refusals are the label's.
TEST_F(TarnHost, AnUpdateWithAnOrdinaryManifestRuns) {
    writeBundle(kShippedScript);
    installUpdate(folder_ / "home", "u1");
    const HostRun run = runHost();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("the update ran"));
}

}  // namespace
