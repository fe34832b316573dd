/*
 * Checks the shared loggers and the widget log helper. Eight threads request two loggers at once,
 * and each request must return the same object with the expected subsystem and category. logWidget
 * must write nothing until the TARN_OSLOG_DEBUG environment variable names the subsystem.
 */
#include "liveactivity/views/log_categories.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn {
namespace {

class LogCategories : public ::testing::Test {
protected:
    // Points the main bundle at the repository's resources before each test; TearDown removes the
    // debug variable so the next test starts with debug off.
    void SetUp() override { foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources"); }
    void TearDown() override { ::unsetenv("TARN_OSLOG_DEBUG"); }

    device::ScopedDeviceContext device_;
};

TEST_F(LogCategories, AreCreatedOnceEvenWhenFirstUsedFromSeveralThreads) {
    std::vector<const oslog::Logger*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Even threads ask for the statistics logger and odd ones for viewCycle, so both are first
        // used concurrently.
        threads.emplace_back([&, i] { seen[i] = i % 2 ? &viewCycle() : &statisticsLogger(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], i % 2 ? &viewCycle() : &statisticsLogger());
    }
    EXPECT_EQ(viewCycle().subsystem(), "app.tarn");
    EXPECT_EQ(viewCycle().category(), "viewcycle");
    EXPECT_EQ(statisticsLogger().subsystem(), "app.tarn");
    EXPECT_EQ(statisticsLogger().category(), "statistics");
}

TEST_F(LogCategories, WidgetMessageIsWrittenOnlyWhileDebugIsEnabled) {
    testing::LogCapture capture;
    logWidget("disabled");
    EXPECT_TRUE(capture.entries().empty());

    ::setenv("TARN_OSLOG_DEBUG", "app.tarn", 1);
    logWidget("lock screen shown");
    ::setenv("TARN_OSLOG_PRIVATE_DATA", "1", 1);
    logWidget("lock screen shown");
    ::unsetenv("TARN_OSLOG_PRIVATE_DATA");
    const auto entries = capture.entries();
    // Exactly two entries, since the call made before debug was enabled logged nothing.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].channel, logging::Channel::Unified);
    EXPECT_EQ(entries[0].level, logging::Level::Debug);
    // The text keeps the default privacy of dynamic texts.
    EXPECT_EQ(entries[0].line, "[app.tarn:statistics] <Debug> Widget: <private>");
    EXPECT_EQ(entries[1].message, "Widget: lock screen shown");
}

}  // namespace
}  // namespace tarn
