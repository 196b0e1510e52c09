// The level catalogue as JSON, for `topple catalogue --json` and for tools that check stages.
#pragma once

#include <nlohmann/json.hpp>

namespace topple {

class Catalogue;

// {"buildings": [{name, treeStars, twoStars, bulletNumber}...], "stages": [{index, buildings,
// bulletNumber, treeStars, twoStars, backgroundNumber, record}...]} for the run's catalogue;
// "record" is the lowest index holding the same stage record, so shared records show one value.
nlohmann::json catalogueJson();
// The same for a catalogue built elsewhere.
nlohmann::json catalogueJson(const Catalogue& catalogue);

}  // namespace topple
