/*
 * Pins down which texts URL accepts and how it splits, decodes and rebuilds them. isURLString and
 * fromString must agree on every text. An accepted text must round-trip through absoluteString and
 * split into scheme, host, path, query and fragment. Other cases cover how lastPathComponent
 * decodes escapes and which names isSafePlainFileName refuses. File URLs and
 * appendingPathComponent must escape path bytes so that reading them back gives the same path.
 */
#include "platform/foundation/network/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace foundation {
namespace {

struct VerdictCase {
    const char* name;
    std::string text;
    bool givesURL;
};

class URLVerdict : public testing::TestWithParam<VerdictCase> {};

// The check and the parser must agree, so a text passed by one is never refused by the other.
TEST_P(URLVerdict, FollowsTheOlderTextRules) {
    const auto& c = GetParam();
    EXPECT_EQ(URL::isURLString(c.text), c.givesURL) << c.text;
    EXPECT_EQ(URL::fromString(c.text).has_value(), c.givesURL) << c.text;
}

// Only ASCII is allowed, and a percent sign needs two hex digits in either case: "c%4" fails for
// want of a second. Only one '#' is allowed. Brackets are accepted anywhere, and empty text fails.
// The NUL case passes its length, 16, so the string is not cut at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, URLVerdict,
    testing::Values(
        VerdictCase{"Empty", "", false},
        VerdictCase{"Https", "https://cdn.example.com/covers/cover.jpg", true},
        VerdictCase{"WithQueryAndFragment", "https://h/c.jpg?w=100&h=200#top", true},
        VerdictCase{"BareFileName", "cover.jpg", true},
        VerdictCase{"RelativePath", "covers/../cover.jpg", true},
        VerdictCase{"JustAScheme", "http:", true},
        VerdictCase{"EmptyHost", "http://", true},
        VerdictCase{"FileURL", "file:///etc/passwd", true},
        VerdictCase{"ColonInFirstSegment", ":cover.jpg", true},
        VerdictCase{"BracketsInPath", "https://h/[1]/cover[2].jpg", true},
        VerdictCase{"BracketsAlone", "[]", true},
        VerdictCase{"IPv6Host", "http://[::1]:8080/c.jpg", true},
        VerdictCase{"PercentEscapes", "https://h/a%20b%E2%82%AC.jpg", true},
        VerdictCase{"LowerCaseEscape", "https://h/%e2%82%ac", true},
        VerdictCase{"OtherPunctuation", "a!$&'()*+,;=:@-._~/?", true},
        VerdictCase{"OneNumberSign", "#", true},
        VerdictCase{"SecondNumberSign", "https://h/c.jpg#a#b", false},
        VerdictCase{"PercentAtEnd", "https://h/c%", false},
        VerdictCase{"PercentOneDigit", "https://h/c%4", false},
        VerdictCase{"PercentNotHex", "https://h/c%4G.jpg", false},
        VerdictCase{"PercentInFragment", "https://h/c#%zz", false},
        VerdictCase{"NonASCII", "https://h/\xC3\xA9.jpg", false},
        VerdictCase{"NonASCIIHost", "https://b\xC3\xBC" "cher.example/c.jpg", false},
        VerdictCase{"Space", "https://h/a b.jpg", false},
        VerdictCase{"LeadingSpace", " https://h/c.jpg", false},
        VerdictCase{"Tab", "https://h/\tc.jpg", false},
        VerdictCase{"Newline", "https://h/c.jpg\n", false},
        VerdictCase{"Nul", std::string("https://h/c\0.jpg", 16), false},
        VerdictCase{"Delete", "https://h/c\x7F.jpg", false},
        VerdictCase{"DoubleQuote", "https://h/\"c\".jpg", false},
        VerdictCase{"LessThan", "https://h/<c.jpg", false},
        VerdictCase{"GreaterThan", "https://h/c>.jpg", false},
        VerdictCase{"Backslash", "https://h\\c.jpg", false},
        VerdictCase{"Caret", "https://h/c^.jpg", false},
        VerdictCase{"Backquote", "https://h/`c.jpg", false},
        VerdictCase{"OpenBrace", "https://h/{c.jpg", false},
        VerdictCase{"Bar", "https://h/c|.jpg", false},
        VerdictCase{"CloseBrace", "https://h/c}.jpg", false}),
    [](const testing::TestParamInfo<VerdictCase>& param) { return param.param.name; });

struct ComponentsCase {
    const char* name;
    const char* text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::string path;  // as written
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

class URLComponents : public testing::TestWithParam<ComponentsCase> {};

TEST_P(URLComponents, SplitsTheText) {
    const auto& c = GetParam();
    const auto url = URL::fromString(c.text);
    ASSERT_TRUE(url) << c.text;
    // Accepted text comes back unchanged, including brackets the stricter rules would refuse.
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->percentEncodedPath(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
}

// host() drops user and port, removes IPv6 brackets and decodes escapes, so "a%2Db" gives "a-b".
// With two '@', the host follows the last one. A text starting with ':' or a digit has no scheme
// and is all path.
INSTANTIATE_TEST_SUITE_P(
    Texts, URLComponents,
    testing::Values(
        ComponentsCase{"Full", "https://user@cdn.example.com:8443/a/b.jpg?x=1#f", "https", "cdn.example.com",
                       "/a/b.jpg", "x=1", "f"},
        ComponentsCase{"NoPath", "http://h", "http", "h", "", std::nullopt, std::nullopt},
        ComponentsCase{"QueryRightAfterHost", "http://h?x", "http", "h", "", "x", std::nullopt},
        ComponentsCase{"EmptyQueryAndFragment", "http://h/?#", "http", "h", "/", "", ""},
        ComponentsCase{"BareFileName", "cover.jpg", std::nullopt, std::nullopt, "cover.jpg", std::nullopt,
                       std::nullopt},
        ComponentsCase{"FileURL", "file:///tmp/a%20b", "file", "", "/tmp/a%20b", std::nullopt, std::nullopt},
        ComponentsCase{"IPv6", "http://[::1]:80/x", "http", "::1", "/x", std::nullopt, std::nullopt},
        ComponentsCase{"EncodedHost", "http://a%2Db/x", "http", "a-b", "/x", std::nullopt, std::nullopt},
        // Texts that RFC 3986 refuses but the older rules accept still split.
        ComponentsCase{"BracketsInPath", "https://h/[1]/c.jpg?q=[2]", "https", "h", "/[1]/c.jpg", "q=[2]",
                       std::nullopt},
        ComponentsCase{"ColonFirst", ":c.jpg", std::nullopt, std::nullopt, ":c.jpg", std::nullopt, std::nullopt},
        ComponentsCase{"DigitBeforeColon", "1a:b/c", std::nullopt, std::nullopt, "1a:b/c", std::nullopt,
                       std::nullopt},
        ComponentsCase{"TwoAtSigns", "http://a@b@h/x", "http", "h", "/x", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ComponentsCase>& param) { return param.param.name; });

TEST(URLHost, AsWrittenKeepsEscapesAndBrackets) {
    // Unlike host(), this keeps escapes and brackets exactly as written, even "%00". A file URL's
    // host is empty, and a bare name has none.
    for (const auto& [text, host] : std::vector<std::pair<const char*, std::optional<std::string>>>{
             {"https://user@cdn.example.com:8443/a", "cdn.example.com"},
             {"http://[::1]:80/x", "[::1]"},
             {"http://a%2Db/x", "a%2Db"},
             {"https://%00/x", "%00"},
             {"file:///tmp/a", ""},
             {"cover.jpg", std::nullopt},
         }) {
        const auto url = URL::fromString(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->percentEncodedHost(), host) << text;
    }
}

struct LastComponentCase {
    const char* name;
    const char* text;
    std::string lastPathComponent;
};

class LastPathComponent : public testing::TestWithParam<LastComponentCase> {};

TEST_P(LastPathComponent, IsDecodedFromThePath) {
    const auto& c = GetParam();
    const auto url = URL::fromString(c.text);
    ASSERT_TRUE(url) << c.text;
    // Computed from the path alone: the query and fragment never count. One trailing slash is
    // skipped but two give "". Invalid UTF-8 escapes stay encoded. "%2F" and "%00" decode into a
    // real slash and a real NUL inside the component.
    EXPECT_EQ(url->lastPathComponent(), c.lastPathComponent);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LastPathComponent,
    testing::Values(LastComponentCase{"Plain", "https://h/covers/cover.jpg", "cover.jpg"},
                    LastComponentCase{"QueryAndFragmentIgnored", "https://h/c.jpg?v=2#x", "c.jpg"},
                    LastComponentCase{"NoPath", "https://h", ""},
                    LastComponentCase{"NoPathButQuery", "https://h?c.jpg", ""},
                    LastComponentCase{"Root", "https://h/", "/"},
                    LastComponentCase{"OneTrailingSlashIgnored", "https://h/a/b/", "b"},
                    LastComponentCase{"TwoTrailingSlashes", "https://h/a/b//", ""},
                    LastComponentCase{"BareFileName", "cover.jpg", "cover.jpg"},
                    LastComponentCase{"Relative", "a/b.png", "b.png"},
                    LastComponentCase{"Space", "https://h/a%20b.jpg", "a b.jpg"},
                    LastComponentCase{"UTF8", "https://h/%E2%82%AC.jpg", "\xE2\x82\xAC.jpg"},
                    LastComponentCase{"NotUTF8KeepsEscapes", "https://h/%FF.jpg", "%FF.jpg"},
                    LastComponentCase{"EncodedSlash", "https://h/..%2F..%2Fx", "../../x"},
                    LastComponentCase{"EncodedNul", "https://h/a%00b", std::string("a\0b", 3)},
                    LastComponentCase{"DotDot", "https://h/a/..", ".."},
                    LastComponentCase{"Dot", "https://h/.", "."},
                    LastComponentCase{"Brackets", "https://h/[1].jpg", "[1].jpg"}),
    [](const testing::TestParamInfo<LastComponentCase>& param) { return param.param.name; });

struct FileNameCase {
    const char* name;
    std::string fileName;
    bool safe;
};

class SafePlainFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(SafePlainFileName, RefusesNamesThatLeaveTheFolder) {
    // Refuses empty, ".", "..", any name containing '/' and any containing NUL. Names that merely
    // start with a dot, or are three dots, pass.
    EXPECT_EQ(isSafePlainFileName(GetParam().fileName), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(Names, SafePlainFileName,
                         testing::Values(FileNameCase{"Plain", "cover.jpg", true},
                                         FileNameCase{"Hidden", ".cover.jpg", true},
                                         FileNameCase{"ThreeDots", "...", true},
                                         FileNameCase{"Empty", "", false},
                                         FileNameCase{"Root", "/", false},
                                         FileNameCase{"Dot", ".", false},
                                         FileNameCase{"DotDot", "..", false},
                                         FileNameCase{"Slash", "../x", false},
                                         FileNameCase{"Nul", std::string("a\0b", 3), false}),
                         [](const testing::TestParamInfo<FileNameCase>& param) { return param.param.name; });

TEST(FileURL, KeepsThePathBytesThroughEscaping) {
    // "%41" must become "%2541" so it is not read back as an escape. Space, '#', '?' and non-ASCII
    // bytes are escaped, while ';' stays. Parsing absoluteString again gives the original path.
    const std::string path = "/tmp/a b/%41#?\xE2\x82\xAC;x";
    const URL url = URL::fileURLWithPath(path);
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/%2541%23%3F%E2%82%AC;x");
    EXPECT_EQ(url.path(), path);
    EXPECT_FALSE(url.hasDirectoryPath());
    EXPECT_EQ(URL::fromString(url.absoluteString())->path(), path);
}

TEST(FileURL, OfADirectoryEndsInASlashButItsPathDoesNot) {
    // A directory URL ends in '/' in its text, but path() drops it, except for the root, which
    // stays "/".
    const URL dir = URL::fileURLWithPath("/var/home/AppGroups/group.app.tarn", URL::IsDirectory::Yes);
    EXPECT_EQ(dir.absoluteString(), "file:///var/home/AppGroups/group.app.tarn/");
    EXPECT_TRUE(dir.hasDirectoryPath());
    EXPECT_EQ(dir.path(), "/var/home/AppGroups/group.app.tarn");
    EXPECT_EQ(dir.lastPathComponent(), "group.app.tarn");
    EXPECT_EQ(URL::fileURLWithPath("/", URL::IsDirectory::Yes).path(), "/");
}

TEST(FileURL, RelativePathIsTakenAgainstTheCurrentDirectory) {
    const URL url = URL::fileURLWithPath("cover.jpg");
    // A relative path is resolved against the current directory when the URL is made.
    EXPECT_EQ(url.path(), (std::filesystem::current_path() / "cover.jpg").string());
}

TEST(AppendingPathComponent, JoinsWithOneSlashAndEscapes) {
    const URL dir = URL::fileURLWithPath("/c", URL::IsDirectory::Yes);
    // The component's space and '%' are escaped, and path() decodes them back.
    const URL file = dir.appendingPathComponent("a b%.jpg");
    EXPECT_EQ(file.absoluteString(), "file:///c/a%20b%25.jpg");
    EXPECT_EQ(file.path(), "/c/a b%.jpg");
    EXPECT_EQ(file.lastPathComponent(), "a b%.jpg");

    // A single slash is put in even though "/c" was not made as a directory, and the new directory
    // component ends in '/'.
    const URL noSlash = URL::fileURLWithPath("/c").appendingPathComponent("x", URL::IsDirectory::Yes);
    EXPECT_EQ(noSlash.absoluteString(), "file:///c/x/");

    // The component goes into the path before the existing query.
    const URL web = URL::fromString("https://h?q=1")->appendingPathComponent("c.jpg");
    EXPECT_EQ(web.absoluteString(), "https://h/c.jpg?q=1");
}

TEST(AppendingPathComponent, KeepsASlashInsideAComponentAsASeparator) {
    // Why a component from outside must pass isSafePlainFileName first.
    const URL dir = URL::fileURLWithPath("/c/", URL::IsDirectory::Yes);
    // The slash stays a separator and ".." is not resolved, so the path points outside "/c".
    EXPECT_EQ(dir.appendingPathComponent("../x").path(), "/c/../x");
}

TEST(Scheme, TellsFileAndWebURLsInAnyCase) {
    // Schemes are compared without regard to case. A bare name is neither a file URL nor a web
    // URL.
    EXPECT_TRUE(URL::fromString("FILE:///x")->isFileURL());
    EXPECT_TRUE(URL::fromString("HTTPS://h/x")->isHTTPOrHTTPSURL());
    EXPECT_TRUE(URL::fromString("http://h/x")->isHTTPOrHTTPSURL());
    EXPECT_FALSE(URL::fromString("ftp://h/x")->isHTTPOrHTTPSURL());
    EXPECT_FALSE(URL::fromString("cover.jpg")->isHTTPOrHTTPSURL());
    EXPECT_FALSE(URL::fromString("cover.jpg")->isFileURL());
    EXPECT_EQ(URL::fromString("http://h:8080/")->port(), 8080);
}

}  // namespace
}  // namespace foundation
