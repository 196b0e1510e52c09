// Tokens, ids and their hashes through OpenSSL; see Tokens.h.
#include "server/Tokens.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace topple::server {
namespace {
// Writes the high four bits first and always two digits a byte, so leading zeros survive: the byte
// 10 becomes "0a".
std::string hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    // RAND_bytes reports success only with 1; on failure the caller gets an empty string, not a
    // buffer still full of zeros.
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) return {};
    return hex(buf.data(), buf.size());
}
}  // namespace

std::string Tokens::newToken() {
    return randomHex(32);
}

std::string Tokens::newId() {
    return randomHex(8);
}

std::string Tokens::hashOf(const std::string& token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The hash covers the token's characters as given, not the bytes its hex digits stand for.
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return hex(digest, sizeof digest);
}

bool Tokens::same(const std::string& a, const std::string& b) {
    // The sizes must match first, since CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace topple::server
