#include "platform/foundation/core/json_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace foundation {
namespace {

// Writes one string as the whole text, so the result is the quoted string or, on failure, empty.
std::string written(std::string_view text, JsonWriter::InvalidUtf8 invalid = JsonWriter::InvalidUtf8::fail) {
    JsonWriter writer(invalid);
    writer.string(text);
    return std::move(writer).finish();
}

struct EscapeCase {
    const char* name;
    std::string text;
    std::string json;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class JsonWriterEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonWriterEscapes, WritesTextsAsThePlatformEncoderDoes) {
    EXPECT_EQ(written(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonWriterEscapes,
    ::testing::Values(EscapeCase{"plain", "abc", R"("abc")"}, EscapeCase{"empty", "", R"("")"},
                      EscapeCase{"quote_and_backslash", "a\"b\\c", R"("a\"b\\c")"},
                      EscapeCase{"every_slash", "/var/a/b.png", R"("\/var\/a\/b.png")"},
                      EscapeCase{"short_escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                      EscapeCase{"other_controls_lower_case_hex", std::string("\0\x01\x1f\x0b", 4),
                                 R"("\u0000\u0001\u001f\u000b")"},
                      EscapeCase{"delete_is_no_control", "\x7f", "\"\x7f\""},
                      EscapeCase{"non_ascii_as_utf8", "\u00e9\u2028\U0001F600", "\"\u00e9\u2028\U0001F600\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(JsonWriter, InvalidUtf8FailsTheWholeTextOrIsReplaced) {
    // A cut two-byte sequence fails by default; with replace it becomes a single U+FFFD.
    EXPECT_EQ(written("a\xC3"), "");
    EXPECT_EQ(written("a\xC3", JsonWriter::InvalidUtf8::replace), "\"a\uFFFD\"");

    JsonWriter writer;
    writer.beginObject();
    writer.key("ok");
    writer.integer(1);
    writer.key("bad");
    writer.string("\xED\xA0\x80");  // an encoded surrogate
    writer.key("after");
    writer.integer(2);
    writer.endObject();
    // One bad string fails the writer for good: the later calls still go through, but finish()
    // yields an empty text.
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(std::move(writer).finish(), "");
}

TEST(JsonWriter, CompactNestedContainersWithCommasInPlace) {
    JsonWriter writer;
    writer.beginObject();
    writer.key("a");
    writer.beginArray();
    writer.integer(std::numeric_limits<std::int64_t>::min());
    writer.beginObject();
    writer.endObject();
    writer.boolean(false);
    writer.null();
    writer.endArray();
    // An empty optional writes neither key nor value, so no stray comma follows the array.
    writer.optionalMember("absent", std::optional<std::string>());
    writer.optionalMember("n", std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::max()));
    writer.key("e");
    writer.beginObject();
    writer.endObject();
    writer.endObject();
    EXPECT_EQ(std::move(writer).finish(), R"({"a":[-9223372036854775808,{},false,null],"n":9223372036854775807,"e":{}})");
}

}  // namespace
}  // namespace foundation
