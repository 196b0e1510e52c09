// The built level catalogue as owned storage: building records, stage records and the 400-entry
// index. HandleStages keeps one for the whole run; tests and benchmarks build their own.
#pragma once

#include <array>
#include <vector>

#include "catalogue/BatimentModel.h"
#include "catalogue/StageModel.h"

namespace topple {

class Catalogue {
  public:
    static constexpr int buildingCount = 54;
    static constexpr int stageCount = 400;

    // Builds every building, then every stage record in index order; each record draws its
    // background from the engine random source once, so the draws follow record order.
    Catalogue();
    // Stage entries point into this object: it stays where it was built.
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    const std::array<BatimentModel, buildingCount>& buildings() const { return buildings_; }
    const std::array<const StageModel*, stageCount>& stages() const { return stages_; }
    // Number of distinct stage records (fewer than stageCount: some indices share a record).
    int recordCount() const { return static_cast<int>(records_.size()); }
    // Lowest stage index that holds the same record as index; the index itself for an unshared one.
    // The caller keeps the index in range.
    int recordIndex(int index) const { return recordIndex_[static_cast<std::size_t>(index)]; }

  private:
    std::array<BatimentModel, buildingCount> buildings_;
    std::vector<StageModel> records_;  // reserved once, never grown: stages_ points into it
    std::array<const StageModel*, stageCount> stages_{};
    std::array<int, stageCount> recordIndex_{};
};

}  // namespace topple
