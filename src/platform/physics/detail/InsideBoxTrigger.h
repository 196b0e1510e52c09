// The narrow phase of a body and a fixed box trigger: a trigger hears only whether a body
// overlaps it, so a body whose bounds lie wholly inside the box needs no contact search at all.
#pragma once

#include <btBulletCollisionCommon.h>

namespace platform::detail {

// Wraps Bullet's own algorithm for the pair, which searches for contacts whenever the body
// reaches the box's faces. Inside, the search is skipped and its manifold keeps at least one
// point, as the search would have found (a body inside a solid box penetrates it). The manifold
// stays Bullet's, made and released when it would be, so every manifold keeps its place in the
// dispatcher's list, and with it the order the solver meets contacts in.
class InsideBoxTrigger : public btCollisionAlgorithm {
  public:
    // The algorithm for the pair, or null when it is not a fixed box trigger and a single-shape
    // body (Bullet's own then serves).
    static btCollisionAlgorithm* make(btCollisionDispatcher& dispatcher, const btCollisionObjectWrapper* a,
                                      const btCollisionObjectWrapper* b);

    InsideBoxTrigger(btCollisionDispatcher& dispatcher, btCollisionAlgorithm* inner, bool triggerFirst);
    ~InsideBoxTrigger() override;

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                   btManifoldResult* result) override;
    void getAllContactManifolds(btManifoldArray& manifolds) override;

  private:
    btCollisionDispatcher& dispatcher_;
    btCollisionAlgorithm* inner_;
    bool triggerFirst_;
    bool searched_ = false;  // Bullet's algorithm has run once: its manifold exists
    bool skipped_ = false;   // the last step skipped the search
};

}  // namespace platform::detail
