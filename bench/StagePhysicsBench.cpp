// What the physics layer costs over Bullet itself on the heaviest stage: its four buildings, every
// piece free, collapse under gravity once through the engine's PhysicsWorld and once in Bullet by hand.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include "PlainBullet.h"
#include "SideBySide.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/BatimentModel.h"
#include "catalogue/HandleStages.h"
#include "catalogue/StageModel.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/fracture/BuildingTemplate.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {
using topple::bench::Hash;
using topple::bench::PlainBullet;

constexpr int stageIndex = 332;   // buildings 24, 30, 36 and 42: 675 pieces, the most of any stage
constexpr int stepsPerRun = 150;  // three game seconds: the fall and most of the settling
constexpr float dt = platform::Time::fixedDeltaTime;
constexpr float streetZ = -127.9f;
constexpr float slotX[] = {-12, 6, 24, 42};
// The ground: a static box whose top is at y = 0, under all four buildings.
const btVector3 groundHalf(60, 0.5f, 40);
const btVector3 groundCentre(15, -0.5f, streetZ);

struct Building {
    float x;
    platform::BuildingTemplate tmpl;
};

// The stage's templates as the catalogue names them; empty (and the benchmark skipped) if one is missing.
std::vector<Building> stageBuildings() {
    std::vector<Building> out;
    const platform::Application run;  // whose catalogue names the buildings
    const topple::StageModel& stage = *topple::HandleStages::listStages()[stageIndex];
    const int count = std::min(stage.buildingCount(), 4);
    for (int place = 0; place < count; ++place) {
        const auto file = std::filesystem::path(TOPPLE_SOURCE_ASSET_DIR) / "Buildings" /
                          (stage.building(place)->nameBatiment + ".json");
        auto t = platform::BuildingTemplate::load(file);
        if (!t) return {};
        out.push_back({slotX[place], std::move(*t)});
    }
    return out;
}

// The engine layer's settings, repeated here so the plain world simulates exactly the same thing:
// a box's margin shrinks for thin boxes, a hull's is 0.02 outside it, drag becomes Bullet damping.
float boxMargin(const btBoxShape& box, const btVector3& half) {
    const float smallest = std::min({half.x(), half.y(), half.z()});
    return std::min(box.getMargin(), std::max(smallest * 0.2f, 0.0005f));
}
constexpr float hullMargin = 0.02f;
float dampingFor(float drag) {
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}
const float defaultAngularDrag = platform::Rigidbody().angularDrag();

// The stage built straight in Bullet, the way a program without our layer would.
class PlainWorld {
  public:
    explicit PlainWorld(const std::vector<Building>& buildings) : world_(groundHalf, groundCentre) {
        for (const Building& b : buildings)
            for (const platform::BuildingPiece& p : b.tmpl.pieces) add(b.x, p);
    }
    void step() { world_.step(dt); }
    // Bullet's own boxes around every piece.
    std::uint64_t hash() const {
        Hash h;
        btVector3 lo, hi;
        for (const auto& b : world_.bodies()) {
            b->getCollisionShape()->getAabb(b->getWorldTransform(), lo, hi);
            h.add(lo);
            h.add(hi);
        }
        return h.value;
    }
    const std::vector<std::unique_ptr<btRigidBody>>& bodies() const { return world_.bodies(); }

  private:
    void add(float x, const platform::BuildingPiece& p) {
        std::unique_ptr<btCollisionShape> shape;
        if (p.shape == platform::PieceShapeKind::Box) {
            const btVector3 half(p.size[0] * 0.5f, p.size[1] * 0.5f, p.size[2] * 0.5f);
            auto box = std::make_unique<btBoxShape>(half);
            if (const float m = boxMargin(*box, half); m != box->getMargin()) box->setMargin(m);
            shape = std::move(box);
        } else {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const auto& q : p.points) hull->addPoint(btVector3(q[0], q[1], q[2]), false);
            hull->recalcLocalAabb();
            hull->setMargin(hullMargin);
            shape = std::move(hull);
        }
        btVector3 inertia;
        shape->calculateLocalInertia(p.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shape.get(), inertia);
        const btQuaternion q =
            btQuaternion(p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]).normalized();
        info.m_startWorldTransform =
            btTransform(q, btVector3(x + p.position[0], p.position[1], streetZ + p.position[2]));
        info.m_linearDamping = dampingFor(0);
        info.m_angularDamping = dampingFor(defaultAngularDrag);
        shapes_.push_back(std::move(shape));
        world_.add(info);
    }

    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    PlainBullet world_;  // declared last, so its bodies leave the world before their shapes go
};

// The same stage as the game lays it out: a root object per building, its pieces children with a
// Rigidbody and a box or convex collider, all at the engine's default body settings.
class LayerWorld {
  public:
    explicit LayerWorld(const std::vector<Building>& buildings)
        : physics_(app_.addSystem(std::make_unique<platform::PhysicsWorld>())) {
        physics_.setFreezesRestingBodies(false);  // Bullet by hand has no such thing
        using namespace platform;
        Scene& scene = app_.activeScene();
        GameObject& ground = scene.createObject("ground");
        ground.transform().setPosition({groundCentre.x(), groundCentre.y(), groundCentre.z()});
        ground.addComponent<BoxCollider>(Vector3(groundHalf.x(), groundHalf.y(), groundHalf.z()) * 2.0f);
        for (const Building& b : buildings) {
            GameObject& root = scene.createObject(b.tmpl.name);
            root.transform().setPosition({b.x, 0, streetZ});
            for (const BuildingPiece& p : b.tmpl.pieces) {
                GameObject& o = scene.createObject(p.name, &root.transform());
                o.transform().setLocalPosition({p.position[0], p.position[1], p.position[2]});
                o.transform().setLocalRotation(
                    Quaternion(p.rotation[3], p.rotation[0], p.rotation[1], p.rotation[2]));
                o.addComponent<Rigidbody>().setMass(p.mass);
                if (p.shape == PieceShapeKind::Box) {
                    colliders_.push_back(
                        &o.addComponent<BoxCollider>(Vector3(p.size[0], p.size[1], p.size[2])));
                } else {
                    std::vector<Vector3> points;
                    for (const auto& q : p.points) points.emplace_back(q[0], q[1], q[2]);
                    colliders_.push_back(&o.addComponent<ConvexCollider>(std::move(points)));
                }
            }
        }
    }
    void step() { physics_.fixedStep(dt); }
    // The boxes the layer reports around every piece: Bullet's, read through the colliders.
    std::uint64_t hash() const {
        Hash h;
        for (const platform::Collider* c : colliders_) {
            const platform::Bounds b = c->bounds();
            h.add(btVector3(b.min.x, b.min.y, b.min.z));
            h.add(btVector3(b.max.x, b.max.y, b.max.z));
        }
        return h.value;
    }
    // How far the pieces' transforms, which game code reads, are from where the plain world has them.
    double transformGap(const PlainWorld& plain) const {
        double gap = 0;
        for (size_t i = 0; i < colliders_.size() && i < plain.bodies().size(); ++i) {
            const platform::Vector3 p = colliders_[i]->transform().position();
            const btVector3& q = plain.bodies()[i]->getWorldTransform().getOrigin();
            gap = std::max(gap, static_cast<double>((btVector3(p.x, p.y, p.z) - q).length()));
        }
        return gap;
    }

  private:
    platform::Application app_;
    platform::PhysicsWorld& physics_;
    std::vector<platform::Collider*> colliders_;
};

void BM_StagePhysicsLayerOverBullet(benchmark::State& state) {
    const auto buildings = stageBuildings();
    if (buildings.empty()) {
        state.SkipWithError("the stage's building templates could not be read");
        return;
    }
    double plain = 0, layer = 0, gap = 0;
    bool same = true;
    int pieces = 0;
    for (const Building& b : buildings) pieces += static_cast<int>(b.tmpl.pieces.size());
    for (auto _ : state) {
        PlainWorld a(buildings);
        LayerWorld b(buildings);
        topple::bench::stepSideBySide(a, b, stepsPerRun, plain, layer);
        same = same && a.hash() == b.hash();
        gap = std::max(gap, b.transformGap(a));
    }
    const double steps = static_cast<double>(state.iterations()) * stepsPerRun;
    state.counters["pieces"] = pieces;
    state.counters["bullet_ms_per_step"] = plain / steps;
    state.counters["layer_ms_per_step"] = layer / steps;
    state.counters["ratio"] = layer / plain;
    // 1 when both worlds ended bit for bit alike, so the times compare the same simulation.
    state.counters["same_result"] = same ? 1 : 0;
    // The pieces' transforms trail Bullet only by rounding (they are kept relative to their building).
    state.counters["transform_gap_m"] = gap;
}
BENCHMARK(BM_StagePhysicsLayerOverBullet)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
