/*
 * Tests the device profile, a JSON object whose known keys override built-in defaults, along with
 * the version parser and the current profile that ProcessInfo reports. parseDeviceProfile works on
 * text alone. readDeviceProfile reads a path and parses it, giving the defaults when no file is
 * there. loadDeviceProfile reads deviceProfilePath() and makes the result current only when it is
 * valid. setCurrentDeviceProfile refuses a profile whose systemVersion does not parse and keeps
 * the previous one. The reader also refuses anything that is not a regular file of at most 65536
 * bytes.
 */
#include "platform/foundation/files/device_profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/process_info.hpp"
#include "tests/support/temp_dir.hpp"

namespace foundation {
namespace {

// Fixture giving each test its own device context and temporary folder, which SetUp makes the
// device home before any test body asks for deviceProfilePath().
class DeviceProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        setDeviceHome(home_);
    }
    void write(std::string_view text) {
        // Binary mode writes the text byte for byte, so the exact-size case below comes out at the
        // intended length.
        std::ofstream(deviceProfilePath(), std::ios::binary) << text;
    }
    // Declared first, so it is built before and destroyed after the temporary folder.
    device::ScopedDeviceContext device_;
    tarn::testing::TempDir temp_;
    // Initialised from temp_, which must stay declared above it because members are built in
    // declaration order.
    std::filesystem::path home_ = temp_.path();
};

TEST_F(DeviceProfileFile, MissingFileGivesTheDefaults) {
    // With no file at the path, reading yields the defaults instead of an error.
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().systemVersion, "17.0");
    EXPECT_FALSE(profile.value().isiOSAppOnMac);
    // 0.5 is exact in binary, so EXPECT_EQ on the double is sound.
    EXPECT_EQ(profile.value().brightness, 0.5);
    EXPECT_FALSE(profile.value().isCaptured);
    EXPECT_TRUE(profile.value().liveActivitiesEnabled);
    EXPECT_FALSE(std::filesystem::exists(deviceProfilePath())) << "reading never creates the file";
}

TEST_F(DeviceProfileFile, EveryKeyReplacesItsDefault) {
    // The unknown key somethingElse, with an array value, is ignored rather than rejected.
    write(R"({"systemVersion": "16.1", "isiOSAppOnMac": true, "brightness": 0.25,
              "isCaptured": true, "liveActivitiesEnabled": false, "somethingElse": [1, 2]})");
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().systemVersion, "16.1");
    EXPECT_TRUE(profile.value().isiOSAppOnMac);
    EXPECT_EQ(profile.value().brightness, 0.25);
    EXPECT_TRUE(profile.value().isCaptured);
    EXPECT_FALSE(profile.value().liveActivitiesEnabled);
}

TEST_F(DeviceProfileFile, MissingKeysKeepTheirDefaults) {
    // Only isCaptured is given; every other field must keep the default checked in
    // MissingFileGivesTheDefaults.
    write(R"({"isCaptured": true})");
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_TRUE(profile.value().isCaptured);
    EXPECT_EQ(profile.value().systemVersion, "17.0");
    EXPECT_EQ(profile.value().brightness, 0.5);
    EXPECT_TRUE(profile.value().liveActivitiesEnabled);
}

TEST(DeviceProfileBrightness, AnyNumberIsKeptAsItIs) {
    // brightness takes any JSON number with no range check: negatives and values above 1 pass
    // through unchanged.
    for (const auto& [json, expected] : std::vector<std::pair<std::string, double>>{
             {R"({"brightness": 1})", 1.0},
             {R"({"brightness": 0})", 0.0},
             {R"({"brightness": -3})", -3.0},
             {R"({"brightness": 2.75})", 2.75},
             {R"({"brightness": 1e-3})", 0.001},
             {R"({"brightness": 18446744073709551615})", 18446744073709551615.0},
             // Beyond every 64-bit integer, still JSON numbers: the nearest double.
             {R"({"brightness": 18446744073709551616})", 18446744073709551616.0},
             {R"({"brightness": 100000000000000000000})", 1e20},
             {R"({"brightness": -9223372036854775809})", -9223372036854775808.0},
             {R"({"brightness": 123456789012345678901234567890})", 123456789012345678901234567890.0},
             {R"({"pad": [1, -2, 3.5e1, 40E-1], "brightness": 100000000000000000000})", 1e20},
         }) {
        // For 2^64−1 (18446744073709551615) no exact double exists. The parsed value and the
        // literal on the right both round to 2^64, so EXPECT_EQ compares equal numbers. Integers
        // past the 64-bit range are likewise kept as their nearest double rather than refused.
        const auto profile = parseDeviceProfile(json);
        ASSERT_TRUE(profile) << json << ": " << profile.error().message;
        EXPECT_EQ(profile.value().brightness, expected) << json;
    }
}

TEST(DeviceProfileBrightness, AHugeNumberLeavesTheTextsAsTheyAre) {
    // A number too large for any 64-bit integer must not disturb the strings around it. The
    // escaped quote in "a" and the systemVersion text must both come through intact.
    const auto profile =
        parseDeviceProfile(R"({"a": "\" 5", "systemVersion": "17", "brightness": 100000000000000000000})");
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().systemVersion, "17");
    EXPECT_EQ(profile.value().brightness, 1e20);
}

TEST_F(DeviceProfileFile, LoadingAnInvalidFileKeepsTheCurrentProfileAndTheFile) {
    // Makes 16.4 current first, so the test can tell whether the failed load replaced it; the
    // other fields keep their defaults.
    ASSERT_TRUE(setCurrentDeviceProfile(DeviceProfile{.systemVersion = "16.4"}));
    const std::string text = R"({"brightness": "bright"})";
    write(text);
    // A text where brightness needs a number makes the whole load fail.
    const auto status = loadDeviceProfile();
    ASSERT_FALSE(status);
    // The error names both the file (device.json) and the offending key.
    EXPECT_NE(status.error().message.find("device.json"), std::string::npos) << status.error().message;
    EXPECT_NE(status.error().message.find("brightness"), std::string::npos) << status.error().message;
    EXPECT_EQ(currentDeviceProfile().systemVersion, "16.4");
    std::ifstream in(deviceProfilePath(), std::ios::binary);
    // The failed load neither rewrote nor removed the file: its bytes still match what was
    // written.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(DeviceProfileFile, LoadingMakesTheProfileCurrent) {
    write(R"({"systemVersion": "16.2.1", "isiOSAppOnMac": true})");
    ASSERT_TRUE(loadDeviceProfile());
    // After a successful load, ProcessInfo reports "16.2.1" split into major 16, minor 2 and patch
    // 1.
    EXPECT_EQ(ProcessInfo::processInfo().operatingSystemVersion(), (OperatingSystemVersion{16, 2, 1}));
    EXPECT_TRUE(ProcessInfo::processInfo().isiOSAppOnMac());
}

TEST_F(DeviceProfileFile, AnUnreadableFileIsAnError) {
    std::filesystem::create_directory(deviceProfilePath());  // a folder cannot be read as a file
    // Unlike a missing file, a path that exists but cannot be read is an error, not the defaults.
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_FALSE(profile);
    EXPECT_NE(profile.error().message.find("cannot read the device profile"), std::string::npos)
        << profile.error().message;
}

// A device.json that is no small regular file: refused at once, never read to its end.
struct HostileProfileFile {
    const char* name;
    // Creates the hostile item at the path it is given.
    std::function<void(const std::filesystem::path&)> make;
    // The text expected after "invalid device profile <path>: ".
    const char* reason;
};

// Adds a parameter to the device-home fixture, so each hostile case gets a fresh home of its own.
class HostileDeviceProfile : public DeviceProfileFile, public ::testing::WithParamInterface<HostileProfileFile> {};

TEST_P(HostileDeviceProfile, IsAnInvalidDeviceProfile) {
    // A failed ASSERT inside make only returns from the lambda; the test then continues and fails
    // on the checks below.
    GetParam().make(deviceProfilePath());
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_FALSE(profile);
    // Unlike the parse errors, these messages are matched in full.
    EXPECT_EQ(profile.error().message,
              "invalid device profile " + deviceProfilePath().string() + ": " + GetParam().reason);
}

// Three hostile shapes are covered: a FIFO, a symlink to /dev/zero (seen through the link as a
// character device), and a file over the size limit.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileDeviceProfile,
    ::testing::Values(HostileProfileFile{"Fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                                         "not a regular file (a FIFO)"},
                      HostileProfileFile{"LinkToDevZero",
                                         [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
                                         "not a regular file (a character device)"},
                      HostileProfileFile{"Over64KB",
                                         [](const auto& path) {
                                             // The pad alone is 65536 bytes, so with the JSON
                                             // around it the file is well past the 65536-byte
                                             // limit.
                                             std::ofstream(path) << R"({"brightness": 0.5, "pad": ")"
                                                                 << std::string(64 * 1024, 'x') << "\"}";
                                         },
                                         "larger than 65536 bytes"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DeviceProfileFile, A64KBFileIsRead) {
    const std::string start = R"({"brightness": 0.75, "pad": ")";
    // start, plus 65536 − start.size() − 2 padding bytes, plus the closing quote and brace, makes
    // exactly 65536 bytes: the largest size accepted.
    write(start + std::string(64 * 1024 - start.size() - 2, 'x') + "\"}");
    // Guards the arithmetic, since the test proves nothing about the boundary unless the file sits
    // exactly at the limit.
    ASSERT_EQ(std::filesystem::file_size(deviceProfilePath()), 64u * 1024);
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().brightness, 0.75);
}

TEST_F(DeviceProfileFile, ALinkToARegularFileIsFollowed) {
    std::ofstream(home_ / "elsewhere.json") << R"({"brightness": 0.25})";
    // A symlink to a regular file is followed, unlike the /dev/zero link above, so the type check
    // applies to the link's target.
    std::filesystem::create_symlink(home_ / "elsewhere.json", deviceProfilePath());
    const auto profile = readDeviceProfile(deviceProfilePath());
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().brightness, 0.25);
}

struct InvalidProfile {
    const char* name;
    const char* json;
    const char* mentions;  // a part the error message must contain
};

class InvalidDeviceProfile : public ::testing::TestWithParam<InvalidProfile> {};

TEST_P(InvalidDeviceProfile, IsAClearError) {
    // Matched by substring only, so the wording around the named part can change.
    const auto profile = parseDeviceProfile(GetParam().json);
    ASSERT_FALSE(profile);
    EXPECT_NE(profile.error().message.find(GetParam().mentions), std::string::npos) << profile.error().message;
}

// 1e400 is past the largest double (about 1.8e308) and counts as invalid JSON, unlike huge
// integers that still round to a double. A leading zero breaks JSON grammar. A key given twice is
// refused rather than letting the later one win. VersionJunk shows the version parser's message
// passed through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InvalidDeviceProfile,
    ::testing::Values(
        InvalidProfile{"EmptyText", "", "not valid JSON"},
        InvalidProfile{"NotJson", "systemVersion=17", "not valid JSON"},
        InvalidProfile{"TrailingComma", R"({"isCaptured": true,})", "not valid JSON"},
        InvalidProfile{"TrailingText", R"({} {})", "not valid JSON"},
        InvalidProfile{"InvalidUtf8", "{\"systemVersion\": \"\xff\"}", "not valid JSON"},
        InvalidProfile{"Array", "[]", "not a JSON object"}, InvalidProfile{"Text", R"("17.0")", "not a JSON object"},
        InvalidProfile{"Null", "null", "not a JSON object"},
        InvalidProfile{"VersionNumber", R"({"systemVersion": 17.0})", "\"systemVersion\" must be a text"},
        InvalidProfile{"VersionNull", R"({"systemVersion": null})", "\"systemVersion\" must be a text"},
        InvalidProfile{"VersionJunk", R"({"systemVersion": "seventeen"})",
                       "\"seventeen\" is not an operating-system version"},
        InvalidProfile{"MacFlagText", R"({"isiOSAppOnMac": "false"})", "\"isiOSAppOnMac\" must be true or false"},
        InvalidProfile{"MacFlagNumber", R"({"isiOSAppOnMac": 0})", "\"isiOSAppOnMac\" must be true or false"},
        InvalidProfile{"BrightnessText", R"({"brightness": "0.5"})", "\"brightness\" must be a number"},
        InvalidProfile{"BrightnessBool", R"({"brightness": true})", "\"brightness\" must be a number"},
        InvalidProfile{"BrightnessNull", R"({"brightness": null})", "\"brightness\" must be a number"},
        InvalidProfile{"BrightnessBeyondDoubles", R"({"brightness": 1e400})", "not valid JSON"},
        InvalidProfile{"LeadingZeroStaysInvalid", R"({"brightness": 01})", "not valid JSON"},
        InvalidProfile{"CapturedObject", R"({"isCaptured": {}})", "\"isCaptured\" must be true or false"},
        InvalidProfile{"EnabledNull", R"({"liveActivitiesEnabled": null})",
                       "\"liveActivitiesEnabled\" must be true or false"},
        InvalidProfile{"KeyTwice", R"({"isCaptured": true, "isCaptured": false})", "given more than once"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct VersionCase {
    const char* text;
    OperatingSystemVersion expected;
};

class VersionParsing : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionParsing, ReadsEveryPart) {
    // Missing parts become zero, so "17" reads as 17.0.0. Leading zeros are dropped, so "018.01"
    // reads as 18.1.0.
    const auto version = parseOperatingSystemVersion(GetParam().text);
    ASSERT_TRUE(version) << version.error().message;
    EXPECT_EQ(version.value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionParsing,
                         ::testing::Values(VersionCase{"16.1", {16, 1, 0}}, VersionCase{"16.2", {16, 2, 0}},
                                           VersionCase{"16.2.1", {16, 2, 1}}, VersionCase{"17", {17, 0, 0}},
                                           VersionCase{"17.0", {17, 0, 0}}, VersionCase{"018.01", {18, 1, 0}}));

class VersionJunk : public ::testing::TestWithParam<const char*> {};

TEST_P(VersionJunk, IsAClearError) {
    const auto version = parseOperatingSystemVersion(GetParam());
    ASSERT_FALSE(version);
    // Every rejection uses this one message, quoting the input and giving two valid examples.
    EXPECT_EQ(version.error().message,
              "\"" + std::string(GetParam()) + "\" is not an operating-system version (like \"17.0\" or \"16.2.1\")");
}

// Rejected inputs include empty text, empty parts ("16.", ".2", "16..2"), a fourth part,
// surrounding spaces, signs, non-digits, a comma, and a 20-digit part.
INSTANTIATE_TEST_SUITE_P(Versions, VersionJunk,
                         ::testing::Values("", "junk", "16.", ".2", "16..2", "16.2.1.0", " 16.2", "16.2 ", "-16",
                                           "+16", "16.x", "16,2", "99999999999999999999"));

TEST(ProcessInfoVersionTest, SixteenPointTwoOrLater) {
    // Versions compare part by part from major down. So 16.1.9 is below 16.2.0: the minor part
    // decides before patch is looked at.
    const OperatingSystemVersion required{16, 2, 0};
    for (const auto& [systemVersion, atLeast] : std::vector<std::pair<const char*, bool>>{
             {"15.9.9", false}, {"16.1", false}, {"16.1.9", false}, {"16.2", true},
             {"16.2.1", true}, {"17", true}, {"100.0", true}}) {
        // Opened inside the loop, so each pass sets its profile on a fresh device context.
        device::ScopedDeviceContext device;
        ASSERT_TRUE(setCurrentDeviceProfile(DeviceProfile{.systemVersion = systemVersion}));
        EXPECT_EQ(ProcessInfo::processInfo().isOperatingSystemAtLeastVersion(required), atLeast) << systemVersion;
    }
}

TEST(ProcessInfoVersionTest, AFreshDeviceHasTheDefaultProfile) {
    device::ScopedDeviceContext device;
    // These are the same defaults a missing profile file gives: 17.0.0 and not running as
    // isiOSAppOnMac.
    EXPECT_EQ(ProcessInfo::processInfo().operatingSystemVersion(), (OperatingSystemVersion{17, 0, 0}));
    EXPECT_FALSE(ProcessInfo::processInfo().isiOSAppOnMac());
}

TEST(CurrentDeviceProfile, RefusesAVersionThatDoesNotParse) {
    device::ScopedDeviceContext device;
    ASSERT_TRUE(setCurrentDeviceProfile(DeviceProfile{.systemVersion = "16.2"}));
    // The unparsable version is refused, and the previously current profile stays in place.
    EXPECT_FALSE(setCurrentDeviceProfile(DeviceProfile{.systemVersion = "sixteen"}));
    EXPECT_EQ(currentDeviceProfile().systemVersion, "16.2");
}

}  // namespace
}  // namespace foundation
