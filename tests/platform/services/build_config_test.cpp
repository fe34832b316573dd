#include "platform/services/build_config.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

namespace services {
namespace {

TEST(BuildConfig, AnswersTheTextTheProjectWasConfiguredWith) {
    const std::string configured = TARN_CONFIGURED_ENVIRONMENT;
    const auto value = BuildConfig::valueForKey("ENVIRONMENT");
    if (configured.empty()) {
        EXPECT_EQ(value, std::nullopt);
    } else {
        EXPECT_EQ(value, configured);
    }
    EXPECT_EQ(BuildConfig::valueForKey("NOT_A_BUILD_KEY"), std::nullopt);
}

struct OverrideCase {
    const char* name;
    friend void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }
    std::optional<std::string> value;
    const char* line;
};

class BuildConfigOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(BuildConfigOverride, AnswersTheTextUnchangedAndLogsIt) {
    const auto& c = GetParam();
    tarn::testing::LogCapture capture;
    {
        ScopedBuildConfigOverride override("ENVIRONMENT", c.value);
        EXPECT_EQ(BuildConfig::valueForKey("ENVIRONMENT"), c.value);
    }
    EXPECT_EQ(capture.lines(logging::Channel::Service), std::vector<std::string>{c.line});
}

INSTANTIATE_TEST_SUITE_P(
    Environment, BuildConfigOverride,
    testing::Values(
        OverrideCase{"Unset", std::nullopt, "service=buildconfig op=valueForKey key=ENVIRONMENT present=no"},
        OverrideCase{"Production", "production",
                     "service=buildconfig op=valueForKey key=ENVIRONMENT present=yes value=production"},
        OverrideCase{"Capitalised", "Production",
                     "service=buildconfig op=valueForKey key=ENVIRONMENT present=yes value=Production"},
        OverrideCase{"TrailingBlank", "production ",
                     "service=buildconfig op=valueForKey key=ENVIRONMENT present=yes value=\"production \""},
        OverrideCase{"EmptyButSet", "", "service=buildconfig op=valueForKey key=ENVIRONMENT present=yes value=\"\""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace services
