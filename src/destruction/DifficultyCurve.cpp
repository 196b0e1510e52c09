// The curve is a rule of the stage index, not of the catalogue: every building appears early and
// late, and the late stages' shot allowances are, building for building, no tighter than the
// early ones'. So the blast of a strike shrinks, the load rule loosens and the buildings stiffen
// as the game goes on: early, a hit on a wall takes the wall and what rested on it; late, a hit
// takes little more than what it touched unless it knocks out a weak point (a base, a column)
// that most of what stood above rested on. Loose rubble is thrown a little harder late, not
// softer: rubble the blast cannot clear would bar every later shot, a precise player's and a
// careless one's alike.
#include "destruction/DifficultyCurve.h"

#include <algorithm>
#include <array>
#include <span>

#include "destruction/ImpactRelay.h"
#include "level/LevelSession.h"
#include "platform/core/GameObject.h"
#include "platform/fracture/FracturedBuilding.h"

namespace topple {

namespace {
struct Knot {
    float stage;
    float value;
};

// Straight lines between the knots, flat beyond the first and the last.
float along(std::span<const Knot> knots, float stage) {
    if (stage <= knots.front().stage) return knots.front().value;
    for (size_t i = 1; i < knots.size(); ++i)
        if (stage <= knots[i].stage) {
            const Knot& a = knots[i - 1];
            const Knot& b = knots[i];
            return a.value + (b.value - a.value) * (stage - a.stage) / (b.stage - a.stage);
        }
    return knots.back().value;
}

// Measured with scripts/curve (the three bot players on every stage); see docs/architecture.md.
// The ball touches a piece with its centre 1.75 m away, so a blast of 2 m reaches just past the
// touch. The blast falls fast over the first stages, where one or two buildings stand, and
// slowly after; the stages from 250 on hold three and four buildings and need it smaller still.
constexpr std::array<Knot, 7> blastRadius{
    {{0, 5.0f}, {50, 3.6f}, {100, 3.0f}, {200, 2.6f}, {250, 2.6f}, {300, 2.3f}, {399, 2.0f}}};
// The share of its supports a piece needs to keep standing: all of them early (one knocked out
// drops it and what it carried), a little over half of them in the last stages, where a hit on a
// wall's middle leaves the floor above resting on the rest.
constexpr std::array<Knot, 5> loadShare{{{0, 1.0f}, {200, 0.85f}, {250, 0.85f}, {300, 0.7f}, {399, 0.55f}}};
}  // namespace

DifficultyCurve::Values DifficultyCurve::forStage(int stage) {
    const float s = std::clamp(static_cast<float>(stage), 0.0f, 399.0f);
    const float t = s / 399.0f;
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return {along(blastRadius, s), lerp(3.0f, 1.5f), lerp(1.0f, 30.0f), along(loadShare, s),
            lerp(3.0f, 3.5f)};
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
