#include "platform/foundation/core/nslog.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/stderr_capture.hpp"

namespace foundation {
namespace {

TEST(NSLog, WritesOneLineInThePlatformShape) {
    tarn::testing::StderrCapture capture;
    NSLog("Error: something went wrong.");
    const std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )" +
                           std::string(program_invocation_short_name) +
                           R"(\[\d+:\d+\] Error: something went wrong\.\n)");
    EXPECT_TRUE(std::regex_match(capture.text(), shape)) << capture.text();
}

TEST(NSLog, LinesOfThreadsLoggingAtOnceStayWhole) {
    tarn::testing::StderrCapture capture;
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Long lines, well beyond what one write to a pipe keeps whole by itself.
        threads.emplace_back([t] {
            const std::string message(8000, static_cast<char>('a' + t));
            for (int i = 0; i < linesPerThread; ++i) NSLog(message);
        });
    }
    for (auto& thread : threads) thread.join();

    std::istringstream lines(capture.text());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const auto message = line.substr(line.find("] ") + 2);
        ASSERT_EQ(message.size(), 8000u);
        ASSERT_EQ(message.find_first_not_of(message[0]), std::string::npos);
    }
    EXPECT_EQ(count, threadCount * linesPerThread);
}

}  // namespace
}  // namespace foundation
