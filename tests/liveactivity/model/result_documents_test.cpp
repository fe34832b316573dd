/*
 * Checks encodeResponse for both response types. Absent optional members are left out, present
 * ones appear in a fixed order with no whitespace, and the result must parse back as a JSON
 * object. The table fixes the numbers behind the StatusCode names, the escaping of text, and that
 * a raw integer status passes through. A separate test reads the output back instead of matching
 * exact text. Another shows that a field holding bytes that are not valid UTF-8 makes the whole
 * result empty.
 */
#include "liveactivity/model/result_documents.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "platform/foundation/core/json_reader.hpp"

namespace tarn {
namespace {

struct ResponseCase {
    const char* name;
    // A variant lets one parameter table hold both response types; std::visit in the test picks
    // the encodeResponse overload for whichever type is held.
    std::variant<ActivityResponse, ImageDeployResponse> response;
    std::string json;
    // Without PrintTo, gtest would try to print the whole variant in failure messages; this prints
    // only the case name.
    friend void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }
};

class EncodeResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(EncodeResponse, WritesACompactObjectOfThePresentFields) {
    // Parsing the output as well as matching it checks that the expected strings themselves are
    // valid JSON objects.
    const std::string text = std::visit([](const auto& r) { return encodeResponse(r); }, GetParam().response);
    EXPECT_EQ(text, GetParam().json);
    const auto document = foundation::JsonDocument::parse(text);
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(document.value().root().object());
}

INSTANTIATE_TEST_SUITE_P(
    Responses, EncodeResponse,
    ::testing::Values(
        ResponseCase{"empty_activity_response", ActivityResponse{}, "{}"},
        ResponseCase{"empty_image_response", ImageDeployResponse{}, "{}"},
        ResponseCase{"started", ActivityResponse{"5B3A-77", std::nullopt, StatusCode::done},
                     R"({"id":"5B3A-77","statusCode":200})"},
        ResponseCase{"not_supported",
                     ActivityResponse{std::nullopt, "This feature is supported only for iOS >= 16.2",
                                      StatusCode::notSupported},
                     R"({"errorMessage":"This feature is supported only for iOS >= 16.2","statusCode":204})"},
        ResponseCase{"not_found", ActivityResponse{"x", "No activity", StatusCode::notFound},
                     R"({"id":"x","errorMessage":"No activity","statusCode":404})"},
        ResponseCase{"already_cached",
                     ImageDeployResponse{"/home/u/AppGroups/group.app.tarn/c.png", "c.png", StatusCode::alreadyCached,
                                         std::nullopt},
                     R"({"path":"\/home\/u\/AppGroups\/group.app.tarn\/c.png","lastPath":"c.png","statusCode":304})"},
        ResponseCase{"passed_through_http_status", ImageDeployResponse{std::nullopt, std::nullopt, 403, std::nullopt},
                     R"({"statusCode":403})"},
        ResponseCase{"failed_download", ImageDeployResponse{std::nullopt, std::nullopt, StatusCode::failure, "boom"},
                     R"({"statusCode":500,"errorMessage":"boom"})"},
        ResponseCase{"escaped_message", ActivityResponse{std::nullopt, "a\"b\\c\nd\u00e9\x01", 500},
                     "{\"errorMessage\":\"a\\\"b\\\\c\\nd\u00e9\\u0001\",\"statusCode\":500}"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Only the read-back values are compared, so the test holds for any valid escaping. The message
// mixes quotes, backslash, newline, tab, non-ASCII text and control byte 0x1f; the path has a
// space and a double slash.
TEST(EncodeResponse, TextsSurviveAReadBack) {
    const std::string message = "quote \" backslash \\ line\nbreak tab\t \u00e9\u65e5 / slash \x1f";
    const std::string path = "/var/a b/c//d.png";
    const std::string text = encodeResponse(ImageDeployResponse{path, "d.png", 200, message});
    const auto document = foundation::JsonDocument::parse(text);
    ASSERT_TRUE(document.ok()) << text;
    const auto object = *document.value().root().object();
    EXPECT_EQ(object.find("path")->string(), path);
    EXPECT_EQ(object.find("errorMessage")->string(), message);
    EXPECT_EQ(object.find("statusCode")->int64(), 200);
}

// One bad byte in any present field, "\xC3" with no continuation or a lone "\xFF", empties the
// whole output rather than dropping or replacing that field.
TEST(EncodeResponse, ATextThatIsNoUtf8GivesTheEmptyText) {
    EXPECT_EQ(encodeResponse(ActivityResponse{"ok", "bad \xC3", 500}), "");
    EXPECT_EQ(encodeResponse(ImageDeployResponse{"\xFF", std::nullopt, 200, std::nullopt}), "");
}

}  // namespace
}  // namespace tarn
