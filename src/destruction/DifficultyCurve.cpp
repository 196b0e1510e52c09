// The curve is a rule of the stage index, not of the catalogue: every building appears early and
// late, and the late stages' shot allowances are, building for building, no tighter than the
// early ones'. So the blast of a strike shrinks and the buildings stiffen as the game goes on:
// early, a hit anywhere brings much down; late, only a hit at a weak point does, through the
// load rule that drops what rested on the pieces knocked out. Loose rubble is thrown a little
// harder late, not softer: rubble the blast cannot clear would bar every later shot, a precise
// player's and a careless one's alike.
#include "destruction/DifficultyCurve.h"

#include <algorithm>

#include "destruction/ImpactRelay.h"
#include "level/LevelSession.h"
#include "platform/core/GameObject.h"
#include "platform/fracture/FracturedBuilding.h"

namespace topple {

DifficultyCurve::Values DifficultyCurve::forStage(int stage) {
    // Measured with scripts/curve (both bots on every stage); see docs/architecture.md.
    constexpr Values first{8.0f, 3.0f, 1.0f, 1.0f, 3.0f}, last{1.8f, 1.5f, 30.0f, 1.0f, 3.5f};
    const float t = std::clamp(static_cast<float>(stage) / 399.0f, 0.0f, 1.0f);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return {lerp(first.blastRadius, last.blastRadius), lerp(first.blastSpeed, last.blastSpeed),
            lerp(first.strengthScale, last.strengthScale), lerp(first.loadShare, last.loadShare),
            lerp(first.looseSpeed, last.looseSpeed)};
}

void DifficultyCurve::update() {
    // Once the stage is placed, before the first shot can land.
    if (applied_ || !session || !session->begun()) return;
    applied_ = true;
    const Values v = forStage(session->stage());
    if (relay) {
        relay->ExplosionRadius = v.blastRadius;
        relay->ExplosionForce = v.blastSpeed;
        relay->ExplosionMode = platform::ForceMode::VelocityChange;
        relay->LooseForce = v.looseSpeed;
    }
    for (const auto& placed : session->placedBuildings())
        if (auto* building = placed.copy->getComponent<platform::FracturedBuilding>()) {
            building->setStrength(building->strength() * v.strengthScale);
            building->setLoadShare(v.loadShare);
        }
}

}  // namespace topple
