#include "platform/oslog/logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace oslog {
namespace {

TEST(Logger, DebugIsEnabledPerSubsystemOtherTypesAlways) {
    const Logger mine("app.tarn", "viewcycle");
    const Logger other("com.example", "viewcycle");
    EXPECT_FALSE(mine.isEnabled(OSLogType::debug));
    EXPECT_TRUE(mine.isEnabled(OSLogType::error));

    ::setenv("TARN_OSLOG_DEBUG", "com.example,app.tarn", 1);
    EXPECT_TRUE(mine.isEnabled(OSLogType::debug));
    ::setenv("TARN_OSLOG_DEBUG", "app.tarn.widget", 1);
    EXPECT_FALSE(mine.isEnabled(OSLogType::debug));
    ::setenv("TARN_OSLOG_DEBUG", "*", 1);
    EXPECT_TRUE(other.isEnabled(OSLogType::debug));
    ::unsetenv("TARN_OSLOG_DEBUG");
}

TEST(Logger, HidesPrivateArgumentsUnlessRevealed) {
    ScopedLogCapture capture;
    Logger("app.tarn", "statistics").log(OSLogType::error, "%s and %s", {Public("shown"), Private("hidden")});
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message(false), "shown and <private>");
    EXPECT_EQ(entries[0].message(true), "shown and hidden");
}

}  // namespace
}  // namespace oslog
