#include "platform/services/messaging_client.hpp"

#include <gtest/gtest.h>

#include "platform/services/digest.hpp"
#include "platform/services/reset_for_testing.hpp"
#include "tests/support/log_capture.hpp"

namespace services {
namespace {

class Messaging : public testing::Test {
protected:
    void SetUp() override { resetAllForTesting(); }
    void TearDown() override { resetAllForTesting(); }
    tarn::testing::LogCapture capture_;
};

TEST_F(Messaging, LogsTheTokenOnlyAsAShortHash) {
    const std::vector<std::uint8_t> token{0xde, 0xad, 0xbe, 0xef, 0x01, 0x23, 0x45, 0x67};
    MessagingClient::registerToken(token);

    const std::string digest = "sha256:" + sha256Hex(token).substr(0, 12);
    EXPECT_EQ(MessagingClient::registeredTokenDigest(), digest);
    ASSERT_EQ(capture_.lines(logging::Channel::Service).size(), 1u);
    const std::string line = capture_.lines(logging::Channel::Service)[0];
    EXPECT_EQ(line, "service=messaging op=registerToken token=" + digest + " bytes=8");
    for (const char* clear : {"deadbeef01234567", "DEADBEEF01234567", "de ad be ef"}) {
        EXPECT_EQ(line.find(clear), std::string::npos);
    }
}

TEST_F(Messaging, RefusesAnEmptyToken) {
    MessagingClient::registerToken({});
    EXPECT_EQ(MessagingClient::registeredTokenDigest(), std::nullopt);
    EXPECT_EQ(
        capture_.lines(logging::Channel::Service),
        std::vector<std::string>{"service=messaging op=registerToken bytes=0 error=\"empty device token\""});
}

TEST_F(Messaging, HandlesAPushAndAnswersItsCompletionOnce) {
    int calls = 0;
    std::optional<uikit::UIBackgroundFetchResult> answer;
    uikit::FetchCompletionHandler handler([&](uikit::UIBackgroundFetchResult result) {
        ++calls;
        answer = result;
    });
    const Value payload(ValueMap{{"itbl", ValueMap{{"messageId", "it-9"}}}, {"aps", ValueMap{}}});
    MessagingClient::didReceiveRemoteNotification(nullptr, payload, handler);
    handler(uikit::UIBackgroundFetchResult::NewData);  // a second answer is not taken

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, uikit::UIBackgroundFetchResult::NoData);
    EXPECT_TRUE(handler.wasCalled());
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              std::vector<std::string>{
                  "service=messaging op=didReceiveRemoteNotification itbl=yes keys=2 messageId=it-9"});
}

TEST_F(Messaging, APushThatIsNotOursIsStillAnswered) {
    uikit::FetchCompletionHandler handler([](uikit::UIBackgroundFetchResult) {});
    MessagingClient::didReceiveRemoteNotification(nullptr, Value(ValueMap{{"aps", ValueMap{}}}), handler);
    MessagingClient::didReceiveRemoteNotification(nullptr, Value(3), uikit::FetchCompletionHandler());
    EXPECT_TRUE(handler.wasCalled());
    EXPECT_EQ(
        capture_.lines(logging::Channel::Service),
        (std::vector<std::string>{
            "service=messaging op=didReceiveRemoteNotification itbl=no keys=1",
            "service=messaging op=didReceiveRemoteNotification itbl=no error=\"the payload is not a map\""}));
}

}  // namespace
}  // namespace services
