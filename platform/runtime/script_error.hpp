#pragma once
// An error of the script that nothing in the script caught: an uncaught exception (of the bundle, a
// timer, an event handler) or a promise rejected with no handler. Where the engine knows it, the file
// and line of the error are kept.

#include <string>

namespace runtime {

struct ScriptError {
    enum class Kind { Uncaught, UnhandledRejection };
    Kind kind = Kind::Uncaught;
    std::string message;    // "TypeError: x is not a function"
    std::string sourceURL;  // the script file; empty when unknown
    int line = 0;           // 0 when unknown
    int column = 0;
    std::string stack;

    // "main.jsbundle:3:7: Uncaught TypeError: ..." (the location only where known).
    std::string describe() const;
};

}  // namespace runtime
