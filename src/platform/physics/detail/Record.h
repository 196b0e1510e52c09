// What the physics layer keeps for each thing it has put into Bullet: the record of a body, a
// static collider or a trigger, with the shapes it is made of.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform::detail {

enum class RecordKind { Body, Static, Trigger };

// One shape of a record: a collider and where it sits in the record's space. Boxes and spheres
// are shared with other colliders of the same size (ShapeCache).
struct Part {
    Collider* collider = nullptr;
    std::shared_ptr<btCollisionShape> shape;
    btTransform local = btTransform::getIdentity();
};

// One Bullet collision object: a body with its solid colliders, a static collider, or a trigger
// (riding a body when `body` is set).
struct Record {
    RecordKind kind = RecordKind::Static;
    std::uint32_t id = 0;  // new each time the thing enters the world, never reused
    GameObject* gameObject = nullptr;
    Rigidbody* body = nullptr;
    std::vector<Part> parts;
    std::unique_ptr<btCollisionShape> root;  // compound or empty shape when parts alone do not do
    std::unique_ptr<btCollisionObject> object;
    btTransform offset = btTransform::getIdentity();  // static and trigger: from the object's pose
    std::vector<std::unique_ptr<Record>> riders;      // body: its trigger colliders
    std::uint64_t stamp = 0;                          // placement signature at the last sync
    Vector3 scale{1.0f};                              // lossy scale the shapes were built with
    btVector3 preVelocity{0, 0, 0};                   // body velocity before the step
    bool inBullet = false;                            // added to the Bullet world
    bool wasActive = true;
    bool written = false;
    std::uint64_t writtenInStep = 0;  // the step whose pose it last wrote back
    int listIndex = -1;
    float restSeconds = 0;   // how long the body has been still enough to be frozen
    bool frozen = false;     // held in place until struck (RestingBodies)
    int touching = 0;        // bodies and colliders it touched in the last step
    int touchingFrozen = 0;  // those it touched when it was frozen
    // Body: steps in a row it has started asleep or frozen, so unmoved. Static collider or trigger:
    // whether game code moved it (or changed its layer) since the last step.
    int stillSteps = 0;
    bool movedSinceStep = false;

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool isKinematicBody() const { return kind == RecordKind::Body && body && body->isKinematic(); }
};

// The records of one kind of thing in the world, in the order our own passes walk them.
using RecordList = std::vector<std::unique_ptr<Record>>;

// The collider a contact or ray hit on a record's shape index means.
inline Collider* colliderAt(const Record& r, int index) {
    if (r.parts.empty()) return nullptr;
    if (!r.root || index < 0 || index >= static_cast<int>(r.parts.size())) return r.parts.front().collider;
    return r.parts[static_cast<size_t>(index)].collider;
}

}  // namespace platform::detail
