// The run's one level catalogue, built in full on first use in each run (its backgrounds come from
// the run's random source, so every run draws them as the first one did).
#include "catalogue/HandleStages.h"

#include "catalogue/Catalogue.h"
#include "platform/core/Application.h"

namespace topple {

static_assert(HandleStages::buildingCount == Catalogue::buildingCount);
static_assert(HandleStages::stageCount == Catalogue::stageCount);

const Catalogue& HandleStages::catalogue() {
    return platform::Application::running("the level catalogue").values().get<Catalogue>();
}

const std::array<const StageModel*, HandleStages::stageCount>& HandleStages::listStages() {
    return catalogue().stages();
}

const std::array<BatimentModel, HandleStages::buildingCount>& HandleStages::buildings() {
    return catalogue().buildings();
}

}  // namespace topple
