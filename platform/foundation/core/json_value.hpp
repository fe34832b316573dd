#pragma once
// A whole JSON text read strictly (json_reader.hpp's rules) into Foundation's value type, as the
// platform's JSONSerialization gives property-list objects: objects become maps (the last of a
// repeated key wins), arrays lists, numbers doubles. Used for the payloads that arrive from outside
// the program (push payload files, control messages).

#include <string_view>

#include "platform/foundation/core/result.hpp"
#include "platform/foundation/core/value.hpp"

namespace foundation {

// The value of the text; an error naming what is wrong with the text when it is not valid JSON.
Result<Value> parseJsonValue(std::string_view text);

}  // namespace foundation
