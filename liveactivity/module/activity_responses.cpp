/*
 * Builds the fixed ActivityResponse texts that the operations answer with, all through
 * encodeResponse.
 */
#include "liveactivity/module/activity_responses.hpp"

#include "liveactivity/module/activity_support.hpp"

namespace tarn {

std::string refusalText(std::int64_t status, const std::string& message) {
    return encodeResponse(ActivityResponse{std::nullopt, message, status});
}

std::string unsupportedActivityText() {
    return refusalText(StatusCode::notSupported, std::string(kUnsupportedFeatureMessage));
}

std::string doneText(const std::string& id) {
    return encodeResponse(ActivityResponse{id, std::nullopt, StatusCode::done});
}

std::string notFoundText(const std::string& id) {
    // The id goes into the message as given; for example, id abc gives "Activity with ID abc not
    // found".
    return refusalText(StatusCode::notFound, "Activity with ID " + id + " not found");
}

}  // namespace tarn
