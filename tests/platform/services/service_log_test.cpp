/*
 * Checks the one-line key=value format of service log lines and where those lines go. formatLine
 * is called directly with one file field per case. write is checked through a LogCapture, with one
 * call from the test thread and one from a second thread, and the lines must arrive in call order
 * on the service channel's standard error.
 */
#include "platform/services/service_log.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/log_capture.hpp"

namespace services {
namespace {

// One formatLine case. name labels the instantiated test and is what PrintTo shows; value is the
// raw field text, and written is exactly what must follow "file=" in the line.
struct FormatCase {
    const char* name;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
    std::string value;
    const char* written;
};

class ServiceLogFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ServiceLogFormat, WritesValuesBareOrQuoted) {
    const auto& c = GetParam();
    EXPECT_EQ(ServiceLog::formatLine("cloud", "configure", {{"file", c.value}}),
              std::string("service=cloud op=configure file=") + c.written);
}

// Plain values and values with slashes or colons stay bare. Empty text, a trailing blank, quotes,
// backslashes, an equals sign, a newline and a control byte are quoted and escaped, so a field can
// never split into two fields or start a second line. The UTF-8 case keeps its bytes unescaped
// inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Values, ServiceLogFormat,
    testing::Values(FormatCase{"Plain", "GoogleService-Info.plist", "GoogleService-Info.plist"},
                    FormatCase{"Url", "tarn://series/42", "tarn://series/42"},
                    FormatCase{"Empty", "", "\"\""},
                    FormatCase{"TrailingBlank", "production ", "\"production \""},
                    FormatCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    FormatCase{"EqualsSign", "k=v", "\"k=v\""},
                    FormatCase{"NewlineCannotForgeALine", "x\nservice=fake", "\"x\\nservice=fake\""},
                    FormatCase{"ControlByte", std::string("a\x01", 2), "\"a\\x01\""},
                    FormatCase{"Utf8KeptQuoted", "Tarn \xC3\xA9", "\"Tarn \xC3\xA9\""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ServiceLogWrite, WritesEachLineOnStandardErrorInOrderFromEveryThread) {
    tarn::testing::LogCapture capture;
    ServiceLog::write("a", "first");
    // Joining before the capture is read puts the second line in place; the expected order is the
    // order of the calls.
    std::thread([] { ServiceLog::write("b", "second", {{"n", "2"}}); }).join();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"service=a op=first", "service=b op=second n=2"}));
    for (const auto& entry : capture.entries()) {
        EXPECT_EQ(entry.channel, logging::Channel::Service);
        EXPECT_EQ(entry.stream, logging::Stream::StandardError);
        // message and line are expected to be the same text: write adds nothing around the
        // formatted line.
        EXPECT_EQ(entry.message, entry.line);
    }
}

}  // namespace
}  // namespace services
