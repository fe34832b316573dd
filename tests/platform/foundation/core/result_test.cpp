/*
 * Tests the TRY macro over Result and Status: it yields the value of a successful result and, on
 * an error, returns that error from the enclosing function at once. doubled chains two steps
 * through TRY, and the table checks each path by the steps' call counts and the error that reaches
 * the caller; Refusal shows that a caller's own error type and a move-only value pass through
 * unchanged.
 */
#include "platform/foundation/core/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using foundation::Done;
using foundation::Error;
using foundation::Result;
using foundation::Status;

// Each step counts its calls, so a test sees that TRY evaluates once and stops at the first error.
struct Steps {
    int calls = 0;
    std::optional<std::string> failure;  // the message the step fails with, if it fails

    // Gives value unless failure is set, in which case the error carries that message; check()
    // does the same for a Status.
    Result<int> number(int value) {
        ++calls;
        if (failure)
            return Error{*failure};
        return value;
    }
    Status check() {
        ++calls;
        if (failure)
            return Error{*failure};
        return Done{};
    }
};

Result<int> doubled(Steps& first, Steps& second) {
    // If this TRY returns early, second.check() is never reached, which a secondCalls of 0
    // confirms.
    const int value = TRY(first.number(21));
    TRY(second.check());
    return value * 2;
}

TEST(Try, PassesTheValueOnOrTheFirstErrorUp) {
    struct Case {
        const char* name;
        std::optional<std::string> firstFails, secondFails;
        std::optional<int> value;
        std::string error;
        int secondCalls;
    };
    const Case cases[] = {
        {"both succeed", std::nullopt, std::nullopt, 42, "", 1},
        {"the first fails: the second never runs", "activities.db: cannot open", std::nullopt, std::nullopt,
         "activities.db: cannot open", 0},
        {"the second fails", std::nullopt, "cannot commit", std::nullopt, "cannot commit", 1},
        {"an empty message is still an error", "", std::nullopt, std::nullopt, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Steps first{0, c.firstFails};
        Steps second{0, c.secondFails};
        const auto result = doubled(first, second);
        // The first step runs exactly once in every case, so TRY evaluates its expression once.
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(second.calls, c.secondCalls);
        ASSERT_EQ(result.ok(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(result.value(), *c.value);
        } else {
            EXPECT_EQ(result.error().message, c.error);
        }
    }
}

// A caller that tells failures apart keeps its own error type through TRY.
struct Refusal {
    enum class Reason { tooLarge, overLimit } reason;
    std::string detail;
};

Result<std::unique_ptr<int>, Refusal> made(std::optional<Refusal> refusal) {
    // Returning the Refusal builds the error side of the Result; the unique_ptr below builds the
    // value side.
    if (refusal)
        return *refusal;
    return std::make_unique<int>(7);
}

Result<int, Refusal> unwrapped(std::optional<Refusal> refusal) {
    std::unique_ptr<int> value = TRY(made(std::move(refusal)));  // move-only values pass through
    return *value + 1;
}

TEST(Try, KeepsAnErrorTypeOfItsOwnAndMovesTheValue) {
    const auto made = unwrapped(std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(made.value(), 8);

    const auto refused = unwrapped(Refusal{Refusal::Reason::overLimit, "five running"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason, Refusal::Reason::overLimit);
    EXPECT_EQ(refused.error().detail, "five running");
}

}  // namespace
