// Headless 2D physics scenes for tests: an application with a 2D world, a floor, balls and boxes,
// stepping by exact physics steps, and a component that records what its object is told.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace physics2d_test {

using namespace platform;

// Logs "object:event:other@step" into a shared list, so the order across objects can be asserted.
class Recorder2D : public Cloneable<Recorder2D> {
  public:
    explicit Recorder2D(std::vector<std::string>* log = nullptr) : log(log) {}
    void onCollisionEnter2D(const Collision2D& c) override {
        collisions.push_back(c);
        add("enter", c.gameObject->name());
    }
    void onTriggerEnter2D(Collider2D& other) override {
        triggers.push_back(&other);
        add("trigger", other.gameObject().name());
    }
    std::vector<std::string>* log;
    std::vector<Collision2D> collisions;
    std::vector<Collider2D*> triggers;

  private:
    void add(const char* what, const std::string& other) {
        if (log)
            log->push_back(gameObject().name() + ":" + what + ":" + other + "@" +
                           std::to_string(PhysicsWorld2D::current()->stepCount()));
    }
};

class PhysicsScene2D {
  public:
    PhysicsScene2D() : world(app.addSystem(std::make_unique<PhysicsWorld2D>())) {}

    Scene& scene() { return app.activeScene(); }

    // A static slab whose top edge is at height y.
    GameObject& floor(float y = 0) {
        GameObject& o = scene().createObject("floor");
        o.transform().setPosition({0, y - 0.5f, 0});
        o.addComponent<BoxCollider2D>(Vector2(200, 1));
        return o;
    }
    GameObject& ball(const std::string& name, const Vector2& at, float radius = 0.5f, float mass = 1) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition({at, 0});
        o.addComponent<Rigidbody2D>().setMass(mass);
        o.addComponent<CircleCollider2D>(radius);
        return o;
    }
    GameObject& box(const std::string& name, const Vector2& at, const Vector2& size = Vector2(1.0f),
                    float mass = 1, bool kinematic = false) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition({at, 0});
        auto& rb = o.addComponent<Rigidbody2D>();
        rb.setMass(mass);
        rb.setKinematic(kinematic);
        o.addComponent<BoxCollider2D>(size);
        return o;
    }
    GameObject& staticBox(const std::string& name, const Vector2& at, const Vector2& size = Vector2(1.0f),
                          bool trigger = false) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition({at, 0});
        o.addComponent<BoxCollider2D>(size).setTrigger(trigger);
        return o;
    }
    Recorder2D& record(GameObject& o) { return o.addComponent<Recorder2D>(&log); }
    static Rigidbody2D& body(GameObject& o) { return *o.getComponent<Rigidbody2D>(); }

    // Runs whole frames of the real loop until n more physics steps have run.
    void steps(int n) {
        const auto target = world.stepCount() + static_cast<std::uint64_t>(n);
        while (world.stepCount() < target) app.runFrame();
    }

    std::vector<std::string> log;  // first, so it outlives the recorders
    Application app;
    PhysicsWorld2D& world;
};

}  // namespace physics2d_test
