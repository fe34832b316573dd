#pragma once
// Bytes for download tests: a file's whole content, and reproducible random bodies.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tarn::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` bytes of every value, the same for the same seed.
inline std::string randomBytes(std::size_t count, unsigned seed = 42) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (auto& b : bytes) {
        b = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

}  // namespace tarn::testing
