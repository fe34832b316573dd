// The listing order by id.
#include "liveactivity/module/activity_order.hpp"

#include <gmock/gmock.h>

namespace tarn {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> ordered(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (std::size_t index : descendingIdOrder(ids)) out.push_back(ids[index]);
    return out;
}

TEST(ActivityOrder, UpperCaseLettersSortAboveDigits) {
    EXPECT_THAT(ordered({"0F3C", "A1B2", "9B00"}), ElementsAre("A1B2", "9B00", "0F3C"));
    EXPECT_THAT(ordered({}), ElementsAre());
}

TEST(ActivityOrder, ComparesNormalFormsByScalarValue) {
    // "e" + combining acute is U+00E9 in NFC, which is above "f"; as raw bytes it would sort below.
    const std::string decomposed = "e\xCC\x81";
    EXPECT_THAT(ordered({"f", decomposed, "d"}), ElementsAre(decomposed, "f", "d"));
    // Above the BMP and beyond the one-byte range: scalar order, not signed-char order.
    EXPECT_THAT(ordered({"\U0001F4D6", "z", "\u00FF"}), ElementsAre("\U0001F4D6", "\u00FF", "z"));
}

}  // namespace
}  // namespace tarn
