#pragma once
// Errors as values at the I/O edges (files, SQLite, curl, sockets): a value or a message that names
// what failed. A caller that needs to tell failures apart gets an error type of its own as `E` (the
// Live Activity service answers the platform's authorization error); everything else uses Error.
//
// TRY(expression) passes an error up: it evaluates `expression` (a Result), returns its error from
// the enclosing function (which returns a Result with the same error type) when it failed, and is
// otherwise the expression's value:
//
//   Result<Config> load(const Path& path) {
//       std::string text = TRY(readText(path));
//       TRY(checkVersion(text));  // a Status: nothing to keep
//       return parse(text);
//   }
//
// It is a statement expression, which GCC and clang both take (`__extension__` keeps -Wpedantic
// quiet about it). It cannot be used in a coroutine, which has no `return`.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
    std::string message;
};

template <typename T, typename E = Error>
class [[nodiscard]] Result {
  public:
    using ValueType = T;
    using ErrorType = E;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    const E& error() const& {
        assert(!ok());
        return std::get<1>(state_);
    }
    E&& error() && {
        assert(!ok());
        return std::get<1>(std::move(state_));
    }

  private:
    std::variant<T, E> state_;
};

// For operations that give nothing but can fail.
struct Done {};
using Status = Result<Done>;

}  // namespace foundation

#define TRY(expression)                           \
    __extension__({                               \
        auto tryResult_ = (expression);           \
        if (!tryResult_.ok())                     \
            return std::move(tryResult_).error(); \
        std::move(tryResult_).value();            \
    })
