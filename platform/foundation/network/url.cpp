/*
 * Implements URL. fromString screens the text with isURLString, then split cuts the kept text into
 * scheme, authority, path, query and fragment, using uriparser when it accepts the text and a
 * hand-written Appendix B split otherwise. The URL keeps its text and components as written. host,
 * port, path and lastPathComponent derive decoded values on demand through percentDecoded.
 * fileURLWithPath and appendingPathComponent build new text with percentEncodedPathBytes and pass
 * it back through split, so every URL is made the same way.
 */
#include "platform/foundation/network/url.hpp"

#include <uriparser/Uri.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace foundation {
namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a hexadecimal digit; every caller checks isHexDigit first.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Characters the older rules refuse anywhere in a URL text.
bool isRefusedCharacter(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) {
        return true;  // controls, DEL, and every byte of a character above U+007F
    }
    switch (c) {
    case ' ': case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return true;
    default:
        return false;
    }
}

// Folds only ASCII A–Z; every other byte must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A letter, then letters, digits, "+", "-" or ".". Example: "svn+ssh" passes and "1x" fails. Used
// only by the fallback split to decide whether the text before the first ':' is a scheme.
bool isSchemeText(std::string_view s) {
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !alpha(s.front())) {
        return false;
    }
    return std::all_of(s.begin() + 1, s.end(), [&](char c) {
        return alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// Accepts only the shortest encoding of a scalar value up to U+10FFFF outside the surrogates.
// Example: C0 80 builds 0, below the 0x80 minimum, so it is refused; ED A0 80 builds U+D800, a
// surrogate, so it is refused too.
bool isValidUTF8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t scalar = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            scalar = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            scalar = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            scalar = c & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            scalar = (scalar << 6) | (cc & 0x3F);
        }
        const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Bytes a path keeps unescaped: RFC 3986 pchar less "%", plus "/".
bool isPathByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '-': case '.': case '_': case '~':                       // unreserved
    case '!': case '$': case '&': case '\'': case '(': case ')':  // sub-delims
    case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/':
        return true;
    default:
        return false;
    }
}

// Keeps path bytes and writes every other byte as %XX with upper-case digits; '%', '?' and '#' are
// among those encoded, so decoding gives the input back and the result stays inside a path.
// Example: "a b%" gives "a%20b%25".
std::string percentEncodedPathBytes(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPathByte(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
    }
    return out;
}

// An absent uriparser component has null pointers and gives the empty view.
std::string_view range(const UriTextRangeA& r) {
    if (r.first == nullptr || r.afterLast == nullptr) {
        return {};
    }
    return {r.first, static_cast<std::size_t>(r.afterLast - r.first)};
}

}  // namespace

// Each byte is judged on its own, apart from the two after a '%' and a count of '#'. Example:
// "a%2" fails because fewer than two characters follow the '%', "a%zz" fails on the digits, and
// "a#b#c" fails at its second '#'.
bool URL::isURLString(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    bool seenNumberSign = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isRefusedCharacter(c)) {
            return false;
        }
        if (c == '%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return false;
        }
        if (c == '#') {
            if (seenNumberSign) {
                return false;
            }
            seenNumberSign = true;
        }
    }
    return true;
}

// The text is copied, because the URL's components are cut from its own stored text.
std::optional<URL> URL::fromString(std::string_view text) {
    if (!isURLString(text)) {
        return std::nullopt;
    }
    return split(std::string(text));
}

// The components: uriparser's where it accepts the text (RFC 3986 proper); otherwise the generic
// decomposition of RFC 3986 Appendix B, which agrees with it on every text it accepts and also takes
// what the older rules allow beyond RFC 3986 ("[" in a path, ":" in a first relative segment).
URL URL::split(std::string text) {
    URL url;
    url.text_ = std::move(text);
    const std::string_view s = url.text_;

    UriUriA parsed;
    const char* errorPos = nullptr;
    // uriparser's ranges point into s, which is url.text_, so positions come from pointer
    // differences. The authority is taken by hand from the text, which keeps user info and port as
    // written.
    if (uriParseSingleUriExA(&parsed, s.data(), s.data() + s.size(), &errorPos) == URI_SUCCESS) {
        std::size_t pathBegin = 0;
        if (parsed.scheme.first != nullptr) {
            url.scheme_ = std::string(range(parsed.scheme));
            pathBegin = url.scheme_->size() + 1;
        }
        if (s.substr(pathBegin, 2) == "//") {
            const std::size_t authorityBegin = pathBegin + 2;
            const std::size_t authorityEnd = std::min(s.find_first_of("/?#", authorityBegin), s.size());
            url.authority_ = std::string(s.substr(authorityBegin, authorityEnd - authorityBegin));
            pathBegin = authorityEnd;
        }
        std::size_t pathEnd = s.size();
        if (parsed.query.first != nullptr) {
            url.query_ = std::string(range(parsed.query));
            // The query range starts just after its '?', so one less is the '?' itself, where the
            // path ends. With both query and fragment present, min keeps the earlier end.
            pathEnd = static_cast<std::size_t>(parsed.query.first - s.data()) - 1;
        }
        if (parsed.fragment.first != nullptr) {
            url.fragment_ = std::string(range(parsed.fragment));
            pathEnd = std::min(pathEnd, static_cast<std::size_t>(parsed.fragment.first - s.data()) - 1);
        }
        url.path_ = std::string(s.substr(pathBegin, pathEnd - pathBegin));
        // Frees uriparser's internal allocations; every component taken above is already a
        // separate string.
        uriFreeUriMembersA(&parsed);
        return url;
    }

    // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    std::size_t at = 0;
    // A scheme is taken only when the first of ":/?#" is a ':' and the text before it is scheme
    // text. Example: "1x:y" has no scheme and all of it is path; in "a/b:c" the '/' comes first,
    // so there is no scheme either.
    const std::size_t colon = s.find_first_of(":/?#");
    if (colon != std::string_view::npos && s[colon] == ':' && isSchemeText(s.substr(0, colon))) {
        url.scheme_ = std::string(s.substr(0, colon));
        at = colon + 1;
    }
    if (s.substr(at, 2) == "//") {
        const std::size_t end = std::min(s.find_first_of("/?#", at + 2), s.size());
        url.authority_ = std::string(s.substr(at + 2, end - at - 2));
        at = end;
    }
    const std::size_t pathEnd = std::min(s.find_first_of("?#", at), s.size());
    url.path_ = std::string(s.substr(at, pathEnd - at));
    at = pathEnd;
    if (at < s.size() && s[at] == '?') {
        const std::size_t end = std::min(s.find('#', at), s.size());
        url.query_ = std::string(s.substr(at + 1, end - at - 1));
        at = end;
    }
    if (at < s.size() && s[at] == '#') {
        url.fragment_ = std::string(s.substr(at + 1));
    }
    return url;
}

URL URL::fileURLWithPath(const std::filesystem::path& path, IsDirectory isDirectory) {
    std::error_code ec;
    std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    std::string encoded = percentEncodedPathBytes(absolute.native());
    if (encoded.empty() || encoded.front() != '/') {
        encoded.insert(encoded.begin(), '/');
    }
    if (isDirectory == IsDirectory::Yes && encoded.back() != '/') {
        encoded.push_back('/');
    }
    URL url = split("file://" + encoded);
    // Holds because '?' and '#' in the path were encoded, so split finds no query or fragment.
    assert(url.isFileURL() && url.path_ == encoded);
    return url;
}

bool URL::hasScheme(std::string_view scheme) const {
    return scheme_ && equalsIgnoringCase(*scheme_, scheme);
}

// Drops user info up to the last '@', then a port. A bracketed literal keeps its brackets and
// ignores any ':' inside them. Example: "u:pw@[::1]:8080" gives "[::1]", and "u@host:80" gives
// "host".
std::optional<std::string> URL::percentEncodedHost() const {
    if (!authority_) {
        return std::nullopt;
    }
    std::string_view host = *authority_;
    if (const auto at = host.rfind('@'); at != std::string_view::npos) {
        host.remove_prefix(at + 1);
    }
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        host = host.substr(0, close == std::string_view::npos ? std::string_view::npos : close + 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return std::string(host);
}

// Strips the brackets, then decodes; a malformed escape leaves the host as written.
std::optional<std::string> URL::host() const {
    const auto written = percentEncodedHost();
    if (!written) {
        return std::nullopt;
    }
    std::string_view host = *written;
    if (!host.empty() && host.front() == '[') {
        host.remove_prefix(1);
        if (!host.empty() && host.back() == ']') {
            host.remove_suffix(1);
        }
    }
    return percentDecoded(host).value_or(std::string(host));
}

// Example: "h:8080" gives 8080; "h:" gives nothing; "[::1]" gives nothing, since a ']' follows its
// last ':'; "h:70000" gives nothing. At most five digits reach stoi, so it cannot overflow.
std::optional<int> URL::port() const {
    if (!authority_) {
        return std::nullopt;
    }
    const std::string_view a = *authority_;
    const auto colon = a.rfind(':');
    if (colon == std::string_view::npos || a.find(']', colon) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = a.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(digits));
    return value <= 65535 ? std::optional<int>(value) : std::nullopt;
}

// Example: "/a%20b/" gives "/a b", and "/" stays "/". A malformed escape returns the path with its
// escapes kept.
std::string URL::path() const {
    std::string_view p = path_;
    if (p.size() > 1 && p.back() == '/') {
        p.remove_suffix(1);
    }
    return percentDecoded(p).value_or(std::string(p));
}

// Example: "/a/b%20c/" gives "b c", a relative "x" gives "x", and "/b%FF" gives "b%FF", because
// the byte FF alone is not UTF-8.
std::string URL::lastPathComponent() const {
    std::string_view p = path_;
    if (p.empty()) {
        return {};
    }
    if (p == "/") {
        return "/";
    }
    if (p.back() == '/') {
        p.remove_suffix(1);
    }
    const auto slash = p.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? p : p.substr(slash + 1);
    auto decoded = percentDecoded(component);
    if (!decoded || !isValidUTF8(*decoded)) {
        return std::string(component);
    }
    return std::move(*decoded);
}

URL URL::appendingPathComponent(std::string_view component, IsDirectory isDirectory) const {
    std::string path = path_;
    if (path.empty() ? authority_.has_value() : path.back() != '/') {
        path.push_back('/');
    }
    path += percentEncodedPathBytes(component);
    if (isDirectory == IsDirectory::Yes && (path.empty() || path.back() != '/')) {
        path.push_back('/');
    }
    std::string text;
    if (scheme_) {
        text += *scheme_ + ":";
    }
    if (authority_) {
        text += "//" + *authority_;
    }
    text += path;
    if (query_) {
        text += "?" + *query_;
    }
    if (fragment_) {
        text += "#" + *fragment_;
    }
    return split(std::move(text));
}

// Looks only at the bytes; check decoded text, such as the result of lastPathComponent, since an
// escape like %2F only becomes '/' after decoding.
bool isSafePlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Example: "a%2Fb" gives "a/b", while "%4" or "%zz" give nothing. A decoded byte may take any
// value, NUL included.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    return out;
}

}  // namespace foundation
