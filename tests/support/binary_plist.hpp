#pragma once
// Test helper: writes binary property lists ("bplist00") object by object, so a test can make the
// files no ordinary writer makes: strings and keys holding a NUL, objects shared many times over,
// deep nesting, keys given twice, objects that contain themselves. An object is referred to by its
// number, the order in which it was added; the list's top object is the first one.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::testing {

class BinaryPlist {
public:
    using Ref = std::uint64_t;

    // References are written with `referenceWidth` bytes (2 holds 65,536 objects).
    explicit BinaryPlist(unsigned referenceWidth = 1) : referenceWidth_(referenceWidth) {}

    Ref ascii(std::string_view text) { return add(marker(0x50, text.size()) + std::string(text)); }
    Ref utf16(std::u16string_view text) {
        std::string object = marker(0x60, text.size());
        for (const char16_t unit : text) {
            object += static_cast<char>(unit >> 8);
            object += static_cast<char>(unit & 0xFF);
        }
        return add(std::move(object));
    }
    Ref integer(std::int64_t value) { return add('\x13' + bigEndian(static_cast<std::uint64_t>(value), 8)); }
    Ref array(const std::vector<Ref>& items) { return add(encodeArray(items)); }
    Ref dict(const std::vector<std::pair<Ref, Ref>>& entries) { return add(encodeDict(entries)); }

    // A container whose references are filled in later, so that it can come first (as the top
    // object does), point forward or contain itself.
    Ref reserve() { return add(std::string()); }
    void setArray(Ref object, const std::vector<Ref>& items) { objects_[object] = encodeArray(items); }
    void setDict(Ref object, const std::vector<std::pair<Ref, Ref>>& entries) {
        objects_[object] = encodeDict(entries);
    }

    std::string bytes() const {
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            out += object;
        }
        const std::uint64_t table = out.size();
        const unsigned offsetWidth = table < 0x100 ? 1 : table < 0x10000 ? 2 : 4;
        for (const std::uint64_t offset : offsets) out += bigEndian(offset, offsetWidth);
        out += std::string(6, '\0');
        out += static_cast<char>(offsetWidth);
        out += static_cast<char>(referenceWidth_);
        out += bigEndian(objects_.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
        return out;
    }

private:
    static std::string bigEndian(std::uint64_t value, unsigned width) {
        std::string out(width, '\0');
        for (unsigned i = 0; i < width; ++i) out[width - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    }
    // A type marker with its count: in the low four bits, or after them as a two-byte integer.
    static std::string marker(unsigned type, std::size_t count) {
        if (count < 15) return std::string(1, static_cast<char>(type | count));
        return std::string(1, static_cast<char>(type | 0x0F)) + '\x11' + bigEndian(count, 2);
    }
    std::string encodeArray(const std::vector<Ref>& items) const {
        return marker(0xA0, items.size()) + references(items);
    }
    std::string encodeDict(const std::vector<std::pair<Ref, Ref>>& entries) const {
        std::vector<Ref> keys;
        std::vector<Ref> values;
        for (const auto& [key, value] : entries) {
            keys.push_back(key);
            values.push_back(value);
        }
        return marker(0xD0, entries.size()) + references(keys) + references(values);
    }
    std::string references(const std::vector<Ref>& refs) const {
        std::string out;
        for (const Ref ref : refs) out += bigEndian(ref, referenceWidth_);
        return out;
    }
    Ref add(std::string object) {
        objects_.push_back(std::move(object));
        return objects_.size() - 1;
    }

    unsigned referenceWidth_;
    std::vector<std::string> objects_;
};

}  // namespace tarn::testing
