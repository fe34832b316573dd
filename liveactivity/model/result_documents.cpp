/*
 * Encodes the two result documents as JSON objects, one key per field, written through
 * optionalMember so that absent fields leave no key.
 */
#include "liveactivity/model/result_documents.hpp"

#include "platform/foundation/core/json_writer.hpp"

namespace tarn {

// A fresh writer each call: no state survives between calls, so threads may encode at once.

std::string encodeResponse(const ActivityResponse& response) {
    foundation::JsonWriter writer;
    writer.beginObject();
    writer.optionalMember("id", response.id);
    writer.optionalMember("errorMessage", response.errorMessage);
    writer.optionalMember("statusCode", response.statusCode);
    writer.endObject();
    return std::move(writer).finish();
}

// Keys follow the struct's field order, so here statusCode comes before errorMessage, unlike in
// the activity response.
std::string encodeResponse(const ImageDeployResponse& response) {
    foundation::JsonWriter writer;
    writer.beginObject();
    writer.optionalMember("path", response.path);
    writer.optionalMember("lastPath", response.lastPath);
    writer.optionalMember("statusCode", response.statusCode);
    writer.optionalMember("errorMessage", response.errorMessage);
    writer.endObject();
    return std::move(writer).finish();
}

}  // namespace tarn
