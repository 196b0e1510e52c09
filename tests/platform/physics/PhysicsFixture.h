// Headless physics scenes for tests: an application with a physics world, a floor, spheres and
// boxes, stepping by exact physics steps, and a component that records what its object is told.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace platform;

// Logs "object:event:other@step" into a shared list, so the order across objects can be asserted.
class Recorder : public Cloneable<Recorder> {
public:
    explicit Recorder(std::vector<std::string>* log = nullptr) : log(log) {}
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        add("enter", c.gameObject->name());
    }
    void onTriggerEnter(Collider& other) override {
        triggerEnters.push_back(&other);
        add("trigger", other.gameObject().name());
    }
    void onTriggerStay(Collider& other) override {
        triggerStays.push_back(&other);
        add("stay", other.gameObject().name());
    }
    std::vector<std::string>* log;
    std::vector<Collision> collisions;
    std::vector<Collider*> triggerEnters;
    std::vector<Collider*> triggerStays;

private:
    void add(const char* what, const std::string& other) {
        if (log)
            log->push_back(gameObject().name() + ":" + what + ":" + other + "@" +
                           std::to_string(PhysicsWorld::current()->stepCount()));
    }
};

class PhysicsScene {
public:
    PhysicsScene() : world(app.addSystem(std::make_unique<PhysicsWorld>())) {}

    Scene& scene() { return app.activeScene(); }

    // A static slab whose top face is at height y.
    GameObject& floor(float y = 0) {
        GameObject& o = scene().createObject("floor");
        o.transform().setPosition({0, y - 0.5f, 0});
        o.addComponent<BoxCollider>(Vector3(200, 1, 200));
        return o;
    }
    GameObject& sphere(const std::string& name, const Vector3& at, float radius = 0.5f, float mass = 1) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.addComponent<Rigidbody>().setMass(mass);
        o.addComponent<SphereCollider>(radius);
        return o;
    }
    GameObject& box(const std::string& name, const Vector3& at, const Vector3& size = Vector3(1.0f), float mass = 1,
                    bool kinematic = false) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setMass(mass);
        rb.setKinematic(kinematic);
        o.addComponent<BoxCollider>(size);
        return o;
    }
    GameObject& staticBox(const std::string& name, const Vector3& at, const Vector3& size = Vector3(1.0f),
                          bool trigger = false) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>(size).setTrigger(trigger);
        return o;
    }
    Recorder& record(GameObject& o) { return o.addComponent<Recorder>(&log); }

    // Runs whole frames of the real loop until n more physics steps have run.
    void steps(int n) {
        const auto target = world.stepCount() + static_cast<std::uint64_t>(n);
        while (world.stepCount() < target) app.runFrame();
    }
    void simulate(double seconds) { app.runGameSeconds(seconds); }

    std::vector<std::string> log;  // first, so it outlives the recorders
    Application app;
    PhysicsWorld& world;
};

}  // namespace physics_test
