// The contact bookkeeping of the physics layer: which pairs touch from one step to the next, the
// notifications a step owes the game, and the contact listeners that hear a step's solid contacts.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PairSet.h"
#include "platform/physics/detail/Record.h"

namespace platform::detail {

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

class ContactBook {
  public:
    int addListener(PhysicsWorld::ContactListener l, ContactFilter filter);
    void removeListener(int id);

    // Reads the step's manifolds: enter and stay notifications, and the reports listeners want.
    // With `countTouches`, also each body's solid touches (Record::touching), in the same pass.
    void collect(btCollisionDispatcher& dispatcher, bool countTouches);
    // Hands the step's solid contacts to the listeners, each as its filter asks.
    void callListeners();
    // The step's trigger notifications, then its collision notifications, to every component of
    // both objects.
    void deliver();
    // The scene is going: no pair of it is touching any more.
    void forgetPairs() { touchingBefore_.clear(); }

  private:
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

}  // namespace platform::detail
