#pragma once
// Stands for @autoreleasepool: the scope whose end releases the objects handed over to it. Objects
// here are owned by C++ values that release themselves, so the pool only marks the scope the
// program's entry opens around the application main loop.

namespace foundation {

class AutoreleasePool {
public:
    AutoreleasePool() {}
    ~AutoreleasePool() {}  // where the pool would drain
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};

}  // namespace foundation
