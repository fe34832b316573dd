/*
 * Builds JSON text in one string as the caller opens containers, writes keys and values, and
 * closes them; finish hands the text over. beforeValue decides commas from a bit per nesting
 * depth, and afterKey_ lets a value follow its key with no comma. Strings go through quoted, which
 * either repairs invalid UTF-8 or, in fail mode, sets failed_; after that every call is ignored
 * and finish gives the empty text.
 */
#include "platform/foundation/json_writer.hpp"

#include <cassert>
#include <charconv>

#include "platform/foundation/unicode.hpp"

namespace foundation {

// Reserving up front avoids early reallocations while a small document is appended byte by byte.
JsonWriter::JsonWriter(InvalidUtf8 invalidUtf8) : invalidUtf8_(invalidUtf8) {
    out_.reserve(128);  // a result document fits; larger ones grow once or twice
}

// Bit 1 << depth_ of hasMembers_ records whether the open container at that depth already has an
// element. The first element sets it with no comma, later ones get ','. Example: beginArray,
// integer(1), integer(2) writes "[1,2". At depth 0 there are no commas.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0) {
        const std::uint64_t bit = std::uint64_t{1} << depth_;
        if (hasMembers_ & bit) {
            out_.push_back(',');
        }
        hasMembers_ |= bit;
    }
}

// Clears the bit for the new depth, so the first element inside the new container writes no comma,
// whatever an earlier container at that depth held.
void JsonWriter::open(char bracket) {
    if (failed_) return;
    beforeValue();
    out_.push_back(bracket);
    ++depth_;
    assert(depth_ < maxDepth);
    hasMembers_ &= ~(std::uint64_t{1} << depth_);
}

void JsonWriter::close(char bracket) {
    if (failed_) return;
    assert(depth_ > 0 && !afterKey_);
    --depth_;
    out_.push_back(bracket);
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

// Stops before the ':' when quoting failed; afterKey_ then stays false.
void JsonWriter::key(std::string_view name) {
    if (failed_) return;
    assert(depth_ > 0 && !afterKey_);
    beforeValue();
    quoted(name);
    if (failed_) return;
    out_.push_back(':');
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    if (failed_) return;
    beforeValue();
    quoted(text);
}

// 24 bytes hold the longest int64 text, "-9223372036854775808", which has 20 characters.
void JsonWriter::integer(std::int64_t value) {
    if (failed_) return;
    beforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
}

void JsonWriter::boolean(bool value) {
    if (failed_) return;
    beforeValue();
    out_.append(value ? "true" : "false");
}

void JsonWriter::null() {
    if (failed_) return;
    beforeValue();
    out_.append("null");
}

// An absent value writes nothing, neither key nor value, so no comma bit is set either.
void JsonWriter::optionalMember(std::string_view name, const std::optional<std::string>& text) {
    if (text) {
        key(name);
        string(*text);
    }
}

void JsonWriter::optionalMember(std::string_view name, const std::optional<std::int64_t>& value) {
    if (value) {
        key(name);
        integer(*value);
    }
}

// Copies runs of bytes that need no escape in one append each; run marks where the current run
// starts. Bytes from 0x80 up pass unchanged, since the text is valid UTF-8 by this point.
void JsonWriter::quoted(std::string_view text) {
    std::string repaired;
    if (!isValidUtf8(text)) {
        if (invalidUtf8_ == InvalidUtf8::fail) {
            failed_ = true;
            return;
        }
        repaired = toValidUtf8(text);
        text = repaired;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out_.push_back('"');
    std::size_t run = 0;  // start of the bytes that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Escapes '"', '\\', '/' and every control below 0x20.
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/') {
            continue;
        }
        out_.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '/': out_.append("\\/"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out_.append(escape, sizeof escape);
            }
        }
    }
    out_.append(text.substr(run));
    out_.push_back('"');
}

// Callable only on an rvalue, so the buffer moves out instead of being copied.
std::string JsonWriter::finish() && {
    if (failed_) {
        return std::string();
    }
    assert(depth_ == 0);
    return std::move(out_);
}

}  // namespace foundation
