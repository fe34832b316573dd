#pragma once
// Stands for Foundation's URL (NSURL): a URL made from a text, its components, its last path
// component, path joining, and file URLs with their file-system path.
//
// Which texts give a URL follows the platform's older URL-from-text rules (the ones before its newer
// encoding rules): every text is a URL, absolute or relative (a bare file name is a relative URL),
// except the empty text and texts holding a character above U+007F, a control U+0000–U+001F, a space,
// `"`, `<`, `>`, `\`, `^`, a backquote, `{`, `|`, `}`, DEL, a `%` not followed by two hexadecimal
// digits, or a second `#`. `[` and `]` are allowed anywhere. Nothing is percent-encoded on the way in:
// the URL keeps its text as given.
//
// What it does not do: resolve a relative URL against a base, standardise `.`/`..` segments, convert
// international domain names, or touch the file system (`appendingPathComponent` is told whether the
// result is a directory; it never asks the disk).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class URL {
public:
    enum class IsDirectory { No, Yes };

    // URL(string:): the URL of `text`, or nothing when the text does not give a URL (rules above).
    static std::optional<URL> fromString(std::string_view text);

    // The same verdict without building the URL: "does this text give a URL?"
    static bool isURLString(std::string_view text);

    // URL(fileURLWithPath:isDirectory:): a "file" URL for a file-system path. A relative path is
    // taken against the current directory. The path's bytes are percent-encoded where the URL syntax
    // needs it, so `path()` gives them back unchanged.
    static URL fileURLWithPath(const std::filesystem::path& path, IsDirectory isDirectory = IsDirectory::No);

    // The URL's text, as given (absoluteString; for a relative URL, its relative text).
    const std::string& absoluteString() const { return text_; }

    // The scheme as written ("https", "file"); nothing for a relative URL.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // True when the URL has the scheme `scheme`, compared without regard to letter case.
    bool hasScheme(std::string_view scheme) const;
    // True when the scheme is "file", in any letter case.
    bool isFileURL() const { return hasScheme("file"); }
    // True when the scheme is "http" or "https", in any letter case: the only URLs the URL session
    // fetches.
    bool isHTTPOrHTTPSURL() const { return hasScheme("http") || hasScheme("https"); }

    // The percent-decoded host, without the brackets of an IP literal; nothing without an authority.
    std::optional<std::string> host() const;
    // The host as written: percent escapes and the brackets of an IP literal kept.
    std::optional<std::string> percentEncodedHost() const;
    std::optional<int> port() const;

    // The path as written, percent escapes kept ("/a%20b/"); empty when the URL has none.
    const std::string& percentEncodedPath() const { return path_; }
    // The path, percent-decoded, with one trailing "/" removed unless the path is "/". For a file URL
    // this is its file-system path.
    std::string path() const;
    // True when the path ends in "/".
    bool hasDirectoryPath() const { return !path_.empty() && path_.back() == '/'; }

    // The query and fragment as written, without "?" and "#"; nothing when absent.
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // The last component of the path, percent-decoded as UTF-8: the empty text when the URL has no
    // path, "/" for the path "/", and one trailing "/" is ignored ("/a/b/" gives "b"). When the
    // decoded bytes are not UTF-8 the component is given with its escapes kept.
    // The result comes from outside and may be "", ".", "..", or hold "/" or NUL after decoding
    // ("..%2Fx"): check it with `isSafePlainFileName` before using it as a file name.
    std::string lastPathComponent() const;

    // appendingPathComponent(_:isDirectory:): this URL with `component` appended to its path, with a
    // "/" between them when the path does not end in one, and a "/" after it for a directory. The
    // component is percent-encoded where the path syntax needs it ("%" too, so `path()` gives its bytes
    // back), but a "/" inside it stays a separator, as on the platform: a component from outside must
    // pass `isSafePlainFileName` first or it can climb out of the directory ("../x").
    URL appendingPathComponent(std::string_view component, IsDirectory isDirectory = IsDirectory::No) const;

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    URL() = default;
    static URL split(std::string text);

    std::string text_;
    std::optional<std::string> scheme_;
    std::optional<std::string> authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// True when `name` can be used as the name of a plain file inside a folder without reaching outside
// it: not empty, not "." or "..", and holding no "/" and no NUL. It does not look at the disk: whether
// an item of that name is a directory is `FileManager::fileExistsAtPath(path, &isDirectory)`'s answer.
bool isSafePlainFileName(std::string_view name);

// The bytes of `text` with every %XX escape decoded. Nothing when an escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace foundation
