/*
 * Builds one JSON text in out_ as the caller emits keys, values and brackets in document order.
 * beforeValue places the commas: one bit of hasMembers_ per nesting depth records whether the open
 * container at that depth already holds a member, and afterKey_ lets the value after a key go
 * without one. Strings go through quoted, which escapes bytes from a table and checks UTF-8 only
 * when a byte beyond ASCII appears. A failure is sticky: every later call returns at once, and
 * finish gives an empty string.
 */
#include "platform/foundation/core/json_writer.hpp"

#include <array>
#include <cassert>
#include <charconv>

#include "platform/foundation/core/unicode.hpp"

namespace foundation {

JsonWriter::JsonWriter(InvalidUtf8 invalidUtf8) : invalidUtf8_(invalidUtf8) {
    out_.reserve(128);  // a result document fits; larger ones grow once or twice
}

void JsonWriter::beforeValue() {
    // The value of a member follows its key directly; key has already written any comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0) {
        // For example, in [1,2] the first integer finds bit 1 clear, writes no comma and sets it;
        // the second finds it set and writes a comma first.
        const std::uint64_t bit = std::uint64_t{1} << depth_;
        if (hasMembers_ & bit) {
            out_.push_back(',');
        }
        hasMembers_ |= bit;
    }
}

void JsonWriter::open(char bracket) {
    if (failed_) return;
    beforeValue();
    out_.push_back(bracket);
    ++depth_;
    assert(depth_ < maxDepth);
    // A closed sibling container at this depth may have left the bit set, so the new container
    // starts with no members.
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

void JsonWriter::key(std::string_view name) {
    if (failed_) return;
    assert(depth_ > 0 && !afterKey_);
    beforeValue();
    quoted(name);
    // quoted sets failed_ for invalid UTF-8 under InvalidUtf8::fail; no colon follows then.
    if (failed_) return;
    out_.push_back(':');
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    if (failed_) return;
    beforeValue();
    quoted(text);
}

void JsonWriter::integer(std::int64_t value) {
    if (failed_) return;
    beforeValue();
    char digits[24];
    // Any int64 takes at most 20 characters with its sign, so 24 always suffice.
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

namespace {

// For each byte: 0 when it is written as it is, otherwise the letter after the backslash ('u' for
// the \u00xx form).
constexpr std::array<char, 256> escapes = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    return table;
}();

}  // namespace

void JsonWriter::quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Kept so the whole quoted text, opening quote included, can be taken back.
    const std::size_t start = out_.size();
    out_.push_back('"');
    unsigned char seen = 0;  // any byte beyond ASCII sets the high bit
    std::size_t run = 0;     // start of the bytes that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        seen |= c;
        const char escape = escapes[c];
        if (escape == 0) {
            continue;
        }
        // The bytes since the last escape go out as one run before the escape sequence.
        out_.append(text.substr(run, i - run));
        run = i + 1;
        if (escape == 'u') {
            const char sequence[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out_.append(sequence, sizeof sequence);
        } else {
            const char sequence[] = {'\\', escape};
            out_.append(sequence, sizeof sequence);
        }
    }
    out_.append(text.substr(run));
    out_.push_back('"');
    // ASCII is valid UTF-8; only a text with other bytes needs the check, after the fact.
    if ((seen & 0x80) && !isValidUtf8(text)) {
        out_.resize(start);
        if (invalidUtf8_ == InvalidUtf8::fail) {
            failed_ = true;
            return;
        }
        // The text is written again from start, as toValidUtf8 returns it.
        quoted(toValidUtf8(text));
    }
}

std::string JsonWriter::finish() && {
    // A failed writer gives no partial text.
    if (failed_) {
        return std::string();
    }
    assert(depth_ == 0);
    return std::move(out_);
}

}  // namespace foundation
