/*
 * Opens the file once, judges it by fstat on the open descriptor, and reads it into a string under
 * a size limit that is checked both before and during the read. Every failure becomes a
 * SmallFileProblem with a kind and a reason in words. FileDescriptor closes the descriptor on
 * every return path.
 */
#include "platform/foundation/files/small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace foundation {
namespace {

// Owns one descriptor and closes it when it goes out of scope, so each early return in
// readSmallFile closes the file; copying is deleted so only one owner ever closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reached only for a mode that is neither a folder nor a regular file; any type not named here
// reads "not a file".
const char* kindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

SmallFileProblem tooLarge(std::size_t maxBytes) {
    return {SmallFileProblem::Kind::tooLarge, "larger than " + std::to_string(maxBytes) + " bytes"};
}

}  // namespace

std::variant<std::string, SmallFileProblem> readSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    using Kind = SmallFileProblem::Kind;
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return SmallFileProblem{Kind::missing, "no such file"};
        return SmallFileProblem{Kind::unreadable, std::strerror(errno)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return SmallFileProblem{Kind::unreadable, std::strerror(errno)};
    // A folder opens, but reading it fails as read(2) would.
    if (S_ISDIR(info.st_mode)) return SmallFileProblem{Kind::unreadable, std::strerror(EISDIR)};
    if (!S_ISREG(info.st_mode)) {
        return SmallFileProblem{Kind::notRegularFile,
                                std::string("not a regular file (") + kindOfSpecialFile(info.st_mode) + ")"};
    }
    // Refuses early, before any buffer is allocated, when fstat already reports too many bytes.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge(maxBytes);

    // The size is checked again while reading: the file may grow after fstat.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t length = 0;
    // The buffer starts one byte past the reported size, so an unchanged file reaches end of file
    // without a resize. A full buffer doubles, capped at maxBytes + 1, and a full buffer of that
    // size is too large. Example: maxBytes 100, size 10: buffer 11; if 11 bytes arrive it grows to
    // 22, 44, 88, then 101, and filling 101 gives tooLarge.
    while (true) {
        if (length == bytes.size()) {
            if (length > maxBytes) return tooLarge(maxBytes);
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + length, bytes.size() - length);
        if (n < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            return SmallFileProblem{Kind::unreadable, std::strerror(errno)};
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    if (length > maxBytes) return tooLarge(maxBytes);
    bytes.resize(length);
    return bytes;
}

}  // namespace foundation
