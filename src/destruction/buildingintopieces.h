// A building held as one static trigger body: a ball entering it makes it a solid simulated body
// with a small push.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class buildingintopieces : public platform::Cloneable<buildingintopieces> {
  public:
    buildingintopieces();
    void onTriggerEnter(platform::Collider& other) override;
    void explode();
    // Explodes when the layer volume holds at most one collider; empties it in every case.
    void CheckForFullBuildingDestroy();
    // Explodes when the layer volume holds fewer than nine colliders.
    void destroyallbuilding();
};

}  // namespace topple
