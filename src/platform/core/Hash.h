// FNV-1a, 64 bits: a small, stable hash for digests and world states that must come out the
// same on every machine and in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

inline constexpr std::uint64_t fnv1aStart = 1469598103934665603ULL;

// Continues the hash `h` over the bytes.
inline std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t h = fnv1aStart) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
    return h;
}

// Sixteen lowercase hex digits.
inline std::string toHex(std::uint64_t value) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

}  // namespace platform
