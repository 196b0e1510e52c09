// splitmix64 seeding a xoshiro256** generator: small, fast, and identical everywhere.
#include "platform/core/Random.h"

#include "platform/core/Application.h"

namespace platform {
namespace {
// The running application's source: each run draws from its own, seeded as it starts.
RandomState& source() {
    return Application::running("the random source").randomState();
}

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

RandomState Random::seeded(std::uint64_t s) {
    RandomState state;
    state.seed = s;
    for (auto& word : state.words) word = splitmix(s);
    return state;
}

void Random::seed(std::uint64_t s) {
    source() = seeded(s);
}

std::uint64_t Random::currentSeed() {
    return source().seed;
}

RandomState Random::state() {
    return source();
}

void Random::setState(const RandomState& s) {
    source() = s;
}

std::uint64_t Random::next() {
    auto& words = source().words;
    const std::uint64_t result = rotl(words[1] * 5, 7) * 9;
    const std::uint64_t t = words[1] << 17;
    words[2] ^= words[0];
    words[3] ^= words[1];
    words[1] ^= words[2];
    words[0] ^= words[3];
    words[2] ^= t;
    words[3] = rotl(words[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased for spans that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace platform
