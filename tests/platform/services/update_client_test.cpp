/*
 * Tests UpdateClient::bundleURL, which picks the script bundle to run: the newest verified update
 * under the device home's updates folder, else main.jsbundle from the main bundle, else nothing.
 * The fixture points the device home and the main bundle at temporary folders and ships a
 * main.jsbundle. install() writes one update folder with a manifest.plist holding its label,
 * sha256, installedAt and an optional bundle path. Each test then calls bundleURL and checks both
 * the answer and the service log lines: the expected lines are the rejectUpdate lines for the
 * folders it refused, followed by one bundleURL line for what it chose.
 */
#include "platform/services/update_client.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/services/digest.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

// Hashes the text's bytes with sha256Hex, giving the form a manifest carries. install() uses it as
// the default sha256, so an untouched bundle verifies.
std::string hashOf(const std::string& text) {
    return sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Creates missing parent folders first, so a manifest in a new update folder, or a bundle at
// js/app.bundle, can be written in one call. Binary mode keeps the bytes exactly as they were
// hashed.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Describes one update folder for install(). script is the bundle text; installedAt ranks updates,
// and the tests expect the larger value to win. sha256 and bundle override the manifest's
// defaults, and writeBundle=false leaves the bundle file for the test to create or omit.
struct Install {
    std::string folder;
    std::string script = "render('update');";
    long long installedAt = 1000;
    std::optional<std::string> sha256 = std::nullopt;  // default: the script's own hash
    std::optional<std::string> bundle = std::nullopt;  // default: none given (main.jsbundle)
    bool writeBundle = true;
};

class UpdateClientTest : public testing::Test {
protected:
    // The device home and resource path are set before any test calls bundleURL. The shipped
    // main.jsbundle exists, so the fallback has a file to answer.
    void SetUp() override {
        foundation::setDeviceHome(home_.path());
        foundation::Bundle::main().setResourcePath(bundle_.path());
        writeFile(bundle_.path() / "main.jsbundle", "render('shipped');");
    }

    // Returns the path the bundle has, or would have. Callers compare it after fs::canonical,
    // because updates are expected to be answered by their resolved path.
    fs::path install(const Install& update) {
        const fs::path folder = home_.path() / "updates" / update.folder;
        const std::string bundleName = update.bundle.value_or("main.jsbundle");
        if (update.writeBundle) {
            writeFile(folder / bundleName, update.script);
        }
        std::string manifest = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                               "<key>label</key><string>" + update.folder + "</string>"
                               "<key>sha256</key><string>" + update.sha256.value_or(hashOf(update.script)) +
                               "</string><key>installedAt</key><integer>" + std::to_string(update.installedAt) +
                               "</integer>";
        // The bundle key is written only when one is given, so the default cases also check that a
        // manifest without it means main.jsbundle.
        if (update.bundle) {
            manifest += "<key>bundle</key><string>" + *update.bundle + "</string>";
        }
        writeFile(folder / "manifest.plist", manifest + "</dict></plist>");
        return folder / bundleName;
    }

    fs::path shipped() const { return bundle_.path() / "main.jsbundle"; }

    // Where the answered bundle lies; empty when there is none.
    static fs::path locationOf(const std::optional<runtime::ScriptBundle>& bundle) {
        return bundle ? bundle->url : fs::path();
    }

    // Members are built in this order and torn down in reverse, so the device context outlives the
    // temporary folders and the log capture.
    device::ScopedDeviceContext device_;
    tarn::testing::TempDir home_;
    tarn::testing::TempDir bundle_;
    // Collects the log lines written during the test; the tests read only the Service channel.
    tarn::testing::LogCapture capture_;
};

TEST_F(UpdateClientTest, WithoutUpdatesAnswersTheShippedBundle) {
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              std::vector<std::string>{"service=updates op=bundleURL source=main-bundle file=" +
                                       shipped().string()});
}

TEST_F(UpdateClientTest, AnswersAGoodUpdate) {
    const fs::path file = install({.folder = "v2"});
    // An update is compared by its canonical path, while the shipped bundle in the previous test
    // is compared as given.
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), fs::canonical(file));
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              std::vector<std::string>{"service=updates op=bundleURL source=update label=v2 file=" +
                                       fs::canonical(file).string()});
}

TEST_F(UpdateClientTest, AnUpdateIsAnsweredWithTheVeryTextThatWasChecked) {
    const fs::path file = install({.folder = "v2", .script = "render('checked');"});
    const auto bundle = UpdateClient::bundleURL();
    // The file changes after the check: the answer does not, so what runs is what was checked.
    writeFile(file, "steal();");
    ASSERT_TRUE(bundle.has_value());
    // text is the copy that bundleURL read while it checked the hash, so the later overwrite must
    // not show up here.
    EXPECT_EQ(bundle->text, std::optional<std::string>("render('checked');"));
    // The shipped bundle is answered by its location only; the runtime reads it.
    fs::remove_all(home_.path() / "updates");
    EXPECT_EQ(UpdateClient::bundleURL()->text, std::nullopt);
}

// staleHaveManifests picks what fills the 2000 stale folders: manifests with older installedAt and
// no bundle file, or empty folders.
struct CrowdCase {
    const char* name;
    friend void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }
    bool staleHaveManifests;  // older updates, else folders with nothing in them
};

class UpdateAmongMany : public UpdateClientTest, public testing::WithParamInterface<CrowdCase> {};

TEST_P(UpdateAmongMany, TheNewestGoodUpdateIsFoundAmongTwoThousandStaleFolders) {
    // Far more folders than one read of the directory returns, the newest good one among them in
    // whatever place the directory lists it.
    constexpr int stale = 2000;
    for (int i = 0; i < stale; ++i) {
        const std::string name = "stale-" + std::to_string(i);
        if (GetParam().staleHaveManifests) {
            // Stale installedAt values run from 1000 to 2999, all below m-newest's 900000, so
            // m-newest is the newest however the directory lists it.
            install({.folder = name, .installedAt = 1000 + i, .writeBundle = false});
        } else {
            fs::create_directories(home_.path() / "updates" / name);
        }
    }
    const fs::path newest = install({.folder = "m-newest", .script = "render('newest');", .installedAt = 900000});
    const auto bundle = UpdateClient::bundleURL();
    EXPECT_EQ(locationOf(bundle), fs::canonical(newest));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->text, std::optional<std::string>("render('newest');"));
    // Every folder was looked at: each stale one without a manifest got its line.
    const auto lines = capture_.lines(logging::Channel::Service);
    // With manifests, only the bundleURL line is expected: the older folders are never checked
    // once m-newest verifies, so they leave no rejection even without bundle files. Empty folders
    // have no manifest, so each one logs a line: 2000 plus the bundleURL line, 2001.
    EXPECT_EQ(lines.size(), GetParam().staleHaveManifests ? 1u : stale + 1u);
}

INSTANTIATE_TEST_SUITE_P(Crowds, UpdateAmongMany,
                         testing::Values(CrowdCase{"OlderUpdates", true}, CrowdCase{"EmptyFolders", false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(UpdateClientTest, NeverAnswersATamperedUpdate) {
    const fs::path file = install({.folder = "v2"});
    // Appending after install() makes the bundle's hash differ from the manifest's. Two lines are
    // expected: the rejection, then the fallback to the shipped bundle.
    std::ofstream(file, std::ios::app) << "steal();";
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    const auto lines = capture_.lines(logging::Channel::Service);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "service=updates op=rejectUpdate folder=v2 error=\"sha256 of main.jsbundle does not match the manifest\"");
}

TEST_F(UpdateClientTest, TakesTheNewestOfTwoGoodUpdates) {
    install({.folder = "b-old", .script = "old();", .installedAt = 1000});
    // installedAt 2000 beats 1000, so a-new is answered even though b-old was installed first.
    const fs::path newest = install({.folder = "a-new", .script = "new();", .installedAt = 2000});
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), fs::canonical(newest));
}

TEST_F(UpdateClientTest, FallsBackFromABadNewestUpdateToTheNewestGoodOne) {
    const fs::path older = install({.folder = "v1", .script = "old();", .installedAt = 1000});
    // Sixty-four zeros is a well-formed digest that does not match the hash of "new();". So v2,
    // though newer, is rejected and the older v1 answers. The rejection line comes first, then
    // v1's bundleURL line.
    install({.folder = "v2", .script = "new();", .installedAt = 2000, .sha256 = std::string(64, '0')});
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), fs::canonical(older));
    const auto lines = capture_.lines(logging::Channel::Service);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("service=updates op=rejectUpdate folder=v2 ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("service=updates op=bundleURL source=update label=v1 ")) << lines[1];
}

TEST_F(UpdateClientTest, ACustomBundleNameInsideTheFolderIsFine) {
    // A bundle path with a subfolder stays inside its update folder, and writeFile creates js/ for
    // it.
    const fs::path file = install({.folder = "v3", .bundle = "js/app.bundle"});
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), fs::canonical(file));
}

// A manifest that bundleURL must refuse, with the exact error its rejectUpdate line must carry.
struct RefusedCase {
    const char* name;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    Install update;
    const char* error;
};

class UpdateRefused : public UpdateClientTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(UpdateRefused, IsReportedAndTheShippedBundleAnswered) {
    // A file outside every update folder that hashes right: only the path check stands in its way.
    writeFile(home_.path() / "evil.js", "render('update');");
    install(GetParam().update);
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    const auto lines = capture_.lines(logging::Channel::Service);
    // Two lines: the rejection, then the fallback to the shipped bundle.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "service=updates op=rejectUpdate folder=" + GetParam().update.folder + " error=\"" +
                            GetParam().error + "\"");
}

// ParentPath climbs from updates/v1 to the home folder's evil.js, whose text is the default
// script, so its hash matches. AbsolutePath names a file outside the home. MissingBundle writes no
// bundle, and ShortDigest gives a three-digit digest.
INSTANTIATE_TEST_SUITE_P(
    Manifests, UpdateRefused,
    testing::Values(
        RefusedCase{"ParentPath", {.folder = "v1", .bundle = "../../evil.js", .writeBundle = false},
                    "bundle path leaves its update folder"},
        RefusedCase{"AbsolutePath", {.folder = "v1", .bundle = "/etc/hostname", .writeBundle = false},
                    "bundle path must be relative to its update folder"},
        RefusedCase{"MissingBundle", {.folder = "v1", .writeBundle = false}, "bundle file main.jsbundle is missing"},
        RefusedCase{"ShortDigest", {.folder = "v1", .sha256 = "abc"}, "manifest: sha256 is not 64 hexadecimal digits"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(UpdateClientTest, RefusesABundleThatIsNotARegularFileOfAFewMegabytes) {
    // A FIFO would block the read for good; a file past 64 MB is not a script bundle.
    install({.folder = "fifo", .installedAt = 3000, .writeBundle = false});
    // The test stops here if the FIFO cannot be made, since the rest would prove nothing.
    ASSERT_EQ(::mkfifo((home_.path() / "updates" / "fifo" / "main.jsbundle").c_str(), 0600), 0);
    install({.folder = "huge", .installedAt = 2000, .writeBundle = false});
    writeFile(home_.path() / "updates" / "huge" / "main.jsbundle", "");
    // Grows the empty file to 64 × 1024 × 1024 + 1 = 67108865 bytes, one past the 67108864 named
    // in the expected error.
    fs::resize_file(home_.path() / "updates" / "huge" / "main.jsbundle", 64 * 1024 * 1024 + 1);
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    const auto lines = capture_.lines(logging::Channel::Service);
    // Three lines: fifo, huge, then the fallback bundleURL line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "service=updates op=rejectUpdate folder=fifo error=\"bundle main.jsbundle is not a file\"");
    EXPECT_EQ(lines[1],
              "service=updates op=rejectUpdate folder=huge error=\"cannot read bundle main.jsbundle: larger than 67108864 "
              "bytes\"");
}

TEST_F(UpdateClientTest, RefusesABundleLinkedFromOutsideItsFolder) {
    writeFile(home_.path() / "evil.js", "render('update');");
    install({.folder = "v1", .bundle = "linked.js", .writeBundle = false});
    // The link's name lies inside v1, but it points at the home folder's evil.js, which hashes
    // right. The expected error shows that the path is judged by where it resolves.
    fs::create_symlink(home_.path() / "evil.js", home_.path() / "updates" / "v1" / "linked.js");
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    EXPECT_EQ(capture_.lines(logging::Channel::Service)[0],
              "service=updates op=rejectUpdate folder=v1 error=\"bundle path leaves its update folder\"");
}

TEST_F(UpdateClientTest, ReportsUnreadableManifestsAndStrayFiles) {
    writeFile(home_.path() / "updates" / "broken" / "manifest.plist", "not a plist");
    // broken has a manifest that does not parse, and stray.txt is a plain file directly under
    // updates. Both are reported, in the order shown, before the fallback line.
    writeFile(home_.path() / "updates" / "stray.txt", "x");
    EXPECT_EQ(locationOf(UpdateClient::bundleURL()), shipped());
    EXPECT_EQ(
        capture_.lines(logging::Channel::Service),
        (std::vector<std::string>{
            "service=updates op=rejectUpdate folder=broken error=\"manifest.plist is not a property list\"",
            "service=updates op=rejectUpdate folder=stray.txt error=\"not a folder\"",
            "service=updates op=bundleURL source=main-bundle file=" + shipped().string()}));
}

TEST_F(UpdateClientTest, WithNothingToLoadAnswersNothing) {
    // With the shipped bundle removed too, nothing is left: bundleURL answers nullopt and logs an
    // error in place of a source.
    fs::remove(shipped());
    EXPECT_EQ(UpdateClient::bundleURL(), std::nullopt);
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              std::vector<std::string>{"service=updates op=bundleURL error=\"no verified update and "
                                       "no main.jsbundle in the main bundle\""});
}

}  // namespace
}  // namespace services
