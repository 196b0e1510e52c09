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

std::vector<Vector3> ShotHint::arcThrough(const Vector3& muzzle, const Vector3& marker) {
    const Vector3 v = BallFire::CalculateVelocity(marker, muzzle, BallFire::flightTime);
    const Vector3 g = platform::Physics::gravity();
    std::vector<Vector3> points;
    for (int i = 0; i <= arcPoints; ++i) {
        const float t = BallFire::flightTime * static_cast<float>(i) / static_cast<float>(arcPoints);
        points.push_back(muzzle + v * t + 0.5f * g * t * t);
    }
    return points;
}

void ShotHint::hide() {
    showing_ = false;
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
        arc->setPositions(arcThrough(cannon->shootPoint->position(), shot_->marker));
    }
}

}  // namespace topple
