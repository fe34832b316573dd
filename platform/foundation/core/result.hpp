#pragma once
// Errors as values at the I/O edges (files, SQLite, curl, sockets): a value or a message that names
// what failed.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<T>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<T>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(state_));
    }
    const Error& error() const {
        assert(!ok());
        return std::get<Error>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// For operations that give nothing but can fail.
struct Done {};
using Status = Result<Done>;

}  // namespace foundation
