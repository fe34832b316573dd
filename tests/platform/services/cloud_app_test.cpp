#include "platform/services/cloud_app.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/reset_for_testing.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace services {
namespace {

const std::filesystem::path resources = TARN_SOURCE_DIR "/resources";

class CloudClient : public testing::Test {
protected:
    void SetUp() override { resetAllForTesting(); }
    void TearDown() override { resetAllForTesting(); }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto file = dir_.path() / name;
        std::ofstream(file) << text;
        return file;
    }

    tarn::testing::LogCapture capture_;
    tarn::testing::TempDir dir_;
};

TEST_F(CloudClient, ReadsTheShippedOptionsAndTellsTheTwoFilesApart) {
    const auto production = CloudOptions::fromFile(resources / "GoogleService-Info.plist");
    const auto debug = CloudOptions::fromFile(resources / "GoogleService-Info-debug.plist");
    ASSERT_TRUE(production) << production.error().message;
    ASSERT_TRUE(debug) << debug.error().message;
    EXPECT_EQ(production.value().projectID, "tarn-placeholder");
    EXPECT_EQ(debug.value().projectID, "tarn-placeholder-debug");
    EXPECT_EQ(debug.value().apiKey, "placeholder-api-key");
    EXPECT_EQ(debug.value().sourceFile, "GoogleService-Info-debug.plist");
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              (std::vector<std::string>{
                  "service=cloud op=readOptions file=GoogleService-Info.plist project=tarn-placeholder",
                  "service=cloud op=readOptions file=GoogleService-Info-debug.plist "
                  "project=tarn-placeholder-debug"}));
}

TEST_F(CloudClient, ConfiguresOnceTurnsPersistenceOnAndNeverLogsTheKey) {
    CloudApp::configure(CloudOptions::fromFile(resources / "GoogleService-Info-debug.plist"));
    RealtimeDatabase::database().setPersistenceEnabled(true);
    CloudApp::configure(CloudOptions::fromFile(resources / "GoogleService-Info.plist"));

    EXPECT_TRUE(CloudApp::isConfigured());
    EXPECT_EQ(CloudApp::defaultAppOptions()->projectID, "tarn-placeholder-debug");
    EXPECT_TRUE(RealtimeDatabase::database().isPersistenceEnabled());
    const auto lines = capture_.lines(logging::Channel::Service);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "service=cloud op=configure file=GoogleService-Info-debug.plist project=tarn-placeholder-debug");
    EXPECT_EQ(lines[2], "service=cloud op=setPersistenceEnabled enabled=yes");
    EXPECT_EQ(lines[4], "service=cloud op=configure file=GoogleService-Info.plist error=\"already configured\"");
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("placeholder-api-key"), std::string::npos) << line;
    }
}

TEST_F(CloudClient, WithoutOptionsTheLaunchGoesOnUnconfigured) {
    CloudApp::configure(CloudOptions::fromFile(std::nullopt));
    RealtimeDatabase::database().setPersistenceEnabled(true);

    EXPECT_FALSE(CloudApp::isConfigured());
    EXPECT_FALSE(RealtimeDatabase::database().isPersistenceEnabled());
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              (std::vector<std::string>{
                  "service=cloud op=readOptions error=\"no configuration file in the main bundle\"",
                  "service=cloud op=configure error=\"no options: no configuration file in the main bundle\"",
                  "service=cloud op=setPersistenceEnabled enabled=yes error=\"the cloud client is not "
                  "configured\""}));
}

struct BadFileCase {
    const char* name;
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
    const char* contents;  // nullptr: no file at all
    const char* error;
};

class CloudBadOptions : public CloudClient, public testing::WithParamInterface<BadFileCase> {};

TEST_P(CloudBadOptions, IsAClearErrorLine) {
    const auto& c = GetParam();
    const auto file = c.contents != nullptr ? write("Options.plist", c.contents) : dir_.path() / "Options.plist";
    const auto options = CloudOptions::fromFile(file);
    ASSERT_FALSE(options);
    EXPECT_EQ(options.error().message, c.error);
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              std::vector<std::string>{"service=cloud op=readOptions file=Options.plist error=\"" +
                                       std::string(c.error) + "\""});
}

INSTANTIATE_TEST_SUITE_P(
    Files, CloudBadOptions,
    testing::Values(
        BadFileCase{"Missing", nullptr, "cannot read Options.plist: no such file"},
        BadFileCase{"Empty", "", "Options.plist is not a property list"},
        BadFileCase{"NotAPropertyList", "API_KEY = x", "Options.plist is not a property list"},
        BadFileCase{"NotADictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
                    "Options.plist does not hold a dictionary"},
        BadFileCase{"NoAppId",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PROJECT_ID</key><string>p</string>"
                    "</dict></plist>",
                    "Options.plist has no GOOGLE_APP_ID"},
        BadFileCase{"ProjectNotText",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>GOOGLE_APP_ID</key><string>a</string>"
                    "<key>PROJECT_ID</key><integer>3</integer></dict></plist>",
                    "Options.plist: PROJECT_ID is not a non-empty text"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(CloudClient, ExportsDeliveryMetricsOfAPayload) {
    CloudMessaging::extensionHelper().exportDeliveryMetrics(
        Value(ValueMap{{"gcm.message_id", "m-17"}, {"aps", ValueMap{{"alert", "New chapter"}}}}));
    CloudMessaging::extensionHelper().exportDeliveryMetrics(Value("not a map"));
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              (std::vector<std::string>{
                  "service=cloud op=exportDeliveryMetrics keys=2 messageId=m-17",
                  "service=cloud op=exportDeliveryMetrics error=\"the payload is not a map\""}));
}

}  // namespace
}  // namespace services
