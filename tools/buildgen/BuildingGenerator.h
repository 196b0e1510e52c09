// The 54 building templates of the game, made from code and a seed: the same seed always gives
// byte-identical files, so the committed assets can be checked against a fresh run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fracture/BuildingTemplate.h"

namespace buildgen {

class BuildingGenerator {
  public:
    static constexpr int buildingCount = 54;
    static constexpr std::uint64_t defaultSeed = 20261223;

    // Building `number` (0 to 53) made from `seed`; independent of the other buildings.
    static platform::BuildingTemplate generate(int number, std::uint64_t seed);
    // Problems that make a template unfit for the game (sizes, counts, bonds, support); empty when fit.
    static std::vector<std::string> check(const platform::BuildingTemplate& t);
};

}  // namespace buildgen
