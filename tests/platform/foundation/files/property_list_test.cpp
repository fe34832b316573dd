// The property-list reader against one table of files, hostile ones first among them: the value the
// file holds and the bundle's key lookup must give the same answer, and an error names the file by
// its path or by its name alone, as the caller asks.
#include "platform/foundation/files/property_list.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "tests/support/binary_plist.hpp"
#include "tests/support/hostile_property_lists.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using tarn::testing::BinaryPlist;
using tarn::testing::xmlPropertyList;
using ::testing::HasSubstr;
using ::testing::Not;

// What a reader makes of a file: the text under "k" (nothing when it holds no text), or an error.
struct Refused {
    // Text the refusal message must contain somewhere. The reader is free to word the rest.
    std::string mentions;
};
using Answer = std::variant<std::optional<std::string>, Refused>;

// One file written byte for byte, with the answer every reader must give. `name` is also the
// generated test name, so it must stay letters and digits only.
struct ReaderCase {
    const char* name;
    std::string bytes;
    Answer expected;
};

// gtest prints a failing parameter with this. Printing only the name avoids dumping bytes that can
// run past 33,000 objects or hold NULs.
void PrintTo(const ReaderCase& readerCase, std::ostream* out) {
    *out << readerCase.name;
}

// Keys and values are added in the order given, so repeated keys stay in the file. BinaryKeyTwice
// relies on this. The top slot is reserved before any key or value exists and filled by setDict
// once their references are known.
std::string binaryDict(const std::vector<std::pair<std::string, std::string>>& entries) {
    BinaryPlist plist;
    const auto top = plist.reserve();
    std::vector<std::pair<BinaryPlist::Ref, BinaryPlist::Ref>> refs;
    for (const auto& [key, value] : entries)
        refs.emplace_back(plist.ascii(key), plist.ascii(value));
    plist.setDict(top, refs);
    return plist.bytes();
}

// The `sv` suffix gives the view a length of 3, so the NUL between the two letters reaches the
// file. A plain `u"..."` pointer would stop at the NUL.
std::string binaryUtf16StringWithNul() {
    BinaryPlist plist;
    const auto top = plist.reserve();
    plist.setDict(top, {{plist.ascii("k"), plist.utf16(u"a\0b"sv)}});
    return plist.bytes();
}

// A text that two keys share, as writers that keep each distinct value once make it.
std::string sharedText() {
    // Unlike sharedReferences, one object reached from two keys is small enough to be read: the
    // file holds "shared" once, and both keys point to it.
    BinaryPlist plist;
    const auto top = plist.reserve();
    const auto text = plist.ascii("shared");
    plist.setDict(top, {{plist.ascii("k"), text}, {plist.ascii("again"), text}});
    return plist.bytes();
}

// The 33,000 array items alone exceed the 32768-object limit the expected refusal names. The file
// is refused before its contents matter, which is why every item can be the same empty text.
std::string moreObjectsThanTheBudget() {
    BinaryPlist plist(2);
    const auto top = plist.reserve();
    std::vector<BinaryPlist::Ref> items;
    for (int i = 0; i < 33'000; ++i)
        items.push_back(plist.ascii(""));
    plist.setDict(top, {{plist.ascii("k"), plist.array(items)}});
    return plist.bytes();
}

// The array's slot is reserved so its own reference can be put inside it. A reader that simply
// descended would never stop, so the file must be refused as containing itself.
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
    for (int i = 0; i < 300; ++i)
        first = plist.array({first});
    // The second chain starts from the head of the first. Its 300 arrays therefore end in the very
    // objects the first chain is made of.
    auto second = first;
    for (int i = 0; i < 300; ++i)
        second = plist.array({second});
    // Reached through "k", the shared chain's innermost text sits about 600 levels down, past the
    // 512 limit. The file must be refused, because depth counts along each path, not only the
    // first time an object is met.
    plist.setDict(top, {{plist.ascii("a"), first}, {plist.ascii("k"), second}});
    return plist.bytes();
}

// Containers that open no level: empty ones, and tags inside comments and CDATA sections.
std::string siblingsThatDoNotNest(int count) {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        // Each repetition holds an empty array, a comment containing array tags and CDATA
        // containing a dict tag. None of these opens a level.
        entries += "<key>e</key><array/><!-- -> <array> --><key>d</key><string><![CDATA[<dict>]]></string>";
    }
    // Six hundred repetitions are more than 512. If any of them counted as an opening level, the
    // file would be refused as too deeply nested instead of giving "v".
    return xmlPropertyList("<dict>" + entries + "<key>k</key><string>v</string></dict>");
}

std::string xmlDict(std::string_view entries) {
    // Copying the view by its length keeps the embedded NULs that the `s`-suffixed cases put in
    // `entries`.
    return xmlPropertyList("<dict>" + std::string(entries) + "</dict>");
}

// A file read without error in which "k" holds no text: the top is a container, or the key is
// absent.
const std::optional<std::string> notAText = std::nullopt;

// The NUL cases use `s` literals so the NUL survives into the bytes. 512 levels read and 513 are
// refused, so the limit is exactly 512. A repeated key gives its last value. A valid binary file
// cut to 60 bytes counts as not a property list at all.
const ReaderCase readerCases[] = {
    {"XmlText", xmlDict("<key>k</key><string>com.example</string>"),
     std::optional<std::string>("com.example")},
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
    {"XmlEmptyCommentedAndCdataContainersDoNotNest", siblingsThatDoNotNest(600),
     std::optional<std::string>("v")},
    {"XmlKeyTwice", xmlDict("<key>k</key><string>first</string><key>k</key><string>second</string>"),
     std::optional<std::string>("second")},
    {"BinaryKeyTwice", binaryDict({{"k", "first"}, {"k", "second"}}), std::optional<std::string>("second")},
    {"NotAPropertyList", "API_KEY = x", Refused{"is not a property list"}},
    {"BinaryCutShort", tarn::testing::sharedReferences().substr(0, 60), Refused{"is not a property list"}},
};

// Each parameter's bytes go to case.plist in the fixture's own temporary folder. All readers then
// open that same file.
class PropertyListReaders : public ::testing::TestWithParam<ReaderCase> {
  protected:
    // Binary mode writes NULs and line endings unchanged. The temporary stream is closed at the
    // end of the full expression, before any reader opens the file.
    std::filesystem::path write() {
        const auto file = folder_.path() / "case.plist";
        std::ofstream(file, std::ios::binary) << GetParam().bytes;
        return file;
    }
    // `named` is how the error must name the file.
    static void expectAnswer(const foundation::Result<std::optional<std::string>>& got, const char* reader,
                             const std::string& named) {
        // ASSERT here returns only from this helper. One reader failing still lets the test go on
        // to check the others.
        const Answer& expected = GetParam().expected;
        if (const auto* refused = std::get_if<Refused>(&expected)) {
            ASSERT_FALSE(got) << reader << " read it";
            EXPECT_THAT(got.error().message, HasSubstr(refused->mentions)) << reader;
            // The message must contain the given name followed by " is ". This is how the caller's
            // choice of path or bare name is checked.
            EXPECT_THAT(got.error().message, HasSubstr(named + " is ")) << reader;
        } else {
            // The streamed message is only evaluated when the assertion fails, and then `got`
            // holds an error.
            ASSERT_TRUE(got) << reader << ": " << got.error().message;
            EXPECT_EQ(got.value(), std::get<std::optional<std::string>>(expected)) << reader;
        }
    }
    tarn::testing::TempDir folder_;
};

// The text under "k" of a whole file's value, or its error.
foundation::Result<std::optional<std::string>> textUnderK(
    const foundation::Result<foundation::Value>& document) {
    // The error passes through unchanged, so the whole-file readers are held to the same message
    // checks as the key lookup.
    if (!document)
        return document.error();
    const auto* value = document.value().find("k");
    // A missing key and a non-text value both become nullopt, matching what readPropertyListString
    // must return for them.
    return value != nullptr && value->isString() ? std::optional<std::string>(value->asString())
                                                 : std::nullopt;
}

TEST_P(PropertyListReaders, GiveTheSameAnswer) {
    const auto file = write();
    // All three readers open the same file, so a disagreement shows up as a failure naming the
    // reader.
    expectAnswer(foundation::readPropertyListString(file, "k"), "the key lookup", file.string());
    expectAnswer(textUnderK(foundation::readPropertyListFile(file)), "the whole file by path", file.string());
    // The size limit has to be passed explicitly to reach the argument that chooses naming by file
    // name.
    const auto byName = foundation::readPropertyListFile(file, foundation::kMaxBundlePropertyListBytes,
                                                         foundation::FileNamed::byName);
    expectAnswer(textUnderK(byName), "the whole file by name", "case.plist");
    if (!byName) {
        // Naming by name must not leak the folder anywhere in the message, not just in the "named
        // is" part.
        EXPECT_THAT(byName.error().message, Not(HasSubstr(folder_.path().string())));
    }
}

// Case names become test names, which gtest allows only as letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, PropertyListReaders, ::testing::ValuesIn(readerCases),
                         [](const auto& param) { return std::string(param.param.name); });

// What each kind of object becomes in the value a file holds.
struct KindCase {
    const char* name;
    std::string bytes;
    // Compared with operator==, so containers are compared whole.
    foundation::Value expected;  // the value under "k"
};

void PrintTo(const KindCase& kindCase, std::ostream* out) {
    *out << kindCase.name;
}

// Builds a single-entry binary dict, used for a negative integer, which the binary format stores
// differently from XML text.
std::string binaryInteger(std::int64_t value) {
    BinaryPlist plist;
    const auto top = plist.reserve();
    plist.setDict(top, {{plist.ascii("k"), plist.integer(value)}});
    return plist.bytes();
}

using foundation::Value;
using foundation::ValueList;
using foundation::ValueMap;

// Integers become doubles. 1765000000000 is far below 2^53, so it converts exactly. The text's
// bytes pass through unchanged. Data and dates become a null Value. NestedContainers checks an
// empty array inside a dict inside an array.
const KindCase kindCases[] = {
    {"Text", xmlDict("<key>k</key><string>caf\xc3\xa9</string>"), Value("caf\xc3\xa9")},
    {"True", xmlDict("<key>k</key><true/>"), Value(true)},
    {"False", xmlDict("<key>k</key><false/>"), Value(false)},
    {"Integer", xmlDict("<key>k</key><integer>1765000000000</integer>"), Value(1765000000000.0)},
    {"NegativeInteger", xmlDict("<key>k</key><integer>-5</integer>"), Value(-5.0)},
    {"BinaryNegativeInteger", binaryInteger(-7), Value(-7.0)},
    {"Real", xmlDict("<key>k</key><real>2.5</real>"), Value(2.5)},
    {"DataIsNull", xmlDict("<key>k</key><data>AAEC</data>"), Value()},
    {"DateIsNull", xmlDict("<key>k</key><date>2024-01-01T00:00:00Z</date>"), Value()},
    {"NestedContainers",
     xmlDict("<key>k</key><array><dict><key>a</key><array/></dict><string>x</string><integer>1</integer></"
             "array>"),
     Value(ValueList{Value(ValueMap{{"a", Value(ValueList{})}}), Value("x"), Value(1)})},
};

class PropertyListKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(PropertyListKinds, BecomeTheirValue) {
    tarn::testing::TempDir folder;
    const auto file = folder.path() / "kinds.plist";
    std::ofstream(file, std::ios::binary) << GetParam().bytes;
    const auto document = foundation::readPropertyListFile(file);
    ASSERT_TRUE(document) << document.error().message;
    // describe() prints the whole value read, so a mismatch shows what the file became.
    EXPECT_EQ(document.value()["k"], GetParam().expected) << document.value().describe();
}

INSTANTIATE_TEST_SUITE_P(Files, PropertyListKinds, ::testing::ValuesIn(kindCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The file is over 2,000 bytes against a 1,024-byte limit. Reading by name, the error must say
// "cannot read big.plist: " rather than give a parse error.
TEST(PropertyListFile, AFileLargerThanTheLimitIsRefusedUnread) {
    tarn::testing::TempDir folder;
    const auto file = folder.path() / "big.plist";
    std::ofstream(file, std::ios::binary)
        << xmlDict("<key>k</key><string>" + std::string(2000, 'x') + "</string>");
    const auto document = foundation::readPropertyListFile(file, 1024, foundation::FileNamed::byName);
    ASSERT_FALSE(document);
    EXPECT_THAT(document.error().message, HasSubstr("cannot read big.plist: "));
}

// A top-level array is a valid file. The key lookup then finds no key, and the array's string "k"
// is an element, not a key. So the lookup returns nullopt, not an error.
TEST(PropertyListFile, TheTopNeedNotBeADictionary) {
    tarn::testing::TempDir folder;
    const auto file = folder.path() / "list.plist";
    std::ofstream(file, std::ios::binary) << xmlPropertyList("<array><string>k</string></array>");
    const auto document = foundation::readPropertyListFile(file);
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_EQ(document.value(), Value(ValueList{Value("k")}));
    const auto text = foundation::readPropertyListString(file, "k");
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text.value(), std::nullopt);
}

}  // namespace
