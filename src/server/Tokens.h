// Players' secrets: new tokens and ids from the system's random source, and the hash under which
// a token is kept (the server never stores one in the clear).
#pragma once

#include <string>

namespace topple::server {

class Tokens {
  public:
    // 32 random bytes as 64 hex digits; empty when the random source fails.
    static std::string newToken();
    // 16 random hex digits, a player's public id.
    static std::string newId();
    // SHA-256 of the token, as hex.
    static std::string hashOf(const std::string& token);
    // Compares two hashes in time that does not depend on where they differ.
    static bool same(const std::string& a, const std::string& b);
};

}  // namespace topple::server
