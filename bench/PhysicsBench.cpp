// What the physics layer costs over Bullet itself: the same block of bricks hit by a heavy ball,
// stepped once through the engine's PhysicsWorld and once in a Bullet world built by hand.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include "PlainBullet.h"
#include "SideBySide.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Application.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {
using topple::bench::Hash;
using topple::bench::PlainBullet;

constexpr int stepsPerRun = 100;  // two game seconds: the impact and the pile settling
constexpr float dt = 0.02f;

struct Brick {
    float x, y, z;
};

// A touching block of 1 x 0.5 x 0.5 m bricks standing on the ground at the origin.
std::vector<Brick> block(int count) {
    const int wide = count >= 1000 ? 10 : (count >= 300 ? 10 : 5);
    const int deep = count >= 1000 ? 10 : 5;
    std::vector<Brick> out;
    for (int i = 0; static_cast<int>(out.size()) < count; ++i) {
        const int layer = i / (wide * deep), inLayer = i % (wide * deep);
        out.push_back({static_cast<float>(inLayer % wide), 0.25f + 0.5f * static_cast<float>(layer),
                       0.5f * static_cast<float>(inLayer / wide)});
    }
    return out;
}

const btVector3 ballStart(-3, 1, 1);
const btVector3 ballVelocity(20, 0, 0);

// The block built straight in Bullet, the way a program without our layer would.
class PlainWorld {
  public:
    explicit PlainWorld(const std::vector<Brick>& bricks)
        : brickShape_(btVector3(0.5f, 0.25f, 0.25f)),
          ballShape_(0.5f),
          bricks_(bricks.size()),
          world_(btVector3(100, 0.5f, 100), btVector3(0, -0.5f, 0)) {
        btVector3 inertia;
        brickShape_.calculateLocalInertia(1.0f, inertia);
        for (const Brick& b : bricks) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &brickShape_, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(b.x, b.y, b.z));
            world_.add(info);
        }
        ballShape_.calculateLocalInertia(50.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(50.0f, nullptr, &ballShape_, inertia);
        info.m_startWorldTransform.setOrigin(ballStart);
        world_.add(info).setLinearVelocity(ballVelocity);
    }
    void step() { world_.step(dt); }
    std::uint64_t hash() const {
        Hash h;
        for (size_t i = 0; i < bricks_; ++i) h.add(world_.bodies()[i]->getWorldTransform().getOrigin());
        return h.value;
    }

  private:
    btBoxShape brickShape_;
    btSphereShape ballShape_;
    size_t bricks_;      // the first bodies; the ball comes after them
    PlainBullet world_;  // declared last, so its bodies leave the world before their shapes go
};

// The same block as game objects with Rigidbody and BoxCollider components.
class LayerWorld {
  public:
    explicit LayerWorld(const std::vector<Brick>& bricks)
        : physics_(app_.addSystem(std::make_unique<platform::PhysicsWorld>())) {
        physics_.setFreezesRestingBodies(false);  // Bullet by hand has no such thing
        using namespace platform;
        Scene& scene = app_.activeScene();
        GameObject& floor = scene.createObject("floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>(Vector3(200, 1, 200));
        for (const Brick& b : bricks) {
            GameObject& o = scene.createObject("brick");
            o.transform().setPosition({b.x, b.y, b.z});
            o.addComponent<Rigidbody>().setAngularDrag(0);  // as the plain world's bodies
            o.addComponent<BoxCollider>(Vector3(1, 0.5f, 0.5f));
            bricks_.push_back(&o);
        }
        GameObject& ball = scene.createObject("ball");
        ball.transform().setPosition({ballStart.x(), ballStart.y(), ballStart.z()});
        auto& rb = ball.addComponent<Rigidbody>();
        rb.setMass(50);
        rb.setAngularDrag(0);
        ball.addComponent<SphereCollider>(0.5f);
        rb.setVelocity({ballVelocity.x(), ballVelocity.y(), ballVelocity.z()});
    }
    void step() { physics_.fixedStep(dt); }
    std::uint64_t hash() const {
        Hash h;
        for (const auto* o : bricks_)
            for (int k = 0; k < 3; ++k) h.add(o->transform().position()[k]);
        return h.value;
    }

  private:
    platform::Application app_;
    platform::PhysicsWorld& physics_;
    std::vector<platform::GameObject*> bricks_;
};

void BM_PhysicsLayerOverBullet(benchmark::State& state) {
    const auto bricks = block(static_cast<int>(state.range(0)));
    double plain = 0, layer = 0;
    bool same = true;
    for (auto _ : state) {
        PlainWorld a(bricks);
        LayerWorld b(bricks);
        topple::bench::stepSideBySide(a, b, stepsPerRun, plain, layer);
        same = same && a.hash() == b.hash();
    }
    const double steps = static_cast<double>(state.iterations()) * stepsPerRun;
    state.counters["bullet_ms_per_step"] = plain / steps;
    state.counters["layer_ms_per_step"] = layer / steps;
    state.counters["ratio"] = layer / plain;
    // 1 when both worlds ended bit for bit alike, so the times compare the same simulation.
    state.counters["same_result"] = same ? 1 : 0;
}
BENCHMARK(BM_PhysicsLayerOverBullet)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
