/*
 * Checks that NSLog writes one entry per call on the NSLog channel to standard error, and that its
 * line starts with a millisecond timestamp, the short program name and a bracketed process id and
 * thread id before the message. LogCapture collects entries from when it is made, so each test
 * sees only its own lines.
 */
#include "platform/foundation/core/nslog.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace foundation {
namespace {

TEST(NSLog, WritesOneLineInThePlatformShape) {
    tarn::testing::LogCapture capture;
    NSLog("Error: something went wrong.");
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].channel, logging::Channel::NSLog);
    EXPECT_EQ(entries[0].stream, logging::Stream::StandardError);
    EXPECT_EQ(entries[0].message, "Error: something went wrong.");
    const std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )" +
                           std::string(program_invocation_short_name) +
                           R"(\[\d+:\d+\] Error: something went wrong\.)");
    EXPECT_TRUE(std::regex_match(entries[0].line, shape)) << entries[0].line;
}

TEST(NSLog, EachThreadWritesItsOwnThreadId) {
    tarn::testing::LogCapture capture;
    NSLog("main");
    std::thread([] { NSLog("other"); }).join();
    const auto lines = capture.lines(logging::Channel::NSLog);
    ASSERT_EQ(lines.size(), 2u);
    const std::regex ids(R"(.*\[(\d+):(\d+)\] .*)");
    std::smatch first;
    std::smatch second;
    ASSERT_TRUE(std::regex_match(lines[0], first, ids)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], second, ids)) << lines[1];
    EXPECT_EQ(first[1], second[1]) << "one process";
    // Same process id but a different thread id: the second bracketed number must follow the
    // calling thread.
    EXPECT_NE(first[2], second[2]) << "two threads";
}

}  // namespace
}  // namespace foundation
