// The level catalogue: 54 buildings and 400 stages, built in full on first use and never changed.
#pragma once

#include <array>

#include "catalogue/StageModel.h"

namespace topple {

class Catalogue;

class HandleStages {
  public:
    static constexpr int buildingCount = 54;
    static constexpr int stageCount = 400;

    // The 400 stages by 0-based index; indices 21 and 44 share one record. The caller keeps
    // the index in range.
    static const std::array<const StageModel*, stageCount>& listStages();
    // The 54 buildings by number.
    static const std::array<BatimentModel, buildingCount>& buildings();
    // The same catalogue as owned storage, with record identity (which indices share a record).
    static const Catalogue& catalogue();
    // True when index names a stage (0 to 399). Wide, so that a number read from a file is checked
    // before it is narrowed to an index.
    static bool isStage(long long index) { return index >= 0 && index < stageCount; }

    HandleStages() = delete;
};

}  // namespace topple
