#pragma once
// An attribute type of the tests' own, shaped like the app's: attributes with one text, a content
// state with one text, both as JSON objects. Plus a temporary device home per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

struct TimerAttributes {
    static constexpr std::string_view activityTypeName = "TimerAttributes";

    struct ContentState {
        std::string data;

        std::string encodeJSON() const;
        static std::optional<ContentState> decodeJSON(std::string_view json);
        friend bool operator==(const ContentState&, const ContentState&) = default;
    };

    std::string name;

    std::string encodeJSON() const;
    static std::optional<TimerAttributes> decodeJSON(std::string_view json);
};

// A second type, to show that each type lists only its own activities.
struct OtherAttributes {
    static constexpr std::string_view activityTypeName = "OtherAttributes";
    using ContentState = TimerAttributes::ContentState;

    std::string encodeJSON() const { return "{}"; }
    static std::optional<OtherAttributes> decodeJSON(std::string_view) { return OtherAttributes{}; }
};

// A fresh device (the default profile and the platform's activity limit) with a fresh home.
class ActivityHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::filesystem::path storeFile() const { return home_ / "activities.db"; }

    device::ScopedDeviceContext device_;
    TempDir temp_;
    std::filesystem::path home_ = temp_.path();
};

}  // namespace tarn::testing
