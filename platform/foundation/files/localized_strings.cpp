/*
 * Reads the .strings format (key = value; pairs with comments) into a StringsTable, and serves
 * look-ups from a bundle's English table. parseStringsFile picks the encoding from a byte-order
 * mark, converts UTF-16 to UTF-8 first, and hands the text to Reader, which walks it once with a
 * single position. localizedString caches each parsed table by path and reloads it when the file's
 * modification time or size changes. Any failure to read, parse or find a key yields the key
 * itself as the text.
 */
#include "platform/foundation/files/localized_strings.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/logging/log.hpp"

namespace foundation {
namespace {

// Encodes one code point in 1 to 4 bytes, e.g. U+00E9 gives 0xC3 0xA9. Callers pass at most
// 0x10FFFF, and an octal escape stays below 0x200.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 with a byte-order mark to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Joins two bytes into one 16-bit unit in the file's byte order.
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // Starts at 2 to skip the byte-order mark. A trailing odd byte is dropped because i + 1 must
    // be in range.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t unit = unitAt(i);
        if (isHighSurrogate(unit) && i + 3 < bytes.size() && isLowSurrogate(unitAt(i + 2))) {
            // E.g. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            unit = 0xFFFD;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// The characters a key or value may use when it is written without quotes.
bool isUnquotedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Gives -1 for anything that is not a hex digit, which the \U loop treats as an error.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A single pass over text_. Each method leaves pos_ at the first character it did not use, and
// errors are returned with the line found at pos_.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Each entry is key = value; or the shorthand key; which maps the key to itself. A later
    // duplicate key replaces the earlier value. Text with only spaces and comments gives an empty
    // table.
    Result<StringsTable> read() {
        StringsTable table;
        while (true) {
            if (auto error = skipSpaceAndComments()) {
                return *error;
            }
            if (atEnd()) {
                return table;
            }
            std::string key = TRY(readString());
            if (auto error = skipSpaceAndComments()) {
                return *error;
            }
            std::string value;
            if (peek() == ';') {
                value = key;
            } else {
                if (peek() != '=') {
                    return fail("expected '=' or ';' after a key");
                }
                ++pos_;
                if (auto error = skipSpaceAndComments()) {
                    return *error;
                }
                value = TRY(readString());
                if (auto error = skipSpaceAndComments()) {
                    return *error;
                }
                if (peek() != ';') {
                    return fail("expected ';' after a value");
                }
            }
            // Consumes the ';' in both branches.
            ++pos_;
            table.insert_or_assign(std::move(key), std::move(value));
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    Error fail(std::string_view what) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            line += text_[i] == '\n';
        }
        return Error{"strings file, line " + std::to_string(line) + ": " + std::string(what)};
    }

    // Returns an error only for an unclosed block comment. A line comment at the end of the text
    // with no newline simply ends the input.
    std::optional<Error> skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                const auto end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                const auto end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    return fail("unterminated comment");
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    // An unquoted run of isUnquotedChar characters is taken literally, with no escapes; an empty
    // run is an error.
    Result<std::string> readString() {
        if (peek() != '"') {
            const std::size_t start = pos_;
            while (!atEnd() && isUnquotedChar(text_[pos_])) {
                ++pos_;
            }
            if (pos_ == start) {
                return fail("expected a quoted text");
            }
            return std::string(text_.substr(start, pos_ - start));
        }
        ++pos_;
        std::string out;
        std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half; 0: none
        // A high surrogate not followed at once by a \U low half becomes U+FFFD, so every path
        // that adds anything else flushes it first.
        const auto flushPending = [&] {
            if (pendingHigh != 0) {
                appendUtf8(out, 0xFFFD);
                pendingHigh = 0;
            }
        };
        while (true) {
            if (atEnd()) {
                return fail("unterminated quoted text");
            }
            const char c = text_[pos_++];
            if (c == '"') {
                flushPending();
                return out;
            }
            if (c != '\\') {
                flushPending();
                out += c;
                continue;
            }
            if (atEnd()) {
                return fail("unterminated quoted text");
            }
            const char e = text_[pos_++];
            if (e == 'U' || e == 'u') {
                std::uint32_t unit = 0;
                // Exactly four hex digits are read, so \U00E9 gives é and a fifth digit stays as
                // ordinary text.
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(peek());
                    if (digit < 0) {
                        return fail("\\U needs four hex digits");
                    }
                    unit = unit * 16 + static_cast<std::uint32_t>(digit);
                    ++pos_;
                }
                // \UD83D\UDE00 joins into U+1F600; a low half with no pending high becomes U+FFFD.
                if (isLowSurrogate(unit) && pendingHigh != 0) {
                    appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    pendingHigh = 0;
                    continue;
                }
                flushPending();
                if (isHighSurrogate(unit)) {
                    pendingHigh = unit;
                } else {
                    appendUtf8(out, isLowSurrogate(unit) ? 0xFFFD : unit);
                }
                continue;
            }
            flushPending();
            // Takes one to three octal digits, e.g. \101 gives A. The value is encoded as a code
            // point, not as a raw byte, so \351 gives é in two bytes.
            if (e >= '0' && e <= '7') {
                std::uint32_t value = static_cast<std::uint32_t>(e - '0');
                for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i) {
                    value = value * 8 + static_cast<std::uint32_t>(text_[pos_++] - '0');
                }
                appendUtf8(out, value);
                continue;
            }
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'v': out += '\v'; break;
                default: out += e; break;  // \" \\ \' and any other character stand for themselves
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The modification time and size the table was parsed from; a change in either one makes
// localizedString reload the file.
struct CachedTable {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    StringsTable table;
};

}  // namespace

Result<StringsTable> parseStringsFile(std::string_view bytes) {
    // FF FE marks little-endian UTF-16 and FE FF big-endian; utf16ToUtf8 skips the mark itself.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        const std::string text = utf16ToUtf8(bytes, false);
        // Reader only views text, which lives until read returns within this statement.
        return Reader(text).read();
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        const std::string text = utf16ToUtf8(bytes, true);
        return Reader(text).read();
    }
    // A UTF-8 byte-order mark is dropped; otherwise the bytes are read as they are.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    return Reader(bytes).read();
}

Result<StringsTable> loadStringsTable(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{"cannot read " + path.string()};
    }
    // Reads the whole file; no size limit applies here.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto table = parseStringsFile(bytes);
    if (!table) {
        return Error{path.string() + ": " + table.error().message};
    }
    return table;
}

std::string localizedString(std::string_view key, const Bundle& bundle) {
    // One cache shared by all calls, keyed by path so that different bundles keep separate tables;
    // the mutex guards it.
    static std::mutex mutex;
    static std::map<std::filesystem::path, CachedTable> cache;

    const std::filesystem::path path = bundle.resourcePath() / "en.lproj" / "Localizable.strings";
    std::error_code ec;
    // A missing file, or one that cannot be examined, returns the key at once without touching the
    // cache.
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return std::string(key);
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return std::string(key);
    }

    std::lock_guard lock(mutex);
    auto found = cache.find(path);
    // The time and size are read before the lock and compared with the cached ones. A file
    // rewritten with the same size and time is not reloaded.
    if (found == cache.end() || found->second.modified != modified || found->second.size != size) {
        // A parse failure still stores an entry, with an empty table, and is logged once. The same
        // bad file is not parsed again on each call until it changes.
        CachedTable entry{modified, size, {}};
        if (auto table = loadStringsTable(path)) {
            entry.table = std::move(table.value());
        } else {
            logging::writeDiagnostic("localized strings: " + table.error().message);
        }
        found = cache.insert_or_assign(path, std::move(entry)).first;
    }
    const auto value = found->second.table.find(key);
    // A key that is not in the table is returned as the text.
    return value == found->second.table.end() ? std::string(key) : value->second;
}

}  // namespace foundation
