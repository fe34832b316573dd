#pragma once
// Reads a small file that comes from outside the program (the device home, the main bundle, a file
// named on a command line) without letting the file decide the cost: it is opened without blocking
// (a FIFO would otherwise wait for a writer for good), must be a regular file once symbolic links
// are followed (checked with fstat on the open descriptor, so the check and the read see the same
// file; a device such as /dev/zero never ends), and is read only up to a given size.

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace foundation {

// Why a small file gave no bytes.
struct SmallFileProblem {
    enum class Kind {
        missing,         // nothing at the path (a dangling link included)
        unreadable,      // it cannot be opened or read, a folder included
        notRegularFile,  // a FIFO, a device or a socket
        tooLarge,        // more than the given size
    };
    Kind kind;
    std::string reason;  // in words: "no such file", "Permission denied", "not a regular file (a FIFO)",
                         // "larger than 65536 bytes"
};

// The bytes of `file`, or why there are none.
std::variant<std::string, SmallFileProblem> readSmallFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace foundation
