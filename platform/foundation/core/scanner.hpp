#pragma once
// Stands for Foundation's NSScanner, only as far as scanHexLongLong: is used. The scanner skips
// white space and newlines before a number, as the platform's does by default.

#include <cstdint>
#include <string_view>

namespace foundation {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Scans an optional "0x"/"0X" and then hexadecimal digits. Answers false, leaving the position
    // and `value` untouched, when no digit follows. A number that needs more than 64 bits stores
    // UINT64_MAX; the digits are consumed all the same.
    bool scanHexLongLong(std::uint64_t& value);

    std::size_t scanLocation() const { return location_; }

private:
    std::string_view text_;
    std::size_t location_ = 0;
};

}  // namespace foundation
