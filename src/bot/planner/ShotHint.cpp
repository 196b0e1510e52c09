// The first shot's hint is planned ahead of time, on the stage's first still frame: the physics
// world is read on the main thread only, and nothing else happens then. Later hints are planned
// when asked for, from the stage as it stands, once the debris of the last shot is at rest.
#include "bot/planner/ShotHint.h"

#include <string>

#include "destruction/DifficultyCurve.h"
#include "level/manager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Text.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

ShotHint::ShotHint() {
    registerMethod("showHint", &ShotHint::showHint);
}

BallPath::Flight ShotHint::pathTo(const Vector3& muzzle, const Vector3& marker) {
    const BallFire* cannon = BallFire::instance;
    const BallPath::Reach reach =
        cannon && cannon->bullerPrefabs ? BallPath::reachOf(*cannon->bullerPrefabs) : BallPath::Reach{};
    const Vector3 v = BallFire::CalculateVelocity(marker, muzzle, BallFire::flightTime);
    // A little past the one second: a ball aimed at a surface meets it there or just beyond.
    BallPath::Flight flight = BallPath::trace(reach, muzzle, v, BallFire::flightTime * 1.25f);
    if (!flight.contact) {
        const auto steps = static_cast<size_t>(BallFire::flightTime / platform::Time::fixedDeltaTime);
        if (flight.points.size() > steps + 1) flight.points.resize(steps + 1);
    }
    return flight;
}

void ShotHint::hide() {
    showing_ = false;
    predicted_.reset();
    if (arc) arc->positions.clear();
}

void ShotHint::update() {
    manager* level = manager::instance;
    const BallFire* cannon = BallFire::instance;
    if (!level || !cannon) return;
    if (!remembered_) {
        planner_.remember(*level);
        remembered_ = true;
        return;  // the pieces' colliders join the world with the first physics step
    }
    if (usedLabel) usedLabel->text = "Hints used: " + std::to_string(uses_);
    if (level->isComplete()) {
        hide();
        return;
    }
    // A shot fired makes the arc on offer stale.
    if (plannedAt_ >= 0 && plannedAt_ != cannon->starcount()) {
        shot_.reset();
        plannedAt_ = -1;
        hide();
    }
    // Until it finds one (the pieces join the physics world with the first steps), a few tries.
    if (plannedAt_ < 0 && cannon->starcount() == 0 && firstTries_ > 0 && !level->somethingMoving()) {
        --firstTries_;
        shot_ = planner_.plan(*level, DifficultyCurve::forStage(level->stageIndex()).blastRadius);
        if (shot_) plannedAt_ = 0;
    }
}

void ShotHint::showHint() {
    manager* level = manager::instance;
    const BallFire* cannon = BallFire::instance;
    if (!level || !cannon || !cannon->shootPoint || level->isComplete() || !remembered_) return;
    if (plannedAt_ != cannon->starcount() || !shot_) {
        shot_ = planner_.plan(*level, DifficultyCurve::forStage(level->stageIndex()).blastRadius);
        plannedAt_ = cannon->starcount();
    }
    if (!shot_) return;
    if (!showing_) ++uses_;
    showing_ = true;
    if (arc) {
        BallPath::Flight flight = pathTo(cannon->muzzleAimedAt(shot_->marker), shot_->marker);
        predicted_ = flight.contact;
        arc->setPositions(std::move(flight.points));
    }
}

}  // namespace topple
