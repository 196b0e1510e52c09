// What the 2D physics layer costs over Box2D itself: the same pile of balls poured into a bin,
// stepped once through the engine's PhysicsWorld2D and once in a Box2D world built by hand.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include "PlainBullet.h"
#include "SideBySide.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace {
using topple::bench::Hash;

constexpr int stepsPerRun = 150;  // three game seconds: the pour and the pile settling
constexpr float dt = 0.02f;
constexpr float radius = 0.25f;

struct Place {
    float x, y;
};

// Balls in a loose grid above a bin 10 m wide.
std::vector<Place> balls(int count) {
    std::vector<Place> out;
    for (int i = 0; i < count; ++i)
        out.push_back({-4.5f + 0.6f * static_cast<float>(i % 16) + 0.1f * static_cast<float>((i / 16) % 2),
                       2.0f + 0.6f * static_cast<float>(i / 16)});
    return out;
}

// The bin: a floor and two walls, as (centre x, centre y, half width, half height).
const float walls[3][4] = {{0, -0.5f, 6, 0.5f}, {-5.5f, 10, 0.5f, 10}, {5.5f, 10, 0.5f, 10}};

class PlainWorld {
  public:
    explicit PlainWorld(const std::vector<Place>& places) : world_(b2Vec2(0, -9.81f)) {
        for (const auto& w : walls) {
            b2BodyDef def;
            def.position.Set(w[0], w[1]);
            b2PolygonShape box;
            box.SetAsBox(w[2], w[3]);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = 0.4f;
            world_.CreateBody(&def)->CreateFixture(&fixture);
        }
        for (const Place& p : places) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(p.x, p.y);
            b2CircleShape circle;
            circle.m_radius = radius;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.friction = 0.4f;
            fixture.density = 1.0f / (b2_pi * radius * radius);  // a mass of 1, as the layer's
            b2Body* body = world_.CreateBody(&def);
            body->CreateFixture(&fixture);
            bodies_.push_back(body);
        }
    }
    void step() { world_.Step(dt, 8, 3); }
    std::uint64_t hash() const {
        Hash h;
        for (const b2Body* b : bodies_) {
            h.add(b->GetPosition().x);
            h.add(b->GetPosition().y);
        }
        return h.value;
    }

  private:
    b2World world_;
    std::vector<b2Body*> bodies_;
};

class LayerWorld {
  public:
    explicit LayerWorld(const std::vector<Place>& places)
        : physics_(app_.addSystem(std::make_unique<platform::PhysicsWorld2D>())) {
        using namespace platform;
        Scene& scene = app_.activeScene();
        for (const auto& w : walls) {
            GameObject& o = scene.createObject("wall");
            o.transform().setPosition({w[0], w[1], 0});
            o.addComponent<BoxCollider2D>(Vector2(2 * w[2], 2 * w[3]));
        }
        for (const Place& p : places) {
            GameObject& o = scene.createObject("ball");
            o.transform().setPosition({p.x, p.y, 0});
            o.addComponent<Rigidbody2D>();
            o.addComponent<CircleCollider2D>(radius);
            balls_.push_back(&o);
        }
    }
    void step() { physics_.fixedStep(dt); }
    std::uint64_t hash() const {
        Hash h;
        for (const auto* o : balls_) {
            h.add(o->transform().position().x);
            h.add(o->transform().position().y);
        }
        return h.value;
    }

  private:
    platform::Application app_;
    platform::PhysicsWorld2D& physics_;
    std::vector<platform::GameObject*> balls_;
};

void BM_Physics2DLayerOverBox2D(benchmark::State& state) {
    const auto places = balls(static_cast<int>(state.range(0)));
    double plain = 0, layer = 0;
    bool same = true;
    for (auto _ : state) {
        PlainWorld a(places);
        LayerWorld b(places);
        topple::bench::stepSideBySide(a, b, stepsPerRun, plain, layer);
        same = same && a.hash() == b.hash();
    }
    const double steps = static_cast<double>(state.iterations()) * stepsPerRun;
    state.counters["box2d_ms_per_step"] = plain / steps;
    state.counters["layer_ms_per_step"] = layer / steps;
    state.counters["ratio"] = layer / plain;
    // 1 when both worlds ended bit for bit alike, so the times compare the same simulation.
    state.counters["same_result"] = same ? 1 : 0;
}
BENCHMARK(BM_Physics2DLayerOverBox2D)->Arg(50)->Arg(400)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
