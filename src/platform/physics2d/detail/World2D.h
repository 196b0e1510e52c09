// The Box2D side of the 2D physics layer: the world, one record per simulated object and the
// contacts a step began, held until the step is over.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace platform::detail {

// One Box2D body: an object's Rigidbody2D with its colliders, or the static colliders of an
// object without one.
struct Body2DRecord {
    GameObject* gameObject = nullptr;
    Rigidbody2D* body = nullptr;  // null: static
    b2Body* b2 = nullptr;
    std::vector<Collider2D*> colliders;
    Vector2 scale{1.0f};  // lossy scale the shapes were built with
    // What the transform read after the layer last took its pose or wrote one into it: a
    // different reading means game code moved the object.
    Vector2 seenPose{0.0f};
    float seenAngle = 0;
    // The body's own pose when it was last written into the transform.
    b2Vec2 written{0, 0};
    float writtenAngle = 0;
};

class World2D : public b2ContactListener {
  public:
    World2D();
    ~World2D() override;

    b2World& world() { return *world_; }

    void colliderEnabled(Collider2D& c);
    void colliderDisabled(Collider2D& c);
    void colliderChanged(Collider2D& c);
    void bodyEnabled(Rigidbody2D& rb);
    void bodyDisabled(Rigidbody2D& rb);
    void bodyDestroyed(Rigidbody2D& rb);
    void bodyTypeChanged(Rigidbody2D& rb);
    void bodyMassChanged(Rigidbody2D& rb);
    void sceneUnloading(Scene& scene);

    void step(float dt);

    int addListener(PhysicsWorld2D::ContactListener l);
    void removeListener(int id);
    BodyCounts2D counts() const;
    std::uint64_t stepCount() const { return steps_; }

    void BeginContact(b2Contact* contact) override;

  private:
    Body2DRecord* recordOf(const GameObject& o) const;
    Body2DRecord& makeRecord(GameObject& o, Rigidbody2D* body);
    void destroyRecord(Body2DRecord& r);
    void attach(Body2DRecord& r, Collider2D& c);
    void detach(Collider2D& c);
    void applyMass(Body2DRecord& r);
    // Every collider of the object that should be in the world and is not.
    void attachColliders(GameObject& o);
    void syncFromTransforms();
    void writeBack();
    void deliver();

    std::unique_ptr<b2World> world_;
    std::vector<std::unique_ptr<Body2DRecord>> records_;
    std::vector<ContactReport2D> began_;
    struct Listener {
        int id;
        PhysicsWorld2D::ContactListener call;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    std::uint64_t steps_ = 0;
};

// The world of the running application's PhysicsWorld2D, or null.
World2D* currentWorld2D();

}  // namespace platform::detail
