#include "platform/services/deep_link_client.hpp"

#include <gtest/gtest.h>

#include "platform/services/reset_for_testing.hpp"
#include "tests/support/log_capture.hpp"

namespace services {
namespace {

class DeepLinks : public testing::Test {
protected:
    void SetUp() override { resetAllForTesting(); }
    void TearDown() override { resetAllForTesting(); }
    tarn::testing::LogCapture capture_;
};

TEST_F(DeepLinks, RecordsTheSessionAndEveryRoutedLink) {
    DeepLinkClient::initSession(Value(ValueMap{{"url", "tarn://series/1"}, {"sourceApplication", "com.mail"}}),
                                Referrable::Yes);
    EXPECT_TRUE(DeepLinkClient::getInstance().openURL(nullptr, "tarn://series/42", "com.example.mail", Value()));
    EXPECT_TRUE(DeepLinkClient::getInstance().openURL(nullptr, "tarn://series/45", std::nullopt, Value()));
    EXPECT_TRUE(DeepLinkClient::openURL(nullptr, "tarn://series/43", Value(ValueMap{{"sourceApplication", "x"}})));
    EXPECT_TRUE(DeepLinkClient::continueUserActivity(
        {std::string(foundation::NSUserActivityTypeBrowsingWeb), "https://tarn.app/s/44"}));
    EXPECT_EQ(
        capture_.lines(logging::Channel::Service),
        (std::vector<std::string>{
            "service=deeplink op=initSession referrable=yes launchOptions=sourceApplication,url",
            "service=deeplink op=openURL form=legacy url=tarn://series/42 sourceApplication=com.example.mail",
            "service=deeplink op=openURL form=legacy url=tarn://series/45",
            "service=deeplink op=openURL form=options url=tarn://series/43 options=sourceApplication",
            "service=deeplink op=continueUserActivity type=NSUserActivityTypeBrowsingWeb "
            "url=https://tarn.app/s/44"}));
}

TEST_F(DeepLinks, BeforeTheSessionLinksAreNotHandled) {
    EXPECT_FALSE(DeepLinkClient::openURL(nullptr, "tarn://x", Value()));
    EXPECT_FALSE(DeepLinkClient::continueUserActivity({"com.tarn.reading", std::nullopt}));
    EXPECT_EQ(capture_.lines(logging::Channel::Service),
              (std::vector<std::string>{
                  "service=deeplink op=openURL form=options url=tarn://x options=\"\" error=\"no session\"",
                  "service=deeplink op=continueUserActivity type=com.tarn.reading error=\"no session\""}));
}

struct RedactionCase {
    const char* name;
    friend void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.name; }
    const char* url;
    const char* logged;
};

class DeepLinkRedaction : public DeepLinks, public testing::WithParamInterface<RedactionCase> {};

TEST_P(DeepLinkRedaction, LeavesTokensOfTheUrlOutOfTheLog) {
    DeepLinkClient::initSession(Value(), Referrable::Yes);
    DeepLinkClient::openURL(nullptr, GetParam().url, Value());
    EXPECT_EQ(capture_.lines(logging::Channel::Service).back(),
              std::string("service=deeplink op=openURL form=options ") + GetParam().logged + " options=\"\"");
}

INSTANTIATE_TEST_SUITE_P(
    Urls, DeepLinkRedaction,
    testing::Values(RedactionCase{"Plain", "tarn://series/42", "url=tarn://series/42"},
                    RedactionCase{"Query", "https://tarn.app/login?token=s3cret", "url=https://tarn.app/login query=redacted"},
                    RedactionCase{"Fragment", "tarn://a#access=s3cret", "url=tarn://a query=redacted"},
                    RedactionCase{"UserInfo", "https://me:s3cret@tarn.app/x", "url=https://tarn.app/x query=redacted"},
                    RedactionCase{"AtInPathKept", "https://tarn.app/@author", "url=https://tarn.app/@author"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace services
