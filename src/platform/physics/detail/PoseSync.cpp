// Moves from game code into Bullet before a step, and bodies' poses back into transforms after it.
#include "platform/physics/detail/PoseSync.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/BodyShapes.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PoseWriter.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform::detail {

PoseSync::PoseSync(btDiscreteDynamicsWorld& world, RecordList& dynamic, RecordList& kinematic,
                   RecordList& fixed, std::function<void(Collider&)> rebuildStatic,
                   const std::uint64_t* placements)
    : world_(world),
      dynamic_(dynamic),
      kinematic_(kinematic),
      fixed_(fixed),
      rebuildStatic_(std::move(rebuildStatic)),
      placements_(placements) {}

void PoseSync::followRiders(Record& r, bool updateAabbs) {
    btRigidBody* b = r.rigid();
    if (r.riders.empty() || !b->isActive()) return;
    for (auto& rider : r.riders) {
        rider->object->setWorldTransform(b->getWorldTransform() * rider->offset);
        if (updateAabbs) world_.updateSingleAabb(rider->object.get());
    }
}

void PoseSync::pushMoves(bool updateAabbs) {
    if (placements_ && lookedAt_ == *placements_) {
        // In the order of the full look, so Bullet meets the moved triggers in the same order.
        if (carriers_.size() > 1)
            std::sort(carriers_.begin(), carriers_.end(),
                      [](const Record* a, const Record* b) { return a->listIndex < b->listIndex; });
        for (Record* r : carriers_) followRiders(*r, updateAabbs);
        return;
    }
    // Every record's layer is copied, moved or not: its object is being looked at anyway.
    for (auto& r : dynamic_) {
        btRigidBody* b = r->rigid();
        if (copyLayer(*r)) r->resetStill();
        for (auto& rider : r->riders) copyLayer(*rider);
        const std::uint64_t s = placementStamp(r->gameObject->transform());
        if (s != r->stamp) {
            // Game code moved the body by hand: teleport it, keeping its velocity.
            const btTransform pose = poseOf(*r->gameObject);
            b->setWorldTransform(pose);
            b->setInterpolationWorldTransform(pose);
            b->activate(true);
            r->stamp = s;
            if (updateAabbs && r->inBullet) world_.updateSingleAabb(b);
        }
        followRiders(*r, updateAabbs);
    }
    for (auto& r : kinematic_) {
        copyLayer(*r);
        for (auto& rider : r->riders) copyLayer(*rider);
        const std::uint64_t s = placementStamp(r->gameObject->transform());
        if (s == r->stamp) continue;
        // Kinematic bodies follow their transform; Bullet turns the move into a velocity.
        btRigidBody* b = r->rigid();
        b->setWorldTransform(poseOf(*r->gameObject));
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0);
        r->stamp = s;
        if (updateAabbs && r->inBullet) world_.updateSingleAabb(b);
        for (auto& rider : r->riders) {
            rider->object->setWorldTransform(b->getWorldTransform() * rider->offset);
            if (updateAabbs) world_.updateSingleAabb(rider->object.get());
        }
    }
    for (size_t i = 0; i < fixed_.size(); ++i) {
        Record& r = *fixed_[i];
        if (copyLayer(r)) r.setMovedSinceStep(true);
        const std::uint64_t s = placementStamp(r.gameObject->transform());
        if (s == r.stamp) continue;
        if (absScale(r.gameObject->transform()) != r.scale) {
            // Goes to the back of the list, and is checked again there, harmlessly.
            rebuildStatic_(*r.parts.front().collider);
            --i;
            continue;
        }
        r.object->setWorldTransform(poseOf(*r.gameObject) * r.offset);
        r.stamp = s;
        r.setMovedSinceStep(true);
        if (updateAabbs) world_.updateSingleAabb(r.object.get());
    }
    if (placements_) lookedAt_ = *placements_;
}

void PoseSync::writeBack() {
    // Dynamic bodies write their pose back; asleep ones have not moved since they fell asleep.
    PoseWriter poses;
    bool carried = false;  // a written body carried other objects along
    for (auto& r : dynamic_) {
        btRigidBody* b = r->rigid();
        const bool active = b->isActive();
        r->written = active || r->wasActive;
        if (r->written) {
            writePose(*r, poses);
            if (r->gameObject->transform().childCount() > 0) {
                rewriteBelow(r->gameObject->transform(), poses);
                carried = true;
            }
            r->stamp = placementStamp(r->gameObject->transform());
        }
        r->wasActive = active;
    }
    // What a written body carried along changed the stamps of the bodies below it: they are all
    // taken again once every pose is written, lest Bullet's own moves look like moves by hand.
    if (carried)
        for (auto& r : dynamic_) r->stamp = placementStamp(r->gameObject->transform());
    // The step's push looked at everything, and since then only the written bodies have moved,
    // each stamped anew: unless one carried something along, nothing is left for the next look.
    if (placements_ && lookedAt_ && !carried) lookedAt_ = *placements_;
}

void PoseSync::writePose(const Record& r, PoseWriter& poses) {
    const btTransform& t = r.object->getWorldTransform();
    poses.write(r.gameObject->transform(), toVec(t.getOrigin()), toQuat(t.getRotation()));
}

void PoseSync::rewriteBelow(const Transform& moved, PoseWriter& poses) {
    // The bodies below `moved` were carried along by its move, asleep ones too: each goes back to
    // where Bullet has it, and so on down (one still to be written this step is written again).
    for (const Transform* child : moved.children()) {
        if (const Rigidbody* rb = child->gameObject().getComponent<Rigidbody>())
            if (const Record* r = WorldImpl::recordOf(*rb);
                r && r->kind == RecordKind::Body && !rb->isKinematic())
                writePose(*r, poses);
        rewriteBelow(*child, poses);
    }
}

}  // namespace platform::detail
