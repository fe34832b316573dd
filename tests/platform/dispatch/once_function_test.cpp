/*
 * Tests dispatch::OnceFunction, a callable holder that is called as an rvalue and is empty after
 * that call or after being moved from. It may hold move-only captures, it releases captures it
 * never ran when destroyed, and it is empty when default-built or set from nullptr.
 */
#include "platform/dispatch/once_function.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(OnceFunction, RunsItsCallableOnceAndIsEmptyAfterwards) {
    int runs = 0;
    dispatch::OnceFunction<int(int)> f = [&runs](int x) {
        ++runs;
        return x * 2;
    };
    ASSERT_TRUE(f);
    // Calling through std::move runs the lambda once: 21 doubles to 42.
    EXPECT_EQ(std::move(f)(21), 42);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(f);  // NOLINT(bugprone-use-after-move): emptiness after the run is the contract
}

TEST(OnceFunction, HoldsMoveOnlyCapturesAndMovesWithThem) {
    auto text = std::make_unique<std::string>("kept");
    dispatch::OnceFunction<std::string()> f = [text = std::move(text)] { return *text; };
    dispatch::OnceFunction<std::string()> moved = std::move(f);
    EXPECT_FALSE(f);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(std::move(moved)(), "kept");
}

TEST(OnceFunction, DestroyingAnUnrunFunctionReleasesItsCaptures) {
    auto token = std::make_shared<int>(1);
    {
        dispatch::OnceFunction<void()> f = [token] {};
        // The held lambda owns one copy of the token, so the count is 2 until it is destroyed.
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
}

TEST(OnceFunction, DefaultAndNullAreEmpty) {
    dispatch::OnceFunction<void()> none;
    dispatch::OnceFunction<void()> null = nullptr;
    EXPECT_FALSE(none);
    EXPECT_FALSE(null);
}

}  // namespace
