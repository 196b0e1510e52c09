// The Bullet side of the physics layer: the world, the record of each simulated thing and the
// bookkeeping that turns Bullet's manifolds into enter and stay notifications.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PairSet.h"

namespace platform::detail {

enum class RecordKind { Body, Static, Trigger };

class PoseWriter;

// One shape of a record: a collider and where it sits in the record's space.
struct Part {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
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

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool isKinematicBody() const { return kind == RecordKind::Body && body && body->isKinematic(); }
};

// A notification found in a step, delivered once the whole step has been read.
struct PendingEvent {
    enum Kind { CollisionEnter, TriggerEnter, TriggerStay } kind;
    Collider* a;
    Collider* b;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
    btVector3 relativeVelocity;  // a minus b; collisions only
    btVector3 normal;            // from b towards a
    float impulse;
    int firstPoint;  // into the step's contact points
    int pointCount;
};

struct PendingPoint {
    btVector3 point;
    btVector3 normal;  // from b towards a
    float separation;
};

class WorldImpl {
  public:
    WorldImpl();
    ~WorldImpl();

    btDiscreteDynamicsWorld& world() { return *world_; }

    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderChanged(Collider& c);
    void bodyEnabled(Rigidbody& rb);
    void bodyDisabled(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);
    void colliderDestroyed(Collider& c);
    void bodyDestroyed(Rigidbody& rb);
    void sceneUnloading(Scene& scene);
    void bodyGravityChanged(Rigidbody& rb);
    void bodyDampingChanged(Rigidbody& rb);
    void solverIterationsChanged() { iterationsDirty_ = true; }

    void step(float dt);
    // Pushes transforms moved by game code into Bullet (kinematic follow, dynamic teleport), and
    // every object's layer.
    void syncFromTransforms(bool updateAabbs);

    int addListener(PhysicsWorld::ContactListener l, ContactFilter filter);
    void removeListener(int id);
    BodyCounts counts() const;
    std::uint64_t stepCount() const { return steps_; }
    int solverIterations() const { return world_->getSolverInfo().m_numIterations; }

    // The collider's shape and world placement, or false when it is outside the world.
    bool colliderShape(const Collider& c, const btCollisionShape*& shape, btTransform& world) const;
    template <class F>
    void forEachPart(F&& f) const {
        auto visit = [&](const Record& r) {
            for (const Part& p : r.parts) f(r, p, r.object->getWorldTransform() * p.local);
        };
        for (const auto* list : {&dynamic_, &kinematic_, &fixed_})
            for (const auto& r : *list) {
                visit(*r);
                for (const auto& rider : r->riders) visit(*rider);
            }
    }
    // The collider a contact or ray hit on a record's shape index means.
    static Collider* colliderAt(const Record& r, int index);

  private:
    std::unique_ptr<Record> makeStatic(Collider& c, Rigidbody* carrier, const btTransform& carrierPose);
    void addStatic(Collider& c);
    void removeRecordFromWorld(Record& r);
    void removeStatic(Collider& c);
    void addBody(Rigidbody& rb, std::uint32_t keepId = 0, const btVector3* keepVel = nullptr,
                 const btVector3* keepAngVel = nullptr);
    void enterBullet(Record& r);
    void removeBody(Rigidbody& rb);
    void rebuildBody(Rigidbody& rb);
    void releaseStaticsOf(GameObject& o);
    std::vector<std::unique_ptr<Record>>& listFor(const Record& r);
    void insert(std::unique_ptr<Record> r);
    std::unique_ptr<Record> take(Record& r);
    // Dynamic bodies' poses into their transforms, parents' moves accounted for.
    void writeBack();
    void writePose(const Record& r, PoseWriter& poses);
    void rewriteBelow(const Transform& moved, PoseWriter& poses);
    void collectContacts();
    void deliver();
    btVector3 velocityOf(const Record& r) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<Record>> dynamic_, kinematic_, fixed_;
    std::vector<std::pair<Collider*, std::uint32_t>> keptRiderIds_;
    std::uint32_t nextId_ = 1;
    std::uint64_t steps_ = 0;
    bool iterationsDirty_ = true;

    // Pairs of record ids touching in the last step, and in this one.
    PairSet touchingBefore_, touchingNow_;
    std::vector<PendingEvent> events_;
    std::vector<PendingPoint> points_;
    std::vector<ContactReport> reports_;           // every solid contact, when someone listens to all
    std::vector<ContactReport> kinematicReports_;  // those with a kinematic body
    struct Listener {
        int id;
        ContactFilter filter;
        PhysicsWorld::ContactListener call;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

// The world of the running application's PhysicsWorld, or null.
WorldImpl* currentWorld();

}  // namespace platform::detail
