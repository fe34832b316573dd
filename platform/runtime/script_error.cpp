#include "platform/runtime/script_error.hpp"

namespace runtime {

std::string ScriptError::describe() const {
    std::string text;
    if (!sourceURL.empty()) {
        text += sourceURL;
        if (line > 0) {
            text += ":" + std::to_string(line);
            if (column > 0) text += ":" + std::to_string(column);
        }
        text += ": ";
    }
    text += kind == Kind::Uncaught ? "Uncaught " : "Unhandled promise rejection: ";
    text += message;
    return text;
}

}  // namespace runtime
