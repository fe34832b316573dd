// The two property-list readers, the main bundle's (foundation) and the services' (update manifests,
// cloud-service options), against one table of files: each file must get the same answer from both.
#include <gmock/gmock.h>

#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/files/property_list.hpp"
#include "platform/services/property_list.hpp"
#include "tests/support/binary_plist.hpp"
#include "tests/support/hostile_property_lists.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using tarn::testing::BinaryPlist;
using tarn::testing::xmlPropertyList;
using ::testing::HasSubstr;

// What a reader makes of a file: the text under "k" (nothing when it holds no text), or an error.
struct Refused {
    std::string mentions;
};
using Answer = std::variant<std::optional<std::string>, Refused>;

struct ReaderCase {
    const char* name;
    std::string bytes;
    Answer expected;
};

void PrintTo(const ReaderCase& readerCase, std::ostream* out) { *out << readerCase.name; }

std::string binaryDict(const std::vector<std::pair<std::string, std::string>>& entries) {
    BinaryPlist plist;
    const auto top = plist.reserve();
    std::vector<std::pair<BinaryPlist::Ref, BinaryPlist::Ref>> refs;
    for (const auto& [key, value] : entries) refs.emplace_back(plist.ascii(key), plist.ascii(value));
    plist.setDict(top, refs);
    return plist.bytes();
}

std::string binaryUtf16StringWithNul() {
    BinaryPlist plist;
    const auto top = plist.reserve();
    plist.setDict(top, {{plist.ascii("k"), plist.utf16(u"a\0b"sv)}});
    return plist.bytes();
}

// A text that two keys share, as writers that keep each distinct value once make it.
std::string sharedText() {
    BinaryPlist plist;
    const auto top = plist.reserve();
    const auto text = plist.ascii("shared");
    plist.setDict(top, {{plist.ascii("k"), text}, {plist.ascii("again"), text}});
    return plist.bytes();
}

std::string moreObjectsThanTheBudget() {
    BinaryPlist plist(2);
    const auto top = plist.reserve();
    std::vector<BinaryPlist::Ref> items;
    for (int i = 0; i < 33'000; ++i) items.push_back(plist.ascii(""));
    plist.setDict(top, {{plist.ascii("k"), plist.array(items)}});
    return plist.bytes();
}

std::string arrayContainingItself() {
    BinaryPlist plist;
    const auto top = plist.reserve();
    const auto key = plist.ascii("k");
    const auto array = plist.reserve();
    plist.setArray(array, {array});
    plist.setDict(top, {{key, array}});
    return plist.bytes();
}

// {a: a chain of 300 arrays, k: a chain of 300 arrays ending in the first chain}: the first chain
// is met at depth 2, then again below 301 levels.
std::string sharedChainMetDeeperTheSecondTime() {
    BinaryPlist plist(2);
    const auto top = plist.reserve();
    auto first = plist.ascii("end");
    for (int i = 0; i < 300; ++i) first = plist.array({first});
    auto second = first;
    for (int i = 0; i < 300; ++i) second = plist.array({second});
    plist.setDict(top, {{plist.ascii("a"), first}, {plist.ascii("k"), second}});
    return plist.bytes();
}

// Containers that open no level: empty ones, and tags inside comments and CDATA sections.
std::string siblingsThatDoNotNest(int count) {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        entries += "<key>e</key><array/><!-- -> <array> --><key>d</key><string><![CDATA[<dict>]]></string>";
    }
    return xmlPropertyList("<dict>" + entries + "<key>k</key><string>v</string></dict>");
}

std::string xmlDict(std::string_view entries) { return xmlPropertyList("<dict>" + std::string(entries) + "</dict>"); }

const std::optional<std::string> notAText = std::nullopt;

const ReaderCase readerCases[] = {
    {"XmlText", xmlDict("<key>k</key><string>com.example</string>"), std::optional<std::string>("com.example")},
    {"BinaryText", binaryDict({{"k", "com.example"}}), std::optional<std::string>("com.example")},
    {"XmlNulInString", xmlDict("<key>k</key><string>com.example\0x</string>"s), Refused{"NUL"}},
    {"XmlNulInKey", xmlDict("<key>k\0x</key><string>v</string>"s), Refused{"NUL"}},
    {"XmlNulInCdata", xmlDict("<key>k</key><string><![CDATA[a\0b]]></string>"s), Refused{"NUL"}},
    {"BinaryNulInString", tarn::testing::binaryStringWithNul(), Refused{"NUL"}},
    {"BinaryNulInKey", binaryDict({{"k\0x"s, "v"}}), Refused{"NUL"}},
    {"BinaryNulInUtf16String", binaryUtf16StringWithNul(), Refused{"NUL"}},
    {"SharedReferences", tarn::testing::sharedReferences(), Refused{"expand beyond 32768 nodes"}},
    {"SharedTextWithinBudget", sharedText(), std::optional<std::string>("shared")},
    {"MoreObjectsThanTheBudget", moreObjectsThanTheBudget(), Refused{"more than 32768 objects"}},
    {"ArrayContainingItself", arrayContainingItself(), Refused{"contains itself"}},
    {"XmlNested20000", tarn::testing::nestedXml(20'000), Refused{"too deeply nested"}},
    {"BinaryNested20000", tarn::testing::nestedBinary(20'000), Refused{"too deeply nested"}},
    {"XmlNested512", tarn::testing::nestedXml(512), notAText},
    {"BinaryNested512", tarn::testing::nestedBinary(512), notAText},
    {"XmlNested513", tarn::testing::nestedXml(513), Refused{"too deeply nested"}},
    {"BinaryNested513", tarn::testing::nestedBinary(513), Refused{"too deeply nested"}},
    {"BinarySharedChainMetDeeper", sharedChainMetDeeperTheSecondTime(), Refused{"too deeply nested"}},
    {"XmlEmptyCommentedAndCdataContainersDoNotNest", siblingsThatDoNotNest(600), std::optional<std::string>("v")},
    {"XmlKeyTwice", xmlDict("<key>k</key><string>first</string><key>k</key><string>second</string>"),
     std::optional<std::string>("second")},
    {"BinaryKeyTwice", binaryDict({{"k", "first"}, {"k", "second"}}), std::optional<std::string>("second")},
    {"NotAPropertyList", "API_KEY = x", Refused{"is not a property list"}},
    {"BinaryCutShort", tarn::testing::sharedReferences().substr(0, 60), Refused{"is not a property list"}},
};

class PropertyListReaders : public ::testing::TestWithParam<ReaderCase> {
protected:
    std::filesystem::path write() {
        const auto file = folder_.path() / "case.plist";
        std::ofstream(file, std::ios::binary) << GetParam().bytes;
        return file;
    }
    static void expectAnswer(const foundation::Result<std::optional<std::string>>& got, const char* reader) {
        const Answer& expected = GetParam().expected;
        if (const auto* refused = std::get_if<Refused>(&expected)) {
            ASSERT_FALSE(got) << reader << " read it";
            EXPECT_THAT(got.error().message, HasSubstr(refused->mentions)) << reader;
            EXPECT_THAT(got.error().message, HasSubstr("case.plist")) << reader;
        } else {
            ASSERT_TRUE(got) << reader << ": " << got.error().message;
            EXPECT_EQ(got.value(), std::get<std::optional<std::string>>(expected)) << reader;
        }
    }
    tarn::testing::TempDir folder_;
};

TEST_P(PropertyListReaders, GiveTheSameAnswer) {
    const auto file = write();
    expectAnswer(foundation::readPropertyListString(file, "k"), "the bundle's reader");

    auto document = services::readPropertyListFile(file);
    foundation::Result<std::optional<std::string>> services = foundation::Error{""};
    if (!document) {
        services = document.error();
    } else {
        const auto* value = document.value().find("k");
        services = value != nullptr && value->isString() ? std::optional<std::string>(value->asString()) : std::nullopt;
    }
    expectAnswer(services, "the services' reader");
}

INSTANTIATE_TEST_SUITE_P(Files, PropertyListReaders, ::testing::ValuesIn(readerCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
