// The JSON conformance suite (JSONTestSuite) run through the reader and through decodeActivityState.
// Every case is also placed as the value of an unknown key inside a valid activity document, in two
// places: as the last member of the document, where only "}" follows it, and as the first member of
// `series`, where a comma and more members follow. A case that is invalid as a value stays invalid
// there: what follows it cannot complete an open string, bracket or number into a valid document
// (the outer object would stay open, or text would trail after it), so every embedding of an n_
// case must be refused too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "liveactivity/model/activity_state_json.hpp"
#include "platform/foundation/core/json_reader.hpp"
#include "tests/support/activity_document.hpp"
#include "tests/support/log_capture.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;

fs::path suiteFolder() {
    const char* shared = std::getenv("TARN_SHARED_DIR");
    return fs::path(shared != nullptr ? shared : TARN_SHARED_DIR) / "conformance" / "json-test-suite";
}

struct Case {
    std::string name;
    std::string bytes;
};

std::vector<Case> casesWithPrefix(const std::string& prefix) {
    std::vector<Case> cases;
    for (const auto& entry : fs::directory_iterator(suiteFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        cases.push_back({name, bytes.str()});
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

std::vector<std::string> embeddings(const std::string& value) {
    const std::string& document = testing::fullActivityDocument;
    std::string last = document.substr(0, document.size() - 1) + ",\"conformanceCase\":" + value + "}";
    std::string first = document;
    const std::string series = "\"series\":{";
    first.insert(first.find(series) + series.size(), "\"conformanceCase\":" + value + ",");
    return {last, first};
}

// Decodes with the log captured; answers whether the document decoded (no log line).
struct Decoded {
    ActivityState state;
    std::vector<testing::LogCapture::Entry> log;
};

Decoded decode(const std::string& text) {
    testing::LogCapture capture;
    ActivityState state = decodeActivityState(text);
    return {std::move(state), capture.entries()};
}

void expectRefused(const std::string& text) {
    const Decoded decoded = decode(text);
    EXPECT_EQ(decoded.state, defaultActivityState());
    ASSERT_EQ(decoded.log.size(), 1u);
    EXPECT_EQ(decoded.log[0].channel, logging::Channel::NSLog);
    EXPECT_EQ(decoded.log[0].message, testing::decodeFailureLine);
}

void expectDecoded(const std::string& text, const ActivityState& expected) {
    const Decoded decoded = decode(text);
    EXPECT_EQ(decoded.state, expected);
    EXPECT_TRUE(decoded.log.empty()) << decoded.log.front().line;
}

class JsonConformance : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(suiteFolder())) {
            // A developer's checkout may lack the shared folder; a CI run without the suite would
            // pass while testing nothing.
            if (std::getenv("CI") != nullptr) {
                FAIL() << "the conformance suite is not at " << suiteFolder() << " and CI is set";
            }
            GTEST_SKIP() << "the conformance suite is not at " << suiteFolder()
                         << " (set TARN_SHARED_DIR to the shared folder)";
        }
        expected_ = decode(testing::fullActivityDocument).state;
    }
    ActivityState expected_ = defaultActivityState();
};

TEST_F(JsonConformance, EveryInvalidTextIsRefusedAloneAndUnderAnUnknownKey) {
    const auto cases = casesWithPrefix("n_");
    ASSERT_GE(cases.size(), 180u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(foundation::JsonDocument::parse(c.bytes).ok());
        expectRefused(c.bytes);
        for (const std::string& text : embeddings(c.bytes)) expectRefused(text);
    }
}

TEST_F(JsonConformance, EveryValidTextIsReadAndIgnoredUnderAnUnknownKey) {
    const auto cases = casesWithPrefix("y_");
    ASSERT_GE(cases.size(), 90u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(foundation::JsonDocument::parse(c.bytes).ok());
        for (const std::string& text : embeddings(c.bytes)) expectDecoded(text, expected_);
    }
}

// The implementation-defined cases, decided: the reader takes nesting up to 1024 levels and numbers
// too small for a double (read as zero). It refuses numbers no 64-bit type holds, every byte-order
// mark, UTF-16 texts, invalid UTF-8 and escapes that name an unpaired or inverted surrogate.
const std::map<std::string, bool> implementationDefinedAccepted = {
    {"i_number_double_huge_neg_exp.json", true},
    {"i_number_huge_exp.json", false},
    {"i_number_neg_int_huge_exp.json", false},
    {"i_number_pos_double_huge_exp.json", false},
    {"i_number_real_neg_overflow.json", false},
    {"i_number_real_pos_overflow.json", false},
    {"i_number_real_underflow.json", true},
    {"i_number_too_big_neg_int.json", false},
    {"i_number_too_big_pos_int.json", false},
    {"i_number_very_big_negative_int.json", false},
    {"i_object_key_lone_2nd_surrogate.json", false},
    {"i_string_1st_surrogate_but_2nd_missing.json", false},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", false},
    {"i_string_UTF-16LE_with_BOM.json", false},
    {"i_string_UTF-8_invalid_sequence.json", false},
    {"i_string_UTF8_surrogate_U+D800.json", false},
    {"i_string_incomplete_surrogate_and_escape_valid.json", false},
    {"i_string_incomplete_surrogate_pair.json", false},
    {"i_string_incomplete_surrogates_escape_valid.json", false},
    {"i_string_invalid_lonely_surrogate.json", false},
    {"i_string_invalid_surrogate.json", false},
    {"i_string_invalid_utf-8.json", false},
    {"i_string_inverted_surrogates_U+1D11E.json", false},
    {"i_string_iso_latin_1.json", false},
    {"i_string_lone_second_surrogate.json", false},
    {"i_string_lone_utf8_continuation_byte.json", false},
    {"i_string_not_in_unicode_range.json", false},
    {"i_string_overlong_sequence_2_bytes.json", false},
    {"i_string_overlong_sequence_6_bytes.json", false},
    {"i_string_overlong_sequence_6_bytes_null.json", false},
    {"i_string_truncated-utf-8.json", false},
    {"i_string_utf16BE_no_BOM.json", false},
    {"i_string_utf16LE_no_BOM.json", false},
    {"i_structure_500_nested_arrays.json", true},
    {"i_structure_UTF-8_BOM_empty_object.json", false},
};

TEST_F(JsonConformance, EveryImplementationDefinedTextGetsItsDecidedOutcome) {
    const auto cases = casesWithPrefix("i_");
    ASSERT_GE(cases.size(), 30u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decision = implementationDefinedAccepted.find(c.name);
        ASSERT_NE(decision, implementationDefinedAccepted.end()) << "no decision written down for this case";
        EXPECT_EQ(foundation::JsonDocument::parse(c.bytes).ok(), decision->second);
        for (const std::string& text : embeddings(c.bytes)) {
            if (decision->second) {
                expectDecoded(text, expected_);
            } else {
                expectRefused(text);
            }
        }
    }
}

}  // namespace
}  // namespace tarn
