/*
 * Tests the logging write path. A descriptor sink writes each record's formatted line, plus a
 * newline, to the descriptor picked by the record's stream, and it keeps long lines from many
 * threads whole. Each scoped sink, here through LogCapture, sees every record from any thread
 * while it is installed. ScratchFile gives the sink a real descriptor and reads back what reached
 * it. ScopedSink installs a sink for one block, and the tests read results only after that block
 * ends.
 */
#include "platform/logging/log.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/logging/descriptor_sink.hpp"
#include "tests/support/log_capture.hpp"

namespace logging {
namespace {

using ::testing::ElementsAre;

// A file the descriptor sink writes to, read back whole.
class ScratchFile {
  public:
    // The unique_ptr closes the file with fclose when the ScratchFile goes.
    ScratchFile() : file_(std::tmpfile(), &std::fclose) {}
    int fd() const { return ::fileno(file_.get()); }
    std::string text() const {
        std::string out;
        char buffer[4096];
        off_t at = 0;
        // pread reads at an explicit offset, so the descriptor's own file position, which the sink
        // writes through, is left alone. The loop stops at end of file (0) or on error (-1).
        for (ssize_t n; (n = ::pread(fd(), buffer, sizeof buffer, at)) > 0; at += n) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

  private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// The descriptor depends only on the stream, not on the channel or level.
TEST(DescriptorSink, WritesEachLineWithItsNewlineToTheDescriptorOfItsStream) {
    ScratchFile out;
    ScratchFile err;
    ASSERT_GE(out.fd(), 0);
    ASSERT_GE(err.fd(), 0);
    {
        ScopedSink sink(descriptorSink(out.fd(), err.fd()));
        // Only the last field, the formatted line, is written, which is why err holds the prefixed
        // text and not the bare message "broken".
        write({Channel::Console, Level::Info, Stream::StandardOutput, "shown", "shown"});
        write(
            {Channel::Runtime, Level::Error, Stream::StandardError, "broken", "tarn-runtime error: broken"});
        // An empty line still gets its newline, which is the second newline in err's text.
        write({Channel::Service, Level::Notice, Stream::StandardError, "", ""});
    }
    EXPECT_EQ(out.text(), "shown\n");
    EXPECT_EQ(err.text(), "tarn-runtime error: broken\n\n");
}

TEST(DescriptorSink, LinesOfThreadsLoggingAtOnceStayWhole) {
    ScratchFile file;
    ASSERT_GE(file.fd(), 0);
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 100;
    {
        // Both streams share one descriptor, so every thread writes into the same file.
        ScopedSink sink(descriptorSink(file.fd(), file.fd()));
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // Long lines, well beyond what one write to a pipe keeps whole by itself.
            threads.emplace_back([t] {
                // Each thread fills its lines with its own letter ('a' + t), so a line mixing two
                // writers would show more than one letter.
                const std::string line(8000, static_cast<char>('a' + t));
                for (int i = 0; i < linesPerThread; ++i) {
                    write({Channel::Diagnostic, Level::Error, Stream::StandardError, line, line});
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    std::istringstream lines(file.text());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // A whole line is 8000 copies of one letter; a torn write would make it shorter or mixed.
        ASSERT_EQ(line.size(), 8000u);
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos);
    }
    // 8 threads times 100 lines gives 800.
    EXPECT_EQ(count, threadCount * linesPerThread);
}

// While inner lives, both captures get each record, including one written on another thread. After
// inner goes, only outer gets "third".
TEST(ScopedSink, EverySinkInstalledGetsEachRecordUntilItGoes) {
    tarn::testing::LogCapture outer;
    {
        tarn::testing::LogCapture inner;
        write({Channel::Service, Level::Notice, Stream::StandardError, "first", "first"});
        std::thread([] { writeDiagnostic("second"); }).join();
        EXPECT_THAT(inner.lines(), ElementsAre("first", "second"));
    }
    write({Channel::Unified, Level::Debug, Stream::StandardError, "third", "[a:b] <Debug> third"});
    // lines() gives formatted lines, so the Unified record shows its prefix here, while
    // messages(channel) gives only the bare message of that channel.
    EXPECT_THAT(outer.lines(), ElementsAre("first", "second", "[a:b] <Debug> third"));
    EXPECT_THAT(outer.messages(Channel::Unified), ElementsAre("third"));
    const auto entries = outer.entries();
    ASSERT_EQ(entries.size(), 3u);
    // The record from writeDiagnostic is the second one: Diagnostic channel, Error level, standard
    // error.
    EXPECT_EQ(entries[1].channel, Channel::Diagnostic);
    EXPECT_EQ(entries[1].level, Level::Error);
    EXPECT_EQ(entries[1].stream, Stream::StandardError);
}

}  // namespace
}  // namespace logging
