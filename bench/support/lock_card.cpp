/*
 * Builds the lock-screen card used by the benchmarks and writes the cover JPEGs they decode.
 * lockCard composes one view tree from the cover and the given time: cover and two texts at the
 * left, a timer at the right, two link buttons below, all on a dark background. writeCoverJPEG
 * does its pixel work in a forked child, and the parent only waits for it and reads its exit
 * status.
 */
#include "bench/support/lock_card.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::testing {

using namespace ui;

namespace {

// Splits 0xRRGGBB into channels from 0 to 1; for 0x1B985E that is 27/255, 152/255 and 94/255.
constexpr Color hex(unsigned rgb, double opacity = 1) {
    return Color::sRGB((rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, opacity);
}

View button(std::string_view label, bool primary) {
    const View face = Text(label)
                          .font(Font::system(13, Font::Weight::semibold))
                          .foregroundColor(primary ? hex(0x000000) : hex(0xFFFFFF, 0.7))
                          .frame({.maxWidth = infinity, .minHeight = 32});
    const LinearGradient gradient = primary ? LinearGradient{{hex(0x1B985E), hex(0x21D07E)}}
                                            : LinearGradient{{hex(0xFFFFFF, 0.2), hex(0xFFFFFF, 0.1)}};
    return Link("tarn://read", face.background(gradient).clipShape(RoundedRectangle{.cornerSize = {50, 50}}));
}

}  // namespace

// The cover is drawn with fill into 51 × 81 points and clipped, so a cover of any size or aspect
// ends up at that size.
View lockCard(const ImageFile& cover, foundation::Date now) {
    const View bookInfo =
        HStack(VerticalAlignment::top, std::nullopt,
               {Image(cover)
                    .resizable()
                    .aspectRatio(std::nullopt, ContentMode::fill)
                    .frame({.width = 51, .height = 81})
                    .clipShape(RoundedRectangle{.cornerSize = {12, 12}}),
                VStack(HorizontalAlignment::leading, std::nullopt,
                       {Text("The Glass Orchard")
                            .font(Font::system(15, Font::Weight::semibold))
                            .foregroundColor(hex(0xFFFFFF))
                            .padding(Edge::bottom, 1)
                            .frame({.maxWidth = infinity, .alignment = Alignment::leading}),
                        Text("Chapter 12")
                            .font(Font::system(13, Font::Weight::semibold))
                            .foregroundColor(hex(0xFFFFFF, 0.7))
                            .frame({.maxWidth = infinity, .alignment = Alignment::leading})})
                    .padding(Edge::top, 10)})
            .frame({.minWidth = 0, .maxWidth = infinity, .alignment = Alignment::leading});
    // The timer runs from now to now plus 5400 seconds, so it always starts at 90 minutes.
    const View countdown =
        VStack({HStack({Spacer(), Text("Next chapter in")
                                      .font(Font::system(13, Font::Weight::semibold))
                                      .foregroundColor(hex(0xFFFFFF, 0.8))}),
                Text(TimerInterval{now, foundation::Date(now.timeIntervalSince1970() + 5400)})
                    .font(Font::system(30, Font::Weight::semibold))
                    .foregroundColor(hex(0x22B870))
                    .monospacedDigit()
                    .multilineTextAlignment(TextAlignment::trailing)})
            .padding(Edge::top, 12)
            .frame({.minWidth = 0, .maxWidth = 150, .alignment = Alignment::leading});
    // The Spacers at both ends share the height left over by the content.
    return VStack(HorizontalAlignment::center, 4,
                  {Spacer(), HStack(VerticalAlignment::top, std::nullopt, {bookInfo, countdown}),
                   HStack({button("Continue", true), button("Another story", false)}).padding(Edge::top, 8), Spacer()})
        .padding(Edge::horizontal, 11)
        .frame({.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading})
        .background(hex(0x1B1B1C));
}

// The child writes the file and leaves through _exit, which skips the parent's exit handlers and
// static destructors.
bool writeCoverJPEG(const std::filesystem::path& file, int width, int height) {
    const pid_t child = ::fork();
    if (child == 0) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
        guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Uses the row stride, which may exceed width × 3, and widens y first so the
                // offset is computed in ptrdiff_t.
                guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * 3;
                // Red rises with x and green with y; for a width of 6000, x = 5999 gives 254.
                p[0] = static_cast<guchar>(x * 255 / width);
                p[1] = static_cast<guchar>(y * 255 / height);
                p[2] = static_cast<guchar>((x ^ y) & 0xFF);
            }
        }
        // Saved at quality 90.
        const gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    // False when fork failed, when waitpid fails, or when the child was killed or exited with
    // anything but 0.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarn::testing
