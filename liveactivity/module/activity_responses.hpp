#pragma once
// The ActivityResponse texts the activity operations resolve.

#include <cstdint>
#include <string>

#include "liveactivity/model/result_documents.hpp"

namespace tarn {

// {"errorMessage": message, "statusCode": status}: a refusal, with no id.
std::string refusalText(std::int64_t status, const std::string& message);
// The answer where Live Activities are not supported (204).
std::string unsupportedActivityText();
// {"id": id, "statusCode": 200}.
std::string doneText(const std::string& id);
// The 404 of an id that no activity has.
std::string notFoundText(const std::string& id);

}  // namespace tarn
