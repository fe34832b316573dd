#include "platform/services/update_client.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/device_home.hpp"
#include "platform/services/digest.hpp"
#include "platform/services/service_log.hpp"
#include "tests/support/temp_dir.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

std::string hashOf(const std::string& text) {
    return sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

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
    void SetUp() override {
        previousHome_ = foundation::deviceHome();
        previousBundle_ = foundation::Bundle::main().resourcePath();
        foundation::setDeviceHome(home_.path());
        foundation::Bundle::main().setResourcePath(bundle_.path());
        writeFile(bundle_.path() / "main.jsbundle", "render('shipped');");
    }
    void TearDown() override {
        foundation::setDeviceHome(previousHome_);
        foundation::Bundle::main().setResourcePath(previousBundle_);
    }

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
        if (update.bundle) {
            manifest += "<key>bundle</key><string>" + *update.bundle + "</string>";
        }
        writeFile(folder / "manifest.plist", manifest + "</dict></plist>");
        return folder / bundleName;
    }

    fs::path shipped() const { return bundle_.path() / "main.jsbundle"; }

    tarn::testing::TempDir home_;
    tarn::testing::TempDir bundle_;
    ScopedServiceLogCapture capture_;
    fs::path previousHome_;
    fs::path previousBundle_;
};

TEST_F(UpdateClientTest, WithoutUpdatesAnswersTheShippedBundle) {
    EXPECT_EQ(UpdateClient::bundleURL(), shipped());
    EXPECT_EQ(capture_.lines(), std::vector<std::string>{"service=updates op=bundleURL source=main-bundle file=" +
                                                         shipped().string()});
}

TEST_F(UpdateClientTest, AnswersAGoodUpdate) {
    const fs::path file = install({.folder = "v2"});
    EXPECT_EQ(UpdateClient::bundleURL(), fs::canonical(file));
    EXPECT_EQ(capture_.lines(), std::vector<std::string>{"service=updates op=bundleURL source=update label=v2 file=" +
                                                         fs::canonical(file).string()});
}

TEST_F(UpdateClientTest, NeverAnswersATamperedUpdate) {
    const fs::path file = install({.folder = "v2"});
    std::ofstream(file, std::ios::app) << "steal();";
    EXPECT_EQ(UpdateClient::bundleURL(), shipped());
    const auto lines = capture_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "service=updates op=rejectUpdate folder=v2 error=\"sha256 of main.jsbundle does not match the manifest\"");
}

TEST_F(UpdateClientTest, TakesTheNewestOfTwoGoodUpdates) {
    install({.folder = "b-old", .script = "old();", .installedAt = 1000});
    const fs::path newest = install({.folder = "a-new", .script = "new();", .installedAt = 2000});
    EXPECT_EQ(UpdateClient::bundleURL(), fs::canonical(newest));
}

TEST_F(UpdateClientTest, FallsBackFromABadNewestUpdateToTheNewestGoodOne) {
    const fs::path older = install({.folder = "v1", .script = "old();", .installedAt = 1000});
    install({.folder = "v2", .script = "new();", .installedAt = 2000, .sha256 = std::string(64, '0')});
    EXPECT_EQ(UpdateClient::bundleURL(), fs::canonical(older));
    const auto lines = capture_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("service=updates op=rejectUpdate folder=v2 ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("service=updates op=bundleURL source=update label=v1 ")) << lines[1];
}

TEST_F(UpdateClientTest, ACustomBundleNameInsideTheFolderIsFine) {
    const fs::path file = install({.folder = "v3", .bundle = "js/app.bundle"});
    EXPECT_EQ(UpdateClient::bundleURL(), fs::canonical(file));
}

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
    EXPECT_EQ(UpdateClient::bundleURL(), shipped());
    const auto lines = capture_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "service=updates op=rejectUpdate folder=" + GetParam().update.folder + " error=\"" +
                            GetParam().error + "\"");
}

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

TEST_F(UpdateClientTest, RefusesABundleLinkedFromOutsideItsFolder) {
    writeFile(home_.path() / "evil.js", "render('update');");
    install({.folder = "v1", .bundle = "linked.js", .writeBundle = false});
    fs::create_symlink(home_.path() / "evil.js", home_.path() / "updates" / "v1" / "linked.js");
    EXPECT_EQ(UpdateClient::bundleURL(), shipped());
    EXPECT_EQ(capture_.lines()[0], "service=updates op=rejectUpdate folder=v1 error=\"bundle path leaves its update folder\"");
}

TEST_F(UpdateClientTest, ReportsUnreadableManifestsAndStrayFiles) {
    writeFile(home_.path() / "updates" / "broken" / "manifest.plist", "not a plist");
    writeFile(home_.path() / "updates" / "stray.txt", "x");
    EXPECT_EQ(UpdateClient::bundleURL(), shipped());
    EXPECT_EQ(capture_.lines(),
              (std::vector<std::string>{
                  "service=updates op=rejectUpdate folder=broken error=\"manifest.plist is not a property list\"",
                  "service=updates op=rejectUpdate folder=stray.txt error=\"not a folder\"",
                  "service=updates op=bundleURL source=main-bundle file=" + shipped().string()}));
}

TEST_F(UpdateClientTest, WithNothingToLoadAnswersNothing) {
    fs::remove(shipped());
    EXPECT_EQ(UpdateClient::bundleURL(), std::nullopt);
    EXPECT_EQ(capture_.lines(), std::vector<std::string>{"service=updates op=bundleURL error=\"no verified update and "
                                                         "no main.jsbundle in the main bundle\""});
}

}  // namespace
}  // namespace services
