// Writes the level catalogue as JSON.
#include "catalogue/CatalogueJson.h"

#include <charconv>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace topple {
namespace {

// Building names are their numbers; a name that is not one shows as -1 rather than a wrong number.
int buildingNumber(const BatimentModel& building) {
    const std::string& name = building.nameBatiment;
    int number = -1;
    // from_chars stops at the first character that is not part of a number, so success alone is
    // not enough: "12a" reads as 12 but ends at the "a", and the end test turns it into -1. An
    // empty name fails through the error code.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) {
        platform::Log::error("catalogue: building name \"" + name + "\" is not a number");
        return -1;
    }
    return number;
}

}  // namespace

// Uses the current application's catalogue when there is one, so the backgrounds match those of
// that run; otherwise a temporary application supplies one.
nlohmann::json catalogueJson() {
    if (platform::Application::exists()) return catalogueJson(HandleStages::catalogue());
    // Outside a run: the catalogue a run with the default seed builds.
    const platform::Application run;
    // The local application has to stay alive during this call, as the catalogue is kept in its
    // values; the JSON holds copies and can outlive it.
    return catalogueJson(HandleStages::catalogue());
}

nlohmann::json catalogueJson(const Catalogue& catalogue) {
    nlohmann::json buildings = nlohmann::json::array();
    for (const BatimentModel& b : catalogue.buildings()) {
        buildings.push_back({{"name", b.nameBatiment},
                             {"treeStars", b.treeStars},
                             {"twoStars", b.twoStars},
                             {"bulletNumber", b.bulletNumber}});
    }

    nlohmann::json stages = nlohmann::json::array();
    // Goes by index, not by distinct record, so a shared record is written once for each index
    // that holds it, with the same background each time.
    for (int index = 0; index < Catalogue::stageCount; ++index) {
        const StageModel& stage = *catalogue.stages()[static_cast<std::size_t>(index)];
        // Explicitly an array, because a default json value is null and would stay so for a stage
        // with no buildings.
        nlohmann::json numbers = nlohmann::json::array();
        // buildingCount stops at the first null place, so the pointers dereferenced here are never
        // null.
        for (int place = 0; place < stage.buildingCount(); ++place)
            numbers.push_back(buildingNumber(*stage.building(place)));
        stages.push_back({{"index", index},
                          {"buildings", std::move(numbers)},
                          {"bulletNumber", stage.bulletNumber},
                          {"treeStars", stage.treeStars},
                          {"twoStars", stage.twoStars},
                          {"backgroundNumber", stage.backgroundNumber},
                          {"record", catalogue.recordIndex(index)}});
    }
    return {{"buildings", std::move(buildings)}, {"stages", std::move(stages)}};
}

}  // namespace topple
