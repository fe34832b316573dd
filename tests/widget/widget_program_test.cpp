// Runs the real tarn-widget on temporary device homes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "platform/device/device_context.hpp"
#include "platform/activitykit/activity.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "tests/support/image_fixtures.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/widget/widget_run.hpp"

namespace tarn::widget {
namespace {

namespace fs = std::filesystem;
using testing::PNGSize;
using testing::pngSize;
using testing::ProgramRun;
using testing::readFile;
using testing::runProgram;

// What a picture of each presentation may measure, in pixels at scale 3.
void expectPlausiblePicture(const fs::path& file, std::string_view presentation) {
    // Names the file in any failure message, since one call checks many pictures.
    SCOPED_TRACE(file.string());
    const auto size = pngSize(file);
    ASSERT_TRUE(size) << "not a PNG";
    // Lock-screen pictures are 1080 pixels wide and expanded ones 1110, that is 360 and 370 points
    // at scale 3. Their heights lie from 108 to 480 pixels. Compact pictures are 108 pixels (36
    // points) high and 108 to 360 pixels wide.
    if (presentation == "lock-screen" || presentation == "expanded") {
        EXPECT_EQ(size->width, presentation == "lock-screen" ? 1080u : 1110u);
        EXPECT_GE(size->height, 108u);
        EXPECT_LE(size->height, 480u);
    } else {
        EXPECT_EQ(size->height, 108u);
        EXPECT_GE(size->width, 108u);
        EXPECT_LE(size->width, 360u);
    }
}

// The four presentations in the order the program prints their pictures for each activity; each is
// also the suffix of a picture's file name.
const std::array<std::string_view, 4> kPresentationNames = {"lock-screen", "expanded", "compact-leading",
                                                            "compact-trailing"};

class WidgetProgram : public ::testing::Test {
protected:
    // Creates the home before each test and points the in-process device home at it, so activities
    // requested here land in the store that the program then reads.
    void SetUp() override {
        fs::create_directories(home());
        foundation::setDeviceHome(home());
    }

    fs::path home() const { return scratch_.path() / "home"; }
    fs::path out() const { return scratch_.path() / "pictures"; }

    // Puts --home and --out first, ahead of the test's own arguments, and runs the program with
    // the scratch folder.
    ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home().string(), "--out", out().string()});
        return runProgram(args, scratch_.path());
    }

    // Requests an activity in the current home with the given content data and returns its id,
    // which the program uses as the stem of that activity's picture names.
    static std::string request(const std::string& data) {
        using Activity = activitykit::Activity<CountdownTimerWidgetAttributes>;
        return Activity::request(CountdownTimerWidgetAttributes{},
                                 {CountdownTimerWidgetAttributes::ContentState(data), std::nullopt, 0})
            .id();
    }

    // Encodes an activity with fixed texts and buttons. Its cover defaults to a file name that the
    // container does not hold.
    static std::string document(ActivityType type, std::int64_t nextReleaseTs,
                                const std::string& cover = "missing-cover.jpg") {
        return encodeActivityState(ActivityState(
            type, SeriesEntry{"The Glass Orchard", cover, nextReleaseTs, 3, "s-1"},
            ButtonEntry{std::nullopt, "Continue", "tarn://continue"}, ButtonEntry{std::nullopt, "Read", "tarn://read"},
            ButtonEntry{std::nullopt, "Another", "tarn://another"}, TranslationKeys{}, RewardsTranslationKeys{}));
    }

    tarn::testing::TempDir scratch_;
    device::ScopedDeviceContext device_;
};

TEST_F(WidgetProgram, DrawsEveryPresentationOfEveryRunningActivity) {
    const std::int64_t now = unixMilliseconds(foundation::Date::now());
    const std::int64_t hour = 3'600'000;
    // Five activities: the four situations, an hour on either side of now, and one with cut-off
    // JSON content, which the program draws from the default state while reporting the decode
    // failure on stderr.
    const std::vector<std::string> ids = {
        request(document(ActivityType::countdown, now + hour)),  // locked
        request(document(ActivityType::countdown, now - hour)),  // unlocked
        request(document(ActivityType::rewards, now + hour)),    // rewards running
        request(document(ActivityType::rewards, now - hour)),    // time over
        request("{\"type\": \"countdown\""),                     // does not decode: the default state
    };

    const ProgramRun result = run({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each activity yields one output line per presentation. Five activities times four
    // presentations gives 20 lines, ordered by activity and then by presentation, which the loop
    // below walks in step.
    ASSERT_EQ(result.lines.size(), ids.size() * kPresentationNames.size());
    std::size_t line = 0;
    for (const auto& id : ids) {
        for (const auto presentation : kPresentationNames) {
            const fs::path expected = out() / (id + "-" + std::string(presentation) + ".png");
            EXPECT_EQ(result.lines[line++], expected.string());
            expectPlausiblePicture(expected, presentation);
        }
    }
    // The countdowns still running show the 61-point compact countdown; the others a read link.
    const auto trailingWidth = [&](const std::string& id) {
        return pngSize(out() / (id + "-compact-trailing.png")).value_or(PNGSize{}).width;
    };
    // At scale 3 the 61-point compact countdown is 183 pixels wide. The unlocked countdown shows a
    // link instead, and the time-over rewards link must be narrower than the countdown's link.
    EXPECT_EQ(trailingWidth(ids[0]), 61u * 3);
    EXPECT_EQ(trailingWidth(ids[2]), 61u * 3);
    EXPECT_NE(trailingWidth(ids[1]), 61u * 3);
    EXPECT_LT(trailingWidth(ids[3]), trailingWidth(ids[1])) << "the rewards link is the smaller";
    EXPECT_NE(result.err.find("Failed to decode ActivityState"), std::string::npos);
}

// With no store in the home, the program exits 0 with no pictures, and the home must stay empty:
// looking for the store must not create one.
TEST_F(WidgetProgram, AHomeWithoutAStoreHasNothingToDrawAndGetsNoStore) {
    const ProgramRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.err, "tarn-widget: nothing to draw: " + home().string() + " holds no activity store\n");
    EXPECT_TRUE(fs::is_empty(home())) << "no store, nothing else either";
}

TEST_F(WidgetProgram, AStoreWithoutActivitiesHasNothingToDraw) {
    using Activity = activitykit::Activity<CountdownTimerWidgetAttributes>;
    auto activity = Activity::request(CountdownTimerWidgetAttributes{},
                                      {CountdownTimerWidgetAttributes::ContentState("{}"), std::nullopt, 0});
    // Ending the only activity at once leaves a store with nothing running, which gets a message
    // of its own, distinct from having no store at all.
    ASSERT_TRUE(activity.end(std::nullopt, activitykit::ActivityUIDismissalPolicy::immediate));
    const ProgramRun result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.err, "tarn-widget: nothing to draw: no activity is running\n");
}

// Calls runProgram directly to pass a home other than the fixture's. A missing home fails with
// exit code 1, and the program must not create it.
TEST_F(WidgetProgram, AHomeThatDoesNotExistIsAnErrorAndIsNotMade) {
    const fs::path missing = scratch_.path() / "no-such-home";
    const ProgramRun result = runProgram({"--home", missing.string(), "--out", out().string()}, scratch_.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.err, "tarn-widget: device home " + missing.string() + " does not exist\n");
    EXPECT_FALSE(fs::exists(missing));
}

// Every item below `folder` with its size and modification time, except the store's write-ahead log
// and shared-memory index, which SQLite keeps up to date for every reader.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> itemsBelow(const fs::path& folder) {
    // Keyed by path relative to folder. Folders record size 0, so for them only the write time is
    // compared.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> items;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (name.ends_with("-wal") || name.ends_with("-shm")) {
            continue;
        }
        items[name] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    }
    return items;
}

// The abandoned download's write time is set back 25 hours, past a day, so any removal of old
// downloads during drawing would change the listing and fail the comparison.
TEST_F(WidgetProgram, DrawingWritesNothingInTheDeviceHome) {
    // The home as the host leaves it: a running activity whose cover it downloaded, and a download
    // it abandoned a day ago in the container's temporary items.
    const fs::path container = home() / "AppGroups" / appGroupIdentifier();
    const fs::path temporaryItems = container / foundation::kTemporaryItemsFolderName;
    fs::create_directories(temporaryItems);
    ASSERT_TRUE(tarn::testing::writeQuadrantPNG(container / "cover.png", 60, 90, tarn::testing::kFourColours));
    std::ofstream(temporaryItems / "Download_old.tmp") << "partial";
    fs::last_write_time(temporaryItems / "Download_old.tmp", fs::file_time_type::clock::now() - std::chrono::hours(25));
    request(document(ActivityType::countdown, unixMilliseconds(foundation::Date::now()) + 3'600'000, "cover.png"));
    const auto before = itemsBelow(home());

    const ProgramRun result = run({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.lines.size(), kPresentationNames.size());
    // The whole listing, sizes and write times included, must match: drawing may read the home but
    // never write to it.
    EXPECT_EQ(itemsBelow(home()), before);
}

TEST_F(WidgetProgram, DocumentThatDoesNotDecodeIsDrawnFromTheDefaultState) {
    const fs::path file = scratch_.path() / "broken.json";
    std::ofstream(file) << "\xff\xfe not json at all {";
    request(document(ActivityType::countdown, 0));  // the store is not read

    // The store holds a running activity, yet only the four pictures of the document appear, named
    // after the file's stem, broken; --document replaces the store as the input.
    const ProgramRun result = run({"--document", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.lines.size(), kPresentationNames.size());
    for (std::size_t i = 0; i < kPresentationNames.size(); ++i) {
        const fs::path expected = out() / ("broken-" + std::string(kPresentationNames[i]) + ".png");
        EXPECT_EQ(result.lines[i], expected.string());
        expectPlausiblePicture(expected, kPresentationNames[i]);
    }
    EXPECT_NE(result.err.find("Failed to decode ActivityState"), std::string::npos);
}

// One start failure: extra arguments, an optional device profile body, and a piece of text that
// stderr must contain.
struct StartFailure {
    const char* name;
    std::vector<std::string> args;  // after --home and --out; "@" stands for the scratch folder
    const char* deviceJSON;         // written when not null
    const char* message;            // part of the error
};

class WidgetProgramStart : public WidgetProgram, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(WidgetProgramStart, FailsWithAClearErrorAndDrawsNothing) {
    const StartFailure& c = GetParam();
    // A device.json is written only for the profile case, and after the refusal it must be byte
    // for byte what was written.
    if (c.deviceJSON != nullptr) {
        std::ofstream(home() / "device.json") << c.deviceJSON;
    }
    std::vector<std::string> args;
    for (const auto& arg : c.args) {
        args.push_back(arg == "@" ? scratch_.path().string() : arg);
    }
    const ProgramRun result = run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.lines.empty());
    // rfind from position 0 checks that stderr begins with the program's prefix.
    EXPECT_EQ(result.err.rfind("tarn-widget: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.deviceJSON != nullptr) {
        EXPECT_EQ(readFile(home() / "device.json"), c.deviceJSON) << "left as it was";
    }
}

// A missing document and a missing bundle are reported by their paths; a folder given as the
// document and a profile with a bad systemVersion are reported by the given texts.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WidgetProgramStart,
    ::testing::Values(StartFailure{"MissingDocument", {"--document", "/nonexistent/doc.json"}, nullptr,
                                   "/nonexistent/doc.json"},
                      StartFailure{"DocumentIsAFolder", {"--document", "@"}, nullptr, "not a file"},
                      StartFailure{"InvalidDeviceProfile", {}, "{\"systemVersion\": 16}", "systemVersion"},
                      StartFailure{"MissingMainBundle", {"--main-bundle", "/nonexistent/bundle"}, nullptr,
                                   "/nonexistent/bundle"}),
    [](const auto& param) { return std::string(param.param.name); });

// The device profile loader the host uses: a profile that is no small regular file is refused at
// once, never read to its end (a FIFO would block the start, /dev/zero would never end).
TEST_F(WidgetProgram, ADeviceProfileThatIsNoSmallRegularFileIsRefused) {
    const fs::path profile = home() / "device.json";
    // Each case turns the profile path into something other than a small regular file and expects
    // the exact reason. The limit is 65536 bytes, so 64 × 1024 + 1 spaces is one byte over it.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0); }, "not a regular file (a FIFO)"},
        {[&] { fs::create_symlink("/dev/zero", profile); }, "not a regular file (a character device)"},
        {[&] { std::ofstream(profile) << std::string(64 * 1024 + 1, ' '); }, "larger than 65536 bytes"},
    };
    for (const auto& [make, reason] : cases) {
        // Clears the previous case's FIFO, link or file; on the first pass there is nothing to
        // remove.
        fs::remove(profile);
        make();
        const ProgramRun result = run({});
        EXPECT_EQ(result.exitCode, 1) << reason;
        EXPECT_EQ(result.err, "tarn-widget: invalid device profile " + profile.string() + ": " + reason + "\n");
    }
}

// Info.plist (the log subsystem) and Tarn.entitlements (the covers' container) holding a NUL: each
// is reported with its path, and the activity is drawn all the same.
TEST_F(WidgetProgram, BundleFilesHoldingANulAreReportedAndTheActivityIsDrawn) {
    // Copies the resources into a scratch bundle, so the two files can be replaced without
    // touching the source tree.
    const fs::path bundle = scratch_.path() / "bundle";
    fs::copy(TARN_SOURCE_DIR "/resources", bundle, fs::copy_options::recursive);
    const auto plist = [](const std::string& body) { return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>"; };
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps the embedded NUL and the x after it; a plain
    // literal would end at the NUL.
    std::ofstream(bundle / "Info.plist", std::ios::binary)
        << plist("<key>CFBundleIdentifier</key><string>app.tarn\0x</string>"s);
    std::ofstream(bundle / "Tarn.entitlements", std::ios::binary)
        << plist("<key>com.apple.security.application-groups</key><array><string>group.app.tarn\0x</string></array>"s);
    request(document(ActivityType::countdown, unixMilliseconds(foundation::Date::now()) + 3'600'000));

    const ProgramRun result = run({"--main-bundle", bundle.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.lines.size(), kPresentationNames.size());
    // Both damaged files are reported by full path, yet the run exits 0 and writes all four
    // pictures.
    for (const char* file : {"Info.plist", "Tarn.entitlements"}) {
        EXPECT_NE(result.err.find("property list: " + (bundle / file).string() + " is not a usable property list"),
                  std::string::npos)
            << result.err;
    }
}

// A file already standing where the picture folder goes means the folder cannot be made, and the
// program exits 1.
TEST_F(WidgetProgram, PictureFolderThatIsAFileIsAnError) {
    fs::create_directories(out().parent_path());
    std::ofstream(out()) << "a file";
    const ProgramRun result = run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot make the picture folder"), std::string::npos) << result.err;
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the picture folder
    int exitCode;
    const char* said;  // part of what the program prints
};

class WidgetCommandLine : public WidgetProgram, public ::testing::WithParamInterface<CommandLineCase> {};

// Builds the arguments without the fixture's --out, so each case controls that option itself.
// Usage errors exit 2, and --help exits 0.
TEST_P(WidgetCommandLine, AWrongOneAnswersTheUsageStatus) {
    const CommandLineCase& c = GetParam();
    std::vector<std::string> args = {"--home", home().string()};
    for (const auto& arg : c.args) {
        args.push_back(arg == "@" ? out().string() : arg);
    }
    const ProgramRun result = runProgram(args, scratch_.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Joins stderr with the printed lines, so the expected text is found whether the program
    // printed it on stderr or on stdout.
    std::string said = result.err;
    for (const auto& line : result.lines) {
        said += line + "\n";
    }
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // Whatever the arguments, the picture folder is never created, even where the case names it as
    // --out.
    EXPECT_FALSE(fs::exists(out())) << "nothing drawn";
}

// Each usage error names the option or argument at fault, and the help text mentions --document.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WidgetCommandLine,
    ::testing::Values(CommandLineCase{"OutIsRequired", {}, 2, "--out"},
                      CommandLineCase{"OptionWithoutItsValue", {"--out"}, 2, "--out"},
                      CommandLineCase{"UnknownOption", {"--out", "@", "--frobnicate"}, 2, "--frobnicate"},
                      CommandLineCase{"StrayArgument", {"--out", "@", "extra"}, 2, "extra"},
                      CommandLineCase{"HelpIsNoError", {"--help"}, 0, "--document"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::widget
