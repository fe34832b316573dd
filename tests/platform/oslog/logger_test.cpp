/*
 * Tests the oslog Logger. Debug messages are enabled per subsystem through TARN_OSLOG_DEBUG, and
 * arguments marked Private print as <private> unless TARN_OSLOG_PRIVATE_DATA is set. Each log call
 * becomes one Unified-channel record on standard error, framed as "[subsystem:category] <Type>
 * message" and carrying the matching logging level. The loggers are built before the variables
 * change, so the variables are read at each call. Each test unsets what it set, because the
 * environment is shared by the whole process.
 */
#include "platform/oslog/logger.hpp"

#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/log_capture.hpp"

namespace oslog {
namespace {

using ::testing::ElementsAre;

TEST(Logger, DebugIsEnabledPerSubsystemOtherTypesAlways) {
    const Logger mine("app.tarn", "viewcycle");
    const Logger other("com.example", "viewcycle");
    // With the variable unset, debug is off, while other types such as error need no variable.
    EXPECT_FALSE(mine.isEnabled(OSLogType::debug));
    EXPECT_TRUE(mine.isEnabled(OSLogType::error));

    ::setenv("TARN_OSLOG_DEBUG", "com.example,app.tarn", 1);
    // A comma-separated list enables each subsystem it names.
    EXPECT_TRUE(mine.isEnabled(OSLogType::debug));
    ::setenv("TARN_OSLOG_DEBUG", "app.tarn.widget", 1);
    // A listed name that merely begins with app.tarn does not enable app.tarn itself.
    EXPECT_FALSE(mine.isEnabled(OSLogType::debug));
    ::setenv("TARN_OSLOG_DEBUG", "*", 1);
    // "*" enables every subsystem, including one named nowhere else.
    EXPECT_TRUE(other.isEnabled(OSLogType::debug));
    ::unsetenv("TARN_OSLOG_DEBUG");
}

TEST(Logger, HidesPrivateArgumentsUnlessRevealed) {
    tarn::testing::LogCapture capture;
    const Logger logger("app.tarn", "statistics");
    // Public arguments always print; Private ones print as <private> until the variable below is
    // set to "1".
    logger.log(OSLogType::error, "%s and %s", {Public("shown"), Private("hidden")});
    ::setenv("TARN_OSLOG_PRIVATE_DATA", "1", 1);
    logger.log(OSLogType::error, "%s and %s", {Public("shown"), Private("hidden")});
    ::unsetenv("TARN_OSLOG_PRIVATE_DATA");
    EXPECT_THAT(capture.messages(logging::Channel::Unified),
                ElementsAre("shown and <private>", "shown and hidden"));
}

// name labels each instance, through PrintTo in failure output and through the name generator at
// the end of the instantiation.
struct LineCase {
    const char* name;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    OSLogType type;
    const char* format;
    LogArgument argument;  // one is enough to show how a line is framed
    logging::Level level;
    const char* line;
};

class LoggerLine : public ::testing::TestWithParam<LineCase> {
  protected:
    // Enables debug for app.tarn, so the Debug case produces a record at all.
    void SetUp() override { ::setenv("TARN_OSLOG_DEBUG", "app.tarn", 1); }
    void TearDown() override { ::unsetenv("TARN_OSLOG_DEBUG"); }
};

TEST_P(LoggerLine, IsOneLineOnStandardErrorNamingSubsystemCategoryAndType) {
    const auto& c = GetParam();
    tarn::testing::LogCapture capture;
    Logger("app.tarn", "viewcycle").log(c.type, c.format, {c.argument});
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].channel, logging::Channel::Unified);
    EXPECT_EQ(entries[0].stream, logging::Stream::StandardError);
    EXPECT_EQ(entries[0].level, c.level);
    EXPECT_EQ(entries[0].line, c.line);
}

// debug, info and error map to their own levels, default maps to Notice but prints as <Default>,
// and fault maps to Fault. A format with no %s ignores its argument, and a %s with no argument
// left prints as nothing: "one, .".
INSTANTIATE_TEST_SUITE_P(
    Types, LoggerLine,
    ::testing::Values(LineCase{"Debug", OSLogType::debug, "Widget: %s", Private("x"), logging::Level::Debug,
                               "[app.tarn:viewcycle] <Debug> Widget: <private>"},
                      LineCase{"Info", OSLogType::info, "%s", Public("shown"), logging::Level::Info,
                               "[app.tarn:viewcycle] <Info> shown"},
                      LineCase{"DefaultWithAnArgumentItDoesNotUse", OSLogType::defaultType, "plain",
                               Public("unused"), logging::Level::Notice,
                               "[app.tarn:viewcycle] <Default> plain"},
                      LineCase{"Error", OSLogType::error, "%s failed", Private("load"), logging::Level::Error,
                               "[app.tarn:viewcycle] <Error> <private> failed"},
                      LineCase{"FaultWithTooFewArguments", OSLogType::fault, "%s, %s.", Public("one"),
                               logging::Level::Fault, "[app.tarn:viewcycle] <Fault> one, ."}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace oslog
