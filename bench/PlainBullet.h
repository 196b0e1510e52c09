// A Bullet world built by hand, set up as the engine sets up its own (gravity, its solver passes,
// one fixed step at a time) with one static box as the ground: the side of the physics
// benchmarks that runs without our layer. Also the hash both sides of a benchmark compare.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/Rigidbody.h"

namespace topple::bench {

// FNV-1a over the bits of floats: equal only when both worlds ended bit for bit alike.
struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void add(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        value = (value ^ bits) * 1099511628211ull;
    }
    void add(const btVector3& v) {
        for (int k = 0; k < 3; ++k) add(v[k]);
    }
};

class PlainBullet {
  public:
    PlainBullet(const btVector3& groundHalf, const btVector3& groundCentre)
        : dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &solver_, &config_),
          groundShape_(groundHalf) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.getSolverInfo().m_numIterations = platform::Rigidbody::defaultSolverIterations;
        ground_.setCollisionShape(&groundShape_);
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), groundCentre));
        world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    ~PlainBullet() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        world_.removeCollisionObject(&ground_);
    }
    PlainBullet(const PlainBullet&) = delete;
    PlainBullet& operator=(const PlainBullet&) = delete;

    // Adds a body to the world, which keeps it; bodies() lists them in the order added.
    btRigidBody& add(const btRigidBody::btRigidBodyConstructionInfo& info) {
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
        return *bodies_.back();
    }
    const std::vector<std::unique_ptr<btRigidBody>>& bodies() const { return bodies_; }
    void step(float dt) { world_.stepSimulation(dt, 0, dt); }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_;
    btCollisionObject ground_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

}  // namespace topple::bench
