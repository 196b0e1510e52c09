// The engine's one random source. Seeded once per run (--seed), so the same seed and the
// same input give the same run on every machine: the draws are our own, not <random>'s
// implementation-defined distributions.
#pragma once

#include <cstdint>

namespace platform {

class Random {
  public:
    static void seed(std::uint64_t seed);
    static std::uint64_t currentSeed();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float value();

  private:
    static std::uint64_t next();
};

}  // namespace platform
