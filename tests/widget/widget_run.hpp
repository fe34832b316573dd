#pragma once
// Running the real tarn-widget in the widget tests, and reading the pictures it writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/render.hpp"

namespace tarn::testing {

struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output, one entry a line
    std::string err;
    long peakKilobytes = -1;  // the peak resident memory, when measured
};

std::string readFile(const std::filesystem::path& file);

enum class Peak { ignore, measure };

// Runs tarn-widget with `args` under a two-minute limit (`timeout` ends it and answers 124), its
// output kept in `scratch`. With Peak::measure it runs under time(1), which reads the program's own
// peak resident memory.
ProgramRun runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                      Peak peak = Peak::ignore);

struct PNGSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size in a PNG's header; nothing unless the file starts with the PNG signature and a header chunk.
std::optional<PNGSize> pngSize(const std::filesystem::path& file);

// Whether two pictures hold the same pixels.
bool samePixels(const ui::PixelBuffer& a, const ui::PixelBuffer& b);

}  // namespace tarn::testing
