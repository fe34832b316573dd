/*
 * Runs the built widget program as a child process in the tests and checks the pictures it leaves
 * behind. runProgram builds a command line of timeout, then time(1) when measuring, then the
 * program and its arguments. It spawns that command with standard output and error sent to files
 * in `scratch`, waits for it, and reads those files back into a ProgramRun. pngSize reads only a
 * PNG's fixed header, and samePixels compares two rendered buffers row by row.
 */
#include "tests/widget/widget_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace tarn::testing {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty string, because the stream then yields no
// characters.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun runProgram(const std::vector<std::string>& args, const fs::path& scratch, Peak peak) {
    const fs::path outFile = scratch / "stdout.txt";
    const fs::path errFile = scratch / "stderr.txt";
    const fs::path peakFile = scratch / "peak.txt";
    std::vector<std::string> words = {"/usr/bin/timeout", "120"};
    if (peak == Peak::measure) {
        // time(1) forks the program: the kernel's peak of a child does not count the test's memory.
        words.insert(words.end(), {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()});
    }
    words.push_back(TARN_WIDGET_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of `words`, so `words` must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = -1;
    ProgramRun run;
    // argv[0] is an absolute path, so no PATH search is made. If spawning fails, or the child ends
    // by a signal rather than an exit, exitCode keeps its -1; the output files are read either
    // way.
    if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::istringstream out(readFile(outFile));
    for (std::string line; std::getline(out, line);) {
        run.lines.push_back(line);
    }
    run.err = readFile(errFile);
    if (peak == Peak::measure) {
        std::ifstream(peakFile) >> run.peakKilobytes;
    }
    return run;
}

std::optional<PNGSize> pngSize(const fs::path& file) {
    const std::string bytes = readFile(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // Reads the four bytes at `at` as a big-endian unsigned number, the byte order PNG uses. In
    // the header chunk, the width sits at offset 16 and the height at 20, after the signature, the
    // chunk length and the chunk type; bytes 00 00 01 68 give 360.
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return PNGSize{word(16), word(20)};
}

bool samePixels(const ui::PixelBuffer& a, const ui::PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        // Only the first width*4 bytes of each row are compared, four bytes a pixel, so the
        // padding between width and stride is ignored and the two buffers may have different
        // strides: a 10-pixel row with stride 48 compares 40 bytes.
        if (!std::equal(a.data() + static_cast<std::ptrdiff_t>(y) * a.stride(),
                        a.data() + static_cast<std::ptrdiff_t>(y) * a.stride() + a.width() * 4,
                        b.data() + static_cast<std::ptrdiff_t>(y) * b.stride())) {
            return false;
        }
    }
    return true;
}

}  // namespace tarn::testing
