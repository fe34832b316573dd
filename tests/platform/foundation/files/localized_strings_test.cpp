/*
 * Tests the strings-file parser and localizedString's lookup through the main bundle.
 * parseStringsFile turns key = value; text, with comments, escapes and byte-order marks, into a
 * StringsTable, and names the line of any error. localizedString reads
 * en.lproj/Localizable.strings under the main bundle's resource path. It returns the key itself
 * when the key is absent or the table fails to parse.
 */
#include "platform/foundation/files/localized_strings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/device_context.hpp"
#include "tests/support/temp_dir.hpp"

namespace foundation {
namespace {

struct StringsCase {
    const char* name;
    std::string text;
    StringsTable table;
};

class StringsFile : public ::testing::TestWithParam<StringsCase> {};

TEST_P(StringsFile, Parses) {
    const auto parsed = parseStringsFile(GetParam().text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed.value(), GetParam().table);
}

// \U takes four hex digits, and a surrogate pair such as \UD83D\UDE00 combines into one character.
// \101 is octal for 'A'. A key with no value maps to itself, and a repeated key keeps its last
// value.
INSTANTIATE_TEST_SUITE_P(
    Format, StringsFile,
    ::testing::Values(
        StringsCase{"EntriesAndComments",
                    "/* header */\n\"Invalid URL\" = \"Adresse ungültig\"; // trailing\n\"00:00\"=\"00:00\";",
                    {{"Invalid URL", "Adresse ungültig"}, {"00:00", "00:00"}}},
        StringsCase{"Escapes", R"("a\"b" = "line\nbreak\ttab \\ \U00e9\UD83D\UDE00 \101";)",
                    {{"a\"b", "line\nbreak\ttab \\ é😀 A"}}},
        StringsCase{"UnquotedKeyAndKeyOnlyEntry", "greeting = \"hi\";\n\"same\";", {{"greeting", "hi"}, {"same", "same"}}},
        StringsCase{"LaterEntryWins", "\"k\" = \"one\";\n\"k\" = \"two\";", {{"k", "two"}}},
        StringsCase{"ByteOrderMarkAndNothingElse", "\xEF\xBB\xBF  // only a comment\n", {}},
        StringsCase{"Utf16LittleEndian", std::string("\xFF\xFE\"\0k\0\"\0=\0\"\0v\0\"\0;\0", 18), {{"k", "v"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StringsFile, NamesTheLineOfAnError) {
    for (const char* bad : {"\"a\" = \"b\"\n\"c\" = \"d\";", "\"open = \"x\";\n", "/* never closed", "\"a\" \"b\";"}) {
        const auto parsed = parseStringsFile(bad);
        ASSERT_FALSE(parsed) << bad;
        // Only the word "line " is required; the exact number is not checked.
        EXPECT_NE(parsed.error().message.find("line "), std::string::npos) << parsed.error().message;
    }
}

TEST(LocalizedString, LooksUpTheMainBundleAndFallsBackToTheKey) {
    device::ScopedDeviceContext device;
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    // Whether the shipped table lacks these keys or maps them to themselves, the key comes back
    // unchanged.
    EXPECT_EQ(localizedString("Invalid URL"), "Invalid URL");
    EXPECT_EQ(localizedString("00:00"), "00:00");
    EXPECT_EQ(localizedString("Not a key"), "Not a key");

    const tarn::testing::TempDir temp;
    const auto& folder = temp.path();
    std::filesystem::create_directories(folder / "en.lproj");
    std::ofstream(folder / "en.lproj" / "Localizable.strings") << "\"Invalid URL\" = \"Ungültige URL\";";
    // Repointing the bundle at the new folder makes lookups use its table.
    Bundle::main().setResourcePath(folder);
    EXPECT_EQ(localizedString("Invalid URL"), "Ungültige URL");

    // A malformed table is treated as empty: every key is its own value.
    std::ofstream(folder / "en.lproj" / "Localizable.strings") << "\"Invalid URL\" = broken value";
    // Sets the rewritten file's time 5 seconds ahead, so it differs from the time it had when the
    // previous lookup read it.
    std::filesystem::last_write_time(folder / "en.lproj" / "Localizable.strings",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(localizedString("Invalid URL"), "Invalid URL");
}

}  // namespace
}  // namespace foundation
