#pragma once
// SHA-256 over OpenSSL's libcrypto (EVP), for the update client's bundle check and for the short
// hashes that stand in for secrets in the service log.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace services {

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

// What a log line shows instead of a secret: "sha256:" and the first 12 hex digits of its hash.
std::string shortDigest(std::span<const std::uint8_t> secret);

}  // namespace services
