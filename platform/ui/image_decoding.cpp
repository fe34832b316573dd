#include "platform/ui/image_decoding.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "platform/ui/image_decoders.hpp"
#include "platform/ui/image_scaling.hpp"

namespace ui::detail {
namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    explicit FileIdentity(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim) {}
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity(info);
}

// An image file open for reading. Only a regular file: opening a FIFO would wait for a writer and a
// device can be endless. Opened without blocking, which changes nothing for a regular file.
class OpenedFile {
public:
    static std::optional<OpenedFile> open(const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return std::nullopt;
        }
        return OpenedFile(fd, FileIdentity(info));
    }
    OpenedFile(OpenedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), identity_(other.identity_) {}
    OpenedFile& operator=(OpenedFile&&) = delete;
    ~OpenedFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    const FileIdentity& identity() const { return identity_; }

    // Hands the file to the decoder of its format, told apart by its first bytes.
    bool decode(RowSink& sink) const {
        unsigned char head[8] = {};
        const ssize_t got = ::pread(fd_, head, sizeof head, 0);
        const bool isPNG = got == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
        const bool isJPEG = got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
        if (isPNG || isJPEG) {
            const int own = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            std::FILE* file = own >= 0 ? ::fdopen(own, "rb") : nullptr;
            if (file == nullptr) {
                if (own >= 0) {
                    ::close(own);
                }
                return false;
            }
            const bool decoded = isPNG ? decodePNG(file, sink) : decodeJPEG(file, sink);
            std::fclose(file);
            return decoded;
        }
        return decodeOtherRaster(fd_, sink);
    }

private:
    OpenedFile(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
    int fd_;
    FileIdentity identity_;
};

// Reads every row and keeps none: the check that the whole file decodes.
class CheckingSink : public RowSink {
public:
    PixelSize wantedSize(const StoredImage& image) override {
        image_ = image;
        return {1, 1};  // the cheapest decode that still reads all of the data
    }
    void begin(PixelSize) override {}
    void row(const std::uint8_t*) override {}

    Size uprightSize() const {
        const auto [w, h] = image_.size;
        return swapsAxes(image_.orientation) ? Size{double(h), double(w)} : Size{double(w), double(h)};
    }

private:
    StoredImage image_;
};

// How the upright picture's unit square maps onto the stored one: stored s = sp·p + sq·q + s0 and
// t = tp·p + tq·q + t0, for the upright p (left to right) and q (top to bottom).
struct OrientationMap {
    double sp, sq, s0, tp, tq, t0;
};

OrientationMap mapOf(ImageOrientation orientation) {
    switch (orientation) {
        case ImageOrientation::up:
            return {1, 0, 0, 0, 1, 0};
        case ImageOrientation::upMirrored:
            return {-1, 0, 1, 0, 1, 0};
        case ImageOrientation::down:
            return {-1, 0, 1, 0, -1, 1};
        case ImageOrientation::downMirrored:
            return {1, 0, 0, 0, -1, 1};
        case ImageOrientation::leftMirrored:
            return {0, 1, 0, 1, 0, 0};
        case ImageOrientation::right:
            return {0, 1, 0, -1, 0, 1};
        case ImageOrientation::rightMirrored:
            return {0, -1, 1, -1, 0, 1};
        case ImageOrientation::left:
            return {0, -1, 1, 1, 0, 0};
    }
    return {1, 0, 0, 0, 1, 0};
}

// Scales the rows down as they come (a box filter into at most the wanted size), then turns the
// result upright and, where the stored image is smaller than the drawing, scales it up.
class DrawingSink : public RowSink {
public:
    DrawingSink(int width, int height) : upright_{width, height} {}
    ~DrawingSink() override {
        if (reduced_ != nullptr) {
            cairo_surface_destroy(reduced_);
        }
    }

    PixelSize wantedSize(const StoredImage& image) override {
        orientation_ = image.orientation;
        stored_ = swapsAxes(orientation_) ? PixelSize{upright_.height, upright_.width} : upright_;
        return stored_;
    }

    void begin(PixelSize rows) override {
        const int width = std::min(rows.width, stored_.width);
        const int height = std::min(rows.height, stored_.height);
        reduced_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(reduced_) != CAIRO_STATUS_SUCCESS) {
            return;
        }
        cairo_surface_flush(reduced_);
        scaler_.emplace(rows.width, rows.height, cairo_image_surface_get_data(reduced_), width, height,
                        cairo_image_surface_get_stride(reduced_));
    }

    void row(const std::uint8_t* rgba) override {
        if (scaler_) {
            scaler_->addRow(rgba);
        }
    }

    // The drawing, or null; the caller owns it.
    cairo_surface_t* finish() {
        if (!scaler_) {
            return nullptr;
        }
        cairo_surface_mark_dirty(reduced_);
        const int width = cairo_image_surface_get_width(reduced_);
        const int height = cairo_image_surface_get_height(reduced_);
        const bool scaledUp = width != stored_.width || height != stored_.height;
        if (!scaledUp && orientation_ == ImageOrientation::up) {
            return std::exchange(reduced_, nullptr);
        }
        cairo_surface_t* drawing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, upright_.width, upright_.height);
        cairo_t* cr = cairo_create(drawing);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(reduced_);
        const OrientationMap m = mapOf(orientation_);
        const double w = upright_.width;
        const double h = upright_.height;
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, width * m.sp / w, height * m.tp / w, width * m.sq / h, height * m.tq / h,
                          width * m.s0, height * m.t0);
        cairo_pattern_set_matrix(pattern, &matrix);
        // Turning alone moves whole pixels; scaling up interpolates, with the edge pixels repeated
        // outwards instead of fading into transparency.
        cairo_pattern_set_filter(pattern, scaledUp ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        if (cairo_surface_status(drawing) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(drawing);
            return nullptr;
        }
        return drawing;
    }

private:
    PixelSize upright_;
    PixelSize stored_;
    ImageOrientation orientation_ = ImageOrientation::up;
    cairo_surface_t* reduced_ = nullptr;
    std::optional<BoxScaler> scaler_;
};

// What the check found for a file, while the file stays the same.
struct Verdict {
    std::string path;
    FileIdentity identity;
    std::optional<Size> size;
};

class Verdicts {
public:
    static Verdicts& forThisThread() {
        thread_local Verdicts verdicts;
        return verdicts;
    }

    std::optional<Size> get(const std::filesystem::path& path) {
        if (const auto identity = identityOf(path)) {
            for (const auto& v : verdicts_) {
                if (v.path == path.native() && v.identity == *identity) {
                    return v.size;
                }
            }
        }
        auto file = OpenedFile::open(path);
        if (!file) {
            return std::nullopt;
        }
        CheckingSink sink;
        const std::optional<Size> size = file->decode(sink) ? std::optional(sink.uprightSize()) : std::nullopt;
        if (verdicts_.size() >= maxEntries) {
            verdicts_.pop_front();
        }
        verdicts_.push_back(Verdict{path.native(), file->identity(), size});
        return size;
    }

    void clear() { verdicts_.clear(); }

private:
    // A card shows a cover and a logo; a few more cover the activities of one widget run.
    static constexpr std::size_t maxEntries = 16;
    std::deque<Verdict> verdicts_;
};

struct DecodedEntry {
    std::string path;
    int width = 0;
    int height = 0;
    FileIdentity identity;
    cairo_surface_t* surface = nullptr;
};

class DecodedImages {
public:
    static DecodedImages& forThisThread() {
        thread_local DecodedImages images;
        return images;
    }
    ~DecodedImages() { clear(); }

    cairo_surface_t* get(const std::filesystem::path& path, int width, int height) {
        const auto identity = identityOf(path);
        if (!identity) {
            return nullptr;
        }
        for (const auto& e : entries_) {
            if (e.path == path.native() && e.width == width && e.height == height && e.identity == *identity) {
                return cairo_surface_reference(e.surface);
            }
        }
        cairo_surface_t* surface = decodeImageAtSize(path, width, height);
        if (surface == nullptr) {
            return nullptr;
        }
        if (entries_.size() >= maxEntries) {
            cairo_surface_destroy(entries_.front().surface);
            entries_.pop_front();
        }
        entries_.push_back(DecodedEntry{path.native(), width, height, *identity, cairo_surface_reference(surface)});
        return surface;
    }

    void clear() {
        for (auto& e : entries_) {
            cairo_surface_destroy(e.surface);
        }
        entries_.clear();
    }

private:
    // A card shows a cover and a logo or two; a few decoded covers of that size are well under 1 MB each.
    static constexpr std::size_t maxEntries = 4;
    std::deque<DecodedEntry> entries_;
};

}  // namespace

std::optional<Size> decodableImageSize(const std::filesystem::path& path) {
    return Verdicts::forThisThread().get(path);
}

_cairo_surface* decodeImageAtSize(const std::filesystem::path& path, int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const auto file = OpenedFile::open(path);
    if (!file) {
        return nullptr;
    }
    DrawingSink sink(width, height);
    if (!file->decode(sink)) {
        return nullptr;
    }
    return sink.finish();
}

_cairo_surface* decodedImage(const std::filesystem::path& path, int width, int height) {
    return DecodedImages::forThisThread().get(path, width, height);
}

void clearDecodedImages() {
    DecodedImages::forThisThread().clear();
    Verdicts::forThisThread().clear();
}

}  // namespace ui::detail
