/*
 * Formats a script error as "source:line:column: " followed by the kind and the message; line and
 * column appear only when positive, and a column only after a line.
 */
#include "platform/runtime/script_error.hpp"

namespace runtime {

std::string ScriptError::describe() const {
    std::string text;
    if (!sourceURL.empty()) {
        text.append(sourceURL);
        if (line > 0) {
            text.push_back(':');
            text.append(std::to_string(line));
            if (column > 0) {
                text.push_back(':');
                text.append(std::to_string(column));
            }
        }
        text.append(": ");
    }
    text += kind == Kind::Uncaught ? "Uncaught " : "Unhandled promise rejection: ";
    text += message;
    return text;
}

}  // namespace runtime
