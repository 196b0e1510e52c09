// The Bullet side of the physics layer: the world and the life of each simulated thing's record in
// it (made, rebuilt, taken out as components change), and the step that ties the parts together.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/ContactBook.h"
#include "platform/physics/detail/PoseSync.h"
#include "platform/physics/detail/Record.h"
#include "platform/physics/detail/ShapeCache.h"

namespace platform::detail {

class WorldImpl {
  public:
    WorldImpl();
    ~WorldImpl();

    btDiscreteDynamicsWorld& world() { return *world_; }

    // Which layer pairs pass through each other: the world's, so every run starts with all
    // layers colliding whatever a run before it ignored.
    void ignoreLayers(unsigned a, unsigned b, bool ignore) {
        if (ignore) {
            ignoredLayers_[a] |= 1u << b;
            ignoredLayers_[b] |= 1u << a;
        } else {
            ignoredLayers_[a] &= ~(1u << b);
            ignoredLayers_[b] &= ~(1u << a);
        }
    }
    bool layersCollide(unsigned a, unsigned b) const { return (ignoredLayers_[a] & (1u << b)) == 0; }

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
    void bodyPassingChanged(Rigidbody& rb);
    void solverIterationsChanged() { iterationsDirty_ = true; }
    void setFreezesRestingBodies(bool on);

    void step(float dt);
    // Pushes transforms moved by game code into Bullet (kinematic follow, dynamic teleport), and
    // every object's layer.
    void syncFromTransforms(bool updateAabbs);

    int addListener(PhysicsWorld::ContactListener l, ContactFilter filter) {
        return contacts_.addListener(std::move(l), filter);
    }
    void removeListener(int id) { contacts_.removeListener(id); }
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
    static Collider* colliderAt(const Record& r, int index) { return detail::colliderAt(r, index); }
    static Record* recordOf(const Rigidbody& rb) { return rb.record_; }
    // A record's velocity before the step (its carrier's, for a trigger); zero for static ones.
    static btVector3 velocityOf(const Record& r);

  private:
    // An empty world forgets its history: a new broadphase, the solver reset, our numbering of
    // records from the start.
    void startAfresh();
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
    RecordList& listFor(const Record& r);
    void insert(std::unique_ptr<Record> r);
    std::unique_ptr<Record> take(Record& r);

    // Bit b of row a: layers a and b pass through each other. Before the dispatcher, which reads it.
    std::array<std::uint32_t, 32> ignoredLayers_{};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    ShapeCache shapes_;
    ObjectPool objects_;  // before the records, whose objects go back into it
    RecordList dynamic_, kinematic_, fixed_;
    std::vector<std::pair<Collider*, std::uint32_t>> keptRiderIds_;
    std::uint32_t nextId_ = 1;
    std::uint64_t steps_ = 0;
    bool iterationsDirty_ = true;
    bool bodiesWaiting_ = false;  // a body without colliders was added and waits for the step
    bool freezesResting_ = true;

    PoseSync poses_;
    ContactBook contacts_;
};

// The world of the running application's PhysicsWorld, or null.
WorldImpl* currentWorld();

}  // namespace platform::detail
