// One entry is enough.
#include "destruction/checkBuildingparts.h"

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"

namespace topple {

// The entering collider is not examined, so its tag and layer play no part in the switch-off.
void checkBuildingparts::onTriggerEnter(platform::Collider&) {
    if (auto* box = gameObject().getComponent<platform::BoxCollider>()) box->setEnabled(false);
}

}  // namespace topple
