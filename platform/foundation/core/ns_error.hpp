#pragma once
// Stands for NSError: the platform's error object, a domain, a code and the human-readable
// `localizedDescription` that callers show or pass on. Here it is a plain value; the texts are the
// platform's own wording where the system relies on them (URL loading, file moves). It carries no
// user-info dictionary beyond the failing URL and the underlying POSIX error.

#include <optional>
#include <string>

namespace foundation {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

struct NSError {
    std::string domain;
    long code = 0;
    std::string description;
    // The URL whose loading failed (NSURLErrorFailingURLStringErrorKey), when there is one.
    std::optional<std::string> failingURLString;
    // The errno behind a file-system failure (NSUnderlyingErrorKey in NSPOSIXErrorDomain).
    std::optional<int> underlyingPOSIXError;

    const std::string& localizedDescription() const { return description; }
};

}  // namespace foundation
