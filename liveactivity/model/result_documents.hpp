#pragma once
// The result documents with which the countdown module answers the script, and their status codes.

#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

// HTTP status numbers used as result codes. A cover download passes any other HTTP status through.
struct StatusCode {
    static constexpr std::int64_t done = 200;
    static constexpr std::int64_t notSupported = 204;   // no Live Activities here, or no app-group container
    static constexpr std::int64_t alreadyCached = 304;  // the cover is in the container already
    static constexpr std::int64_t notFound = 404;       // no activity of this program has the id
    static constexpr std::int64_t failure = 500;        // invalid input or a failure
};

// The result of starting, updating or stopping an activity. Every field may be absent.
struct ActivityResponse {
    std::optional<std::string> id;
    std::optional<std::string> errorMessage;
    std::optional<std::int64_t> statusCode;
};

// The result of caching a cover image. Every field may be absent.
struct ImageDeployResponse {
    std::optional<std::string> path;      // absolute path of the cached file
    std::optional<std::string> lastPath;  // its file name, for series.cover
    std::optional<std::int64_t> statusCode;
    std::optional<std::string> errorMessage;
};

// The compact JSON text of a result: fields in the order above, absent ones left out, every "/"
// written "\/". The empty text when a field cannot be written (a text that is not valid UTF-8).
std::string encodeResponse(const ActivityResponse& response);
std::string encodeResponse(const ImageDeployResponse& response);

}  // namespace tarn
