/*
 * Computes SHA-256 through OpenSSL's EVP interface, with a small RAII wrapper that frees the
 * digest context when the hash object goes away. sha256Hex hashes one buffer in a single update,
 * and shortDigest trims that hex to a log-sized prefix.
 */
#include "platform/services/digest.hpp"

#include <openssl/evp.h>

#include <cassert>
#include <memory>

namespace services {
namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {
        // Only allocation can fail here; without a context nothing can be hashed.
        assert(context_);
        EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    }
    void update(const void* data, std::size_t size) { EVP_DigestUpdate(context_.get(), data, size); }
    std::string finishHex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(length * 2);
        // Two digits per byte, high nibble first, so SHA-256's 32 bytes give 64 characters.
        for (unsigned int i = 0; i < length; ++i) {
            hex += digits[digest[i] >> 4];
            hex += digits[digest[i] & 0xf];
        }
        return hex;
    }

private:
    std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
};

}  // namespace

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    return hash.finishHex();
}

std::string shortDigest(std::span<const std::uint8_t> secret) {
    // Twelve hex digits are the first six bytes of the hash.
    return "sha256:" + sha256Hex(secret).substr(0, 12);
}

}  // namespace services
