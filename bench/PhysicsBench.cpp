// What the physics layer costs over Bullet itself: the same block of bricks hit by a heavy ball,
// stepped once through the engine's PhysicsWorld and once in a Bullet world built by hand.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Application.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using Clock = std::chrono::steady_clock;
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

struct Run {
    double ms = 0;
    std::uint64_t hash = 1469598103934665603ull;  // of the final brick positions
    void add(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    }
};

Run plainBullet(const std::vector<Brick>& bricks) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 10;

    btBoxShape floorShape(btVector3(100, 0.5f, 100));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);

    btBoxShape brickShape(btVector3(0.5f, 0.25f, 0.25f));
    btVector3 brickInertia;
    brickShape.calculateLocalInertia(1.0f, brickInertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const Brick& b : bricks) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &brickShape, brickInertia);
        info.m_startWorldTransform.setOrigin(btVector3(b.x, b.y, b.z));
        info.m_angularDamping = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    btSphereShape ballShape(0.5f);
    btVector3 ballInertia;
    ballShape.calculateLocalInertia(50.0f, ballInertia);
    btRigidBody::btRigidBodyConstructionInfo info(50.0f, nullptr, &ballShape, ballInertia);
    info.m_startWorldTransform.setOrigin(ballStart);
    btRigidBody ball(info);
    ball.setLinearVelocity(ballVelocity);
    world.addRigidBody(&ball);

    Run run;
    const auto start = Clock::now();
    for (int i = 0; i < stepsPerRun; ++i) world.stepSimulation(dt, 0, dt);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (auto& b : bodies) {
        const btVector3& p = b->getWorldTransform().getOrigin();
        for (int k = 0; k < 3; ++k) run.add(p[k]);
    }
    world.removeRigidBody(&ball);
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
    return run;
}

Run engineLayer(const std::vector<Brick>& bricks) {
    using namespace platform;
    Application app;
    PhysicsWorld& physics = app.addSystem(std::make_unique<PhysicsWorld>());
    Scene& scene = app.activeScene();
    GameObject& floor = scene.createObject("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>(Vector3(200, 1, 200));
    for (const Brick& b : bricks) {
        GameObject& o = scene.createObject("brick");
        o.transform().setPosition({b.x, b.y, b.z});
        o.addComponent<Rigidbody>().setAngularDrag(0);
        o.addComponent<BoxCollider>(Vector3(1, 0.5f, 0.5f));
    }
    GameObject& ball = scene.createObject("ball");
    ball.transform().setPosition({ballStart.x(), ballStart.y(), ballStart.z()});
    auto& rb = ball.addComponent<Rigidbody>();
    rb.setMass(50);
    rb.setAngularDrag(0);  // as the plain world's bodies
    ball.addComponent<SphereCollider>(0.5f);
    rb.setVelocity({ballVelocity.x(), ballVelocity.y(), ballVelocity.z()});

    Run run;
    const auto start = Clock::now();
    for (int i = 0; i < stepsPerRun; ++i) physics.fixedStep(dt);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const auto& o : scene.objects()) {
        if (o->name() != "brick") continue;
        const Vector3 p = o->transform().position();
        for (int k = 0; k < 3; ++k) run.add(p[k]);
    }
    return run;
}

void BM_PhysicsLayerOverBullet(benchmark::State& state) {
    const auto bricks = block(static_cast<int>(state.range(0)));
    double plain = 0, layer = 0;
    bool same = true;
    for (auto _ : state) {
        // Alternate the order so neither side always runs on a warm cache.
        Run a, b;
        if (state.iterations() % 2 == 0) {
            a = plainBullet(bricks);
            b = engineLayer(bricks);
        } else {
            b = engineLayer(bricks);
            a = plainBullet(bricks);
        }
        plain += a.ms;
        layer += b.ms;
        same = same && a.hash == b.hash;
    }
    const double runs = static_cast<double>(state.iterations()) * stepsPerRun;
    state.counters["bullet_ms_per_step"] = plain / runs;
    state.counters["layer_ms_per_step"] = layer / runs;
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
