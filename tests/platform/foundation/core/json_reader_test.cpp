/*
 * Tests the JSON reader: which texts JsonDocument::parse accepts, the exact int64 reading of
 * number texts, the opt-in nearest-double reading of integers wider than 64 bits, typed reads
 * through JsonValue and JsonObject, and documents parsed one after another or on several threads
 * at once. Values are reached through root(), then object() or array(), then find() or iteration,
 * and each typed read gives an empty optional when the value is of another kind.
 */
#include "platform/foundation/core/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace foundation {
namespace {

// Nests depth objects each under key "a", so depth 2 gives {"a":{"a":1}}; this reaches deep
// nesting through objects as well as arrays.
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a":)";
    text += "1";
    text.append(static_cast<std::size_t>(depth), '}');
    return text;
}

// PrintTo makes gtest name a failing case by its name alone instead of printing a text that may be
// a million characters long.
struct ValidityCase {
    const char* name;
    std::string text;
    bool valid;
    friend void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }
};

class JsonValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(JsonValidity, AcceptsExactlyRfc8259Texts) {
    const auto& param = GetParam();
    const auto document = JsonDocument::parse(param.text);
    EXPECT_EQ(document.ok(), param.valid) << param.text;
    // Every rejected text, whatever the reason, must carry the same "not valid JSON" message.
    if (!document) {
        EXPECT_NE(document.error().message.find("not valid JSON"), std::string::npos);
    }
}

// Nothing may follow the value, not even a NUL; values under keys nobody reads are still checked
// in full; strings must be valid UTF-8 with surrogate escapes paired; integers must fit 64 bits
// and doubles must not overflow, though underflow is accepted; nesting may reach 1024 levels but
// not 1025, and the million-bracket and 200000-object texts are refused whether closed or not.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonValidity,
    ::testing::Values(
        ValidityCase{"empty_object", "{}", true}, ValidityCase{"bare_scalar", " 12 ", true},
        ValidityCase{"empty_text", "", false}, ValidityCase{"only_white_space", " \n\t", false},
        ValidityCase{"trailing_value", "{} {}", false}, ValidityCase{"trailing_garbage", "{}x", false},
        ValidityCase{"trailing_nul", std::string("{}\0", 3), false},
        ValidityCase{"invalid_value_under_unknown_key", R"({"a":1,"skipped":[1,]})", false},
        ValidityCase{"bad_literal_under_unknown_key", R"({"skipped":{"x":tru}})", false},
        ValidityCase{"single_quotes", "{'a':1}", false}, ValidityCase{"comment", "/**/{}", false},
        ValidityCase{"nan", "[NaN]", false}, ValidityCase{"leading_zero", "[01]", false},
        ValidityCase{"hex_number", "[0x10]", false}, ValidityCase{"raw_control_in_string", "[\"a\tb\"]", false},
        ValidityCase{"invalid_utf8_in_skipped_string", "{\"skipped\":\"\xC3\x28\"}", false},
        ValidityCase{"invalid_utf8_in_key", "{\"\xFF\":1}", false},
        ValidityCase{"unpaired_surrogate_escape", R"(["\uD800"])", false},
        ValidityCase{"lone_low_surrogate_escape", R"(["\uDC00"])", false},
        ValidityCase{"paired_surrogate_escape", R"(["\uD834\uDD1E"])", true},
        ValidityCase{"byte_order_mark", "\xEF\xBB\xBF{}", false},
        ValidityCase{"integer_beyond_64_bits", "[100000000000000000000]", false},
        ValidityCase{"integer_below_int64", "[-9223372036854775809]", false},
        ValidityCase{"double_overflow", "[1e400]", false}, ValidityCase{"double_underflow", "[1e-400]", true},
        ValidityCase{"nesting_1024", std::string(1024, '[') + std::string(1024, ']'), true},
        ValidityCase{"nesting_1025", std::string(1025, '[') + std::string(1025, ']'), false},
        ValidityCase{"million_open_brackets", std::string(1'000'000, '['), false},
        ValidityCase{"million_nested_arrays", std::string(1'000'000, '[') + std::string(1'000'000, ']'), false},
        ValidityCase{"deeply_nested_objects", nestedObjects(200'000), false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The value under "v" in a document whose earlier numbers and strings look like numbers, so that
// the exact reading of a number text finds the right one.
std::optional<std::int64_t> int64Of(const std::string& number) {
    const std::string text = R"({"a-1":[3,-4.5e0,"-9 \"12\" 1e3"],"9":true,"b":{"x":1e2},"v":)" + number + "}";
    const auto document = JsonDocument::parse(text);
    EXPECT_TRUE(document.ok()) << text;
    if (!document) return std::nullopt;
    // Reads "v" from the root object; int64() is empty unless the number is a whole number that
    // fits int64 exactly.
    return document.value().root().object()->find("v")->int64();
}

struct IntegerCase {
    const char* name;
    const char* number;
    std::optional<std::int64_t> value;
    friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }
};

class JsonInt64 : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonInt64, ReadsOnlyExactWholeNumbersInRange) {
    EXPECT_EQ(int64Of(GetParam().number), GetParam().value) << GetParam().number;
}

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Exactness is judged on the text, not on a double: 9007199254740993.0 is no double yet reads
// exactly, while 1.0000000000000000001 would round to 1.0 yet is refused. Fraction and exponent
// are combined first, so 123456789012345678.9e1 shifts the point one place to 1234567890123456789
// and 100e-2 gives 1; one past either end of int64 is refused with or without a fraction.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonInt64,
    ::testing::Values(IntegerCase{"integer", "42", 42}, IntegerCase{"negative_zero", "-0", 0},
                      IntegerCase{"one_point_zero", "1.0", 1}, IntegerCase{"exponent", "1e3", 1000},
                      IntegerCase{"signed_exponent", "-1.5E+1", -15}, IntegerCase{"shifted_fraction", "0.5e1", 5},
                      IntegerCase{"negative_exponent", "100e-2", 1}, IntegerCase{"zero_huge_exponent", "0e999", 0},
                      IntegerCase{"max", "9223372036854775807", int64Max},
                      IntegerCase{"min", "-9223372036854775808", int64Min},
                      IntegerCase{"max_with_fraction", "9223372036854775807.0", int64Max},
                      IntegerCase{"min_with_exponent", "-9.223372036854775808e18", int64Min},
                      IntegerCase{"beyond_double_precision", "9007199254740993.0", 9007199254740993},
                      IntegerCase{"nineteen_digits_shifted", "123456789012345678.9e1", 1234567890123456789},
                      IntegerCase{"fraction", "1.5", std::nullopt},
                      IntegerCase{"fraction_below_double_precision", "1.0000000000000000001", std::nullopt},
                      IntegerCase{"exponent_out_of_range", "1e19", std::nullopt},
                      IntegerCase{"one_beyond_max", "9223372036854775808", std::nullopt},
                      IntegerCase{"one_beyond_max_with_fraction", "9223372036854775808.0", std::nullopt},
                      IntegerCase{"one_below_min", "-9223372036854775809.0", std::nullopt},
                      IntegerCase{"unsigned_max", "18446744073709551615", std::nullopt},
                      IntegerCase{"tiny", "1e-400", std::nullopt},
                      IntegerCase{"string_of_digits", "\"5\"", std::nullopt},
                      IntegerCase{"boolean", "true", std::nullopt}, IntegerCase{"null", "null", std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A whole number beyond every 64-bit integer fails the text unless the reader is asked to read it
// as the nearest double; then the other numbers keep their exact reading, and the texts stay as
// they are. A number invalid for another reason fails either way.
struct WideIntegerCase {
    const char* name;
    const char* text;
    std::optional<double> wide;         // the number under "v" read with WideIntegers::nearestDouble
    std::optional<std::int64_t> exact;  // the int64 under "n" then
    friend void PrintTo(const WideIntegerCase& c, std::ostream* os) { *os << c.name; }
};

class JsonWideIntegers : public ::testing::TestWithParam<WideIntegerCase> {};

TEST_P(JsonWideIntegers, ReadAsTheNearestDoubleOnlyWhenAsked) {
    const auto& param = GetParam();
    // Without the option every one of these texts is refused.
    EXPECT_FALSE(JsonDocument::parse(param.text).ok()) << param.text;
    // With nearestDouble only the over-wide integers are admitted; the leading zero and 1e400
    // still fail with the usual message.
    const auto document = JsonDocument::parse(param.text, WideIntegers::nearestDouble);
    ASSERT_EQ(document.ok(), param.wide.has_value()) << param.text;
    if (!document) {
        EXPECT_NE(document.error().message.find("The text is not valid JSON: "), std::string::npos);
        return;
    }
    const auto object = document.value().root().object();
    ASSERT_TRUE(object);
    // 18446744073709551616 is 2^64 exactly, and -9223372036854775809 rounds to the nearest double,
    // -2^63.
    EXPECT_EQ(object->find("v")->number(), param.wide);
    EXPECT_EQ(object->find("n")->int64(), param.exact);
    // The JSON escapes for a backslash and a quote decode to those two characters; the string must
    // read the same wherever the widened number sits among the keys.
    EXPECT_EQ(object->find("s")->string(), std::optional<std::string_view>("7 \\\" 8"));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonWideIntegers,
    ::testing::Values(
        WideIntegerCase{"beyond_unsigned", R"({"s":"7 \\\" 8","n":-12,"v":18446744073709551616})",
                        18446744073709551616.0, -12},
        WideIntegerCase{"twenty_digits", R"({"v":100000000000000000000,"s":"7 \\\" 8","n":3})", 1e20, 3},
        WideIntegerCase{"below_int64", R"({"n":0,"v":-9223372036854775809,"s":"7 \\\" 8"})",
                        -9223372036854775808.0, 0},
        WideIntegerCase{"leading_zero_stays_invalid", R"({"n":1,"v":01,"s":"7 \\\" 8"})", std::nullopt,
                        std::nullopt},
        WideIntegerCase{"beyond_doubles_stays_invalid", R"({"n":1,"v":1e400,"s":"7 \\\" 8"})", std::nullopt,
                        std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A bare number at the root gets the same exact reading as one inside an object, surrounding
// blanks included.
TEST(JsonValue, ATopLevelNumberReadsExactlyToo) {
    for (const auto& [text, value] : std::vector<std::pair<std::string, std::int64_t>>{{"1.0", 1}, {" -2e2 ", -200}}) {
        const auto document = JsonDocument::parse(text);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document.value().root().int64(), value);
    }
}

TEST(JsonValue, KindsAndTypedReads) {
    const auto document =
        JsonDocument::parse(R"({"s":"a\u0000b\n","n":null,"t":true,"d":2.5,"o":{},"a":[1,"x"],"u":18446744073709551615})");
    ASSERT_TRUE(document.ok());
    const auto root = *document.value().root().object();
    EXPECT_EQ(root.find("s")->kind(), JsonKind::string);
    EXPECT_EQ(*root.find("s")->string(), std::string_view("a\0b\n", 4));
    EXPECT_TRUE(root.find("n")->isNull());
    // A typed read of the wrong kind gives an empty optional, not a conversion.
    EXPECT_EQ(root.find("n")->string(), std::nullopt);
    EXPECT_EQ(root.find("t")->boolean(), true);
    EXPECT_EQ(root.find("d")->number(), 2.5);
    // 18446744073709551615 fits 64 unsigned bits, so it parses by default and reads as a double,
    // though int64() would refuse it; only integers beyond 64 bits need nearestDouble.
    EXPECT_EQ(root.find("u")->number(), 18446744073709551615.0);
    EXPECT_EQ(root.find("d")->string(), std::nullopt);
    EXPECT_EQ(root.find("o")->kind(), JsonKind::object);
    EXPECT_EQ(root.find("o")->array(), std::nullopt);
    ASSERT_TRUE(root.find("a")->array());
    const auto array = *root.find("a")->array();
    EXPECT_EQ(array.size(), 2u);
    std::vector<JsonKind> kinds;
    // Iterating an array yields its items as JsonValue in document order.
    for (const JsonValue item : array) kinds.push_back(item.kind());
    EXPECT_EQ(kinds, (std::vector<JsonKind>{JsonKind::number, JsonKind::string}));
    EXPECT_EQ(root.find("missing"), std::nullopt);
}

TEST(JsonObject, TheLastOfTwoEqualKeysWinsAndKeysAreUnescaped) {
    const auto document = JsonDocument::parse(R"({"a":1,"t\u0069tle":"x","a":"two"})");
    ASSERT_TRUE(document.ok());
    const auto object = *document.value().root().object();
    // Of the two "a" keys, find returns the value of the last one.
    EXPECT_EQ(object.find("a")->string(), "two");
    EXPECT_EQ(object.find("title")->string(), "x");
    // fields looks up several keys in one call and answers in the order asked, empty for a key
    // that is absent.
    const auto fields = object.fields(std::array<std::string_view, 3>{"title", "a", "b"});
    EXPECT_EQ(fields[0]->string(), "x");
    EXPECT_EQ(fields[1]->string(), "two");
    EXPECT_FALSE(fields[2]);
    std::vector<std::string_view> keys;
    // Iteration keeps every field, duplicates included, in document order, so size() is 3 though
    // find sees two distinct keys.
    for (const JsonField field : object) keys.push_back(field.key);
    EXPECT_EQ(keys, (std::vector<std::string_view>{"a", "title", "a"}));
    EXPECT_EQ(object.size(), 3u);
}

TEST(JsonDocument, DocumentsAliveAtOnceOnOneThreadStayIndependent) {
    auto first = JsonDocument::parse(R"({"k":"first"})");
    auto second = JsonDocument::parse(R"({"k":"second"})");
    ASSERT_TRUE(first.ok() && second.ok());
    // Moving one document out of its result must not change what it or the other live document
    // reads.
    JsonDocument moved = std::move(first).value();
    EXPECT_EQ(moved.root().object()->find("k")->string(), "first");
    EXPECT_EQ(second.value().root().object()->find("k")->string(), "second");
}

// A 300001-element array, then a cut text, then a small one: each parse must give its own correct
// answer after the earlier ones.
TEST(JsonDocument, ReadsAfterAHugeTextAndAFailure) {
    std::string huge = "[";
    for (int i = 0; i < 300'000; ++i) huge += "1.5,";
    huge += "2.0]";
    {
        const auto document = JsonDocument::parse(huge);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document.value().root().array()->size(), 300'001u);
    }
    EXPECT_FALSE(JsonDocument::parse("[").ok());
    const auto small = JsonDocument::parse("[7]");
    ASSERT_TRUE(small.ok());
    EXPECT_EQ((*small.value().root().array()->begin()).int64(), 7);
}

TEST(JsonDocument, ThreadsReadAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 500; ++i) {
                // The ".0" ending makes each thread also exercise the exact int64 reading while
                // the others parse.
                const std::string text = R"({"t":)" + std::to_string(t) + R"(,"i":)" + std::to_string(i) + ".0}";
                const auto document = JsonDocument::parse(text);
                // good[t] is written only by thread t, so the counts need no lock.
                if (document && document.value().root().object()->find("i")->int64() == i) ++good[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good, (std::vector<int>(4, 500)));
}

}  // namespace
}  // namespace foundation
