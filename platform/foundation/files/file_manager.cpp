/*
 * Implements FileManager's existence check and its move, and turns POSIX failures into
 * Cocoa-domain NSErrors worded the way the platform words them. A move first rejects URLs that are
 * not file URLs. It then calls renameNoReplace and maps any errno it returns through moveError,
 * which names the moved item and the destination's folder in curly quotes. defaultManager hands
 * out one function-local static instance.
 */
#include "platform/foundation/files/file_manager.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace foundation {
namespace {

// Cocoa error codes the move reports.
constexpr long NSFileNoSuchFileError = 4;
constexpr long NSFileWriteUnknownError = 512;
constexpr long NSFileWriteNoPermissionError = 513;
constexpr long NSFileWriteFileExistsError = 516;
constexpr long NSFileWriteUnsupportedSchemeError = 518;
constexpr long NSFileWriteOutOfSpaceError = 640;
constexpr long NSFileWriteVolumeReadOnlyError = 642;

// Wraps a name in curly double quotes, as the messages do, e.g. report.txt becomes “report.txt”.
std::string inQuotes(std::string_view name) {
    return "\u201C" + std::string(name) + "\u201D";
}

// The name of the folder that would hold the destination, e.g. /a/Inbox/x.json gives Inbox.
std::string folderName(const URL& url) {
    return std::filesystem::path(url.path()).parent_path().filename().string();
}

// The errno, when given, is attached as the error's POSIX cause; the unsupported-scheme error
// passes none.
NSError cocoaError(long code, std::string description, std::optional<int> posixError = std::nullopt) {
    return NSError{NSCocoaErrorDomain, code, std::move(description), std::nullopt, posixError};
}

// Several errno values share one Cocoa code and one text. EEXIST and ENOTEMPTY both mean the name
// is taken. ENOENT and ENOTDIR both mean the source or the destination's folder is missing.
NSError moveError(const URL& source, const URL& destination, int error) {
    const std::string name = inQuotes(source.lastPathComponent());
    const std::string folder = inQuotes(folderName(destination));
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return cocoaError(NSFileWriteFileExistsError,
                          name + " couldn\u2019t be moved to " + folder +
                              " because an item with the same name already exists.",
                          error);
    case ENOENT:
    case ENOTDIR:
        return cocoaError(NSFileNoSuchFileError,
                          name + " couldn\u2019t be moved to " + folder +
                              " because either the former doesn\u2019t exist, or the folder containing the "
                              "latter doesn\u2019t exist.",
                          error);
    case EACCES:
    case EPERM:
        return cocoaError(NSFileWriteNoPermissionError,
                          name + " couldn\u2019t be moved because you don\u2019t have permission to access " +
                              folder + ".",
                          error);
    case EROFS:
        return cocoaError(NSFileWriteVolumeReadOnlyError,
                          name + " couldn\u2019t be moved to " + folder + " because the volume is read only.",
                          error);
    case ENOSPC:
    case EDQUOT:
        return cocoaError(NSFileWriteOutOfSpaceError,
                          name + " couldn\u2019t be moved to " + folder + " because there isn\u2019t enough space.",
                          error);
    // EXDEV comes from rename or link across file systems; no copy is attempted, so it is reported
    // as a failure.
    case EXDEV:
        return cocoaError(NSFileWriteUnknownError,
                          name + " couldn\u2019t be moved to " + folder +
                              " because they are on different volumes.",
                          error);
    // Any other errno falls back to the system's strerror text.
    default:
        return cocoaError(NSFileWriteUnknownError,
                          name + " couldn\u2019t be moved to " + folder + ": " + std::strerror(error) + ".", error);
    }
}

// rename(2) that refuses to replace: renameat2 where the file system has it, else link then unlink
// (link fails on an existing name just the same). Either way a reader never sees a half-moved file.
int renameNoReplace(const char* from, const char* to) {
    // With RENAME_NOREPLACE the kernel refuses an existing destination with EEXIST in the same
    // atomic step.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only EINVAL and ENOSYS are taken as missing support and drop to the fallback; any other
    // failure, EEXIST included, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // link gives the same file a second name and fails with EEXIST when that name is taken, so the
    // destination is never replaced.
    if (::link(from, to) != 0) {
        return errno;
    }
    // If the source name cannot be removed, the new name is unlinked again so the item stays only
    // at the source. errno is saved first, because that second unlink may overwrite it.
    if (::unlink(from) != 0) {
        const int error = errno;
        ::unlink(to);
        return error;
    }
    return 0;
}

}  // namespace

FileManager& FileManager::defaultManager() {
    // A function-local static, so it is built once, on the first call, with thread-safe
    // initialization.
    static FileManager manager;
    return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path) const {
    return fileExistsAtPath(path, nullptr);
}

// stat follows links. An empty path is treated as absent without calling stat. isDirectory is set
// to false on every failure, so callers can read it in all cases.
bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        if (isDirectory != nullptr) {
            *isDirectory = false;
        }
        return false;
    }
    if (isDirectory != nullptr) {
        *isDirectory = S_ISDIR(info.st_mode);
    }
    return true;
}

std::optional<NSError> FileManager::moveItemAtURL(const URL& source, const URL& destination) const {
    // Checked before the file system is touched; this error names only the source.
    if (!source.isFileURL() || !destination.isFileURL()) {
        return cocoaError(NSFileWriteUnsupportedSchemeError,
                          inQuotes(source.lastPathComponent()) +
                              " couldn\u2019t be moved because the specified URL type isn\u2019t supported.");
    }
    const std::string from = source.path();
    const std::string to = destination.path();
    // renameNoReplace returns an errno value rather than -1, so a non-zero result goes straight to
    // moveError.
    if (const int error = renameNoReplace(from.c_str(), to.c_str()); error != 0) {
        return moveError(source, destination, error);
    }
    return std::nullopt;
}

}  // namespace foundation
