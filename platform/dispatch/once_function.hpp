#pragma once
// A move-only callable that runs at most once: the shape of every task and one-shot completion
// (resolve blocks, download completions). Running it consumes it, so a second run is a programming
// error the type makes hard: the call is only available on an rvalue, and an emptied function asserts.

#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>

namespace dispatch {

template <typename Signature>
class OnceFunction;

template <typename R, typename... Args>
class OnceFunction<R(Args...)> {
public:
    OnceFunction() = default;
    OnceFunction(std::nullptr_t) {}

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, OnceFunction> && std::is_invocable_r_v<R, F&, Args...>)
    OnceFunction(F&& f) : callable_(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}

    OnceFunction(OnceFunction&&) noexcept = default;
    OnceFunction& operator=(OnceFunction&&) noexcept = default;

    explicit operator bool() const { return callable_ != nullptr; }

    // Runs the callable and leaves this function empty.
    R operator()(Args... args) && {
        assert(callable_ && "a OnceFunction runs once");
        auto callable = std::move(callable_);
        return callable->call(std::forward<Args>(args)...);
    }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual R call(Args... args) = 0;
    };
    template <typename F>
    struct Model final : Concept {
        explicit Model(F callable) : f(std::move(callable)) {}
        R call(Args... args) override { return f(std::forward<Args>(args)...); }
        F f;
    };

    std::unique_ptr<Concept> callable_;
};

}  // namespace dispatch
