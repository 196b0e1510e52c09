// The engine's one random source. Seeded once per run (--seed), so the same seed and the
// same input give the same run on every machine: the draws are our own, not <random>'s
// implementation-defined distributions.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Where the source stands: enough to carry on the same draws elsewhere (a replay starts from it).
struct RandomState {
    std::uint64_t seed = 0;
    std::array<std::uint64_t, 4> words{};
};

// The draws of the running application's source (each run has its own, seeded as it starts).
class Random {
  public:
    // Where a source seeded with seed stands before its first draw.
    static RandomState seeded(std::uint64_t seed);
    static void seed(std::uint64_t seed);
    static std::uint64_t currentSeed();
    static RandomState state();
    static void setState(const RandomState& state);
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
