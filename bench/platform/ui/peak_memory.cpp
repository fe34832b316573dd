// The peak resident memory of a process that renders the lock-screen card with a 6000 × 4000 JPEG
// cover, as the widget extension would (its limit on the phone is 30 MB). For comparison, a child
// process decodes the same cover whole, as a decoder that ignores the drawn size would. Arguments are
// ignored (the bench runner passes Google Benchmark's).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/lock_card.hpp"
#include "platform/ui/render.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// VmHWM of /proc/self/status, in kB.
long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The peak of a child that decodes the file whole and scales it down, in kB.
long peakOfWholeDecode(const std::filesystem::path& file) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        GdkPixbuf* whole = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        GdkPixbuf* scaled = whole ? gdk_pixbuf_scale_simple(whole, 153, 243, GDK_INTERP_BILINEAR) : nullptr;
        const long peak = scaled ? peakResidentKilobytes() : -1;
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    long peak = -1;
    if (::read(pipeEnds[0], &peak, sizeof peak) != sizeof peak) {
        peak = -1;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return peak;
}

}  // namespace

int main() {
    using namespace ui;
    const tarn::testing::TempDir temp;
    const auto& folder = temp.path();
    const auto file = folder / "cover-6000x4000.jpg";
    if (!tarn::testing::writeCoverJPEG(file, 6000, 4000)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    const long wholeDecodePeak = peakOfWholeDecode(file);
    const auto cover = ImageFile::open(file);
    if (!cover) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    const long before = peakResidentKilobytes();
    constexpr int renders = 20;
    const auto start = std::chrono::steady_clock::now();
    bool written = true;
    for (int i = 0; i < renders; ++i) {
        const PixelBuffer pixels = render(tarn::testing::lockCard(*cover, foundation::Date::now()),
                                          tarn::testing::lockCardSize, RenderOptions{.scale = 3});
        if (i == 0) {
            written = static_cast<bool>(pixels.writePNG(folder / "card.png"));
        }
    }
    const double msPerRender =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / renders;
    const long peak = peakResidentKilobytes();

    std::printf("ui peak memory: lock-screen card, 6000x4000 JPEG cover, scale 3, %d renders\n", renders);
    std::printf("  peak resident: %.1f MB (before rendering: %.1f MB), target 30 MB: ratio %.2f\n", peak / 1024.0,
                before / 1024.0, peak / 1024.0 / 30.0);
    std::printf("  decoding the cover whole instead: peak %.1f MB, ratio %.1f\n", wholeDecodePeak / 1024.0,
                static_cast<double>(wholeDecodePeak) / static_cast<double>(peak));
    std::printf("  %.2f ms per render with this cover\n", msPerRender);
    return written && peak > 0 && peak < 30 * 1024 ? 0 : 1;
}
