// What the physics layer keeps for each thing it has put into Bullet: the record of a body, a
// static collider or a trigger, with the shapes it is made of.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/ObjectPool.h"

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
//
// What the callbacks Bullet makes for every pair in every step ask of a record lives in the
// record's Bullet object: its layer (user index, see copyLayer), its id (user index 2) and the
// flags below (user index 3). Those callbacks then read only the two objects Bullet hands them,
// which its own work has just brought into cache, and not the records, scattered over the heap.
struct Record {
    RecordKind kind = RecordKind::Static;
    std::uint32_t id = 0;  // new each time the thing enters the world, never reused
    GameObject* gameObject = nullptr;
    Rigidbody* body = nullptr;
    std::vector<Part> parts;
    std::unique_ptr<btCollisionShape> root;  // compound or empty shape when parts alone do not do
    ObjectPool::Handle object;
    btTransform offset = btTransform::getIdentity();  // static and trigger: from the object's pose
    std::vector<std::unique_ptr<Record>> riders;      // body: its trigger colliders
    std::uint64_t stamp = 0;                          // placement signature at the last sync
    Vector3 scale{1.0f};                              // lossy scale the shapes were built with
    btVector3 preVelocity{0, 0, 0};                   // body velocity before the step
    bool inBullet = false;                            // added to the Bullet world
    bool wasActive = true;
    bool written = false;
    int listIndex = -1;
    float restSeconds = 0;   // how long the body has been still enough to be frozen
    int touchingFrozen = 0;  // the touches it had when it was frozen

    // Takes the record's Bullet object, made once kind and body are known: it points back at the
    // record and carries its kind. setId then gives it the id as well.
    void setObject(ObjectPool::Handle o) {
        object = std::move(o);
        object->setUserPointer(this);
        // A body switched between kinematic and dynamic is rebuilt as a new record.
        object->setUserIndex3(static_cast<int>(kind) | (kind != RecordKind::Body && body ? ridingFlag : 0) |
                              (isKinematicBody() ? kinematicFlag : 0) |
                              (body && body->passesThroughDynamic() ? passingFlag : 0));
    }
    // The body (or the body a trigger rides) passes through dynamic bodies (Rigidbody).
    void setPassing(bool on) { setFlag(passingFlag, on); }
    void setId(std::uint32_t newId) {
        id = newId;
        object->setUserIndex2(static_cast<int>(newId));
    }

    // Held in place until struck (RestingBodies).
    bool frozen() const { return frozenIn(*object); }
    void setFrozen(bool on) { setFlag(frozenFlag, on); }
    // Body: counts one more step started asleep or frozen, so unmoved (or none, when it started
    // awake); resetStill starts afresh. Two in a row make it settled (settledIn).
    void countStillStep(bool still) {
        const int n = still ? std::min(stillIn(*object) + 1, 2) : 0;
        object->setUserIndex3((flags() & ~stillMask) | (n << stillShift));
    }
    void resetStill() { countStillStep(false); }
    // Static collider or trigger: game code moved it (or changed its layer) since the last step.
    void setMovedSinceStep(bool on) { setFlag(movedFlag, on); }

    // Dynamic body: the bodies and colliders it touched in the last step (RestingBodies), counted
    // by the contact pass into its object, and cleared before each step.
    int touching() const { return flags() >> touchShift; }
    void clearTouching() { object->setUserIndex3(flags() & ((1 << touchShift) - 1)); }
    static void countTouchIn(btCollisionObject& o) { o.setUserIndex3(o.getUserIndex3() + (1 << touchShift)); }

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool isKinematicBody() const { return kind == RecordKind::Body && body && body->isKinematic(); }

    // The same, read from a Bullet object that has a record (its user pointer is set).
    static RecordKind kindIn(const btCollisionObject& o) {
        return static_cast<RecordKind>(o.getUserIndex3() & kindMask);
    }
    static std::uint32_t idIn(const btCollisionObject& o) {
        return static_cast<std::uint32_t>(o.getUserIndex2());
    }
    static bool kinematicBodyIn(const btCollisionObject& o) {
        return (o.getUserIndex3() & kinematicFlag) != 0;
    }
    static bool frozenIn(const btCollisionObject& o) { return (o.getUserIndex3() & frozenFlag) != 0; }
    // Whether Bullet should look at the pair at all: not when one of them passes through dynamic
    // bodies and the other is one. Both must have records.
    static bool passesBy(const btCollisionObject& a, const btCollisionObject& b) {
        const auto dynamic = [](const btCollisionObject& o) {
            return kindIn(o) == RecordKind::Body && !kinematicBodyIn(o);
        };
        return ((a.getUserIndex3() & passingFlag) != 0 && dynamic(b)) ||
               ((b.getUserIndex3() & passingFlag) != 0 && dynamic(a));
    }
    // A body that has started two steps in a row asleep or frozen.
    static bool settledIn(const btCollisionObject& o) {
        return kindIn(o) == RecordKind::Body && stillIn(o) >= 2;
    }
    // A static collider or trigger of the scene, not riding a body, that game code left where it
    // was since the last step.
    static bool fixedInPlaceIn(const btCollisionObject& o) {
        return kindIn(o) != RecordKind::Body && (o.getUserIndex3() & (ridingFlag | movedFlag)) == 0;
    }

  private:
    static constexpr int kindMask = 3;
    static constexpr int ridingFlag = 1 << 2;
    static constexpr int frozenFlag = 1 << 3;
    static constexpr int stillShift = 4;  // two bits: steps started still, up to two
    static constexpr int stillMask = 3 << stillShift;
    static constexpr int movedFlag = 1 << 6;
    static constexpr int kinematicFlag = 1 << 7;
    static constexpr int passingFlag = 1 << 8;
    static constexpr int touchShift = 9;  // the bits above count touches

    static int stillIn(const btCollisionObject& o) { return (o.getUserIndex3() & stillMask) >> stillShift; }
    int flags() const { return object->getUserIndex3(); }
    void setFlag(int flag, bool on) { object->setUserIndex3(on ? flags() | flag : flags() & ~flag); }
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
