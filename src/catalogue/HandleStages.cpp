// The run's one level catalogue, built in full on first use.
#include "catalogue/HandleStages.h"

#include "catalogue/Catalogue.h"

namespace topple {

static_assert(HandleStages::buildingCount == Catalogue::buildingCount);
static_assert(HandleStages::stageCount == Catalogue::stageCount);

const Catalogue& HandleStages::catalogue() {
    static const Catalogue built;
    return built;
}

const std::array<const StageModel*, HandleStages::stageCount>& HandleStages::listStages() {
    return catalogue().stages();
}

const std::array<BatimentModel, HandleStages::buildingCount>& HandleStages::buildings() {
    return catalogue().buildings();
}

}  // namespace topple
