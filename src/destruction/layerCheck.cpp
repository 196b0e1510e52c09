// Collecting goes on after the volume switches itself off: notifications reach disabled components.
#include "destruction/layerCheck.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace topple {

platform::Instance<layerCheck> layerCheck::instance;

layerCheck::layerCheck() {
    registerMethod("falsedestroy", &layerCheck::falsedestroy);
}

layerCheck::~layerCheck() {
    instance.withdraw(*this);
}

// Publishing on enable rather than in start makes a volume that is switched on again the current
// one.
void layerCheck::onEnable() {
    instance.publish(*this);
}

void layerCheck::start() {
    triggeredObjects.clear();
}

// Stay notifications repeat while a collider is inside, so the search keeps each one listed once.
// Only a newly listed collider schedules the switch-off, 0.01 s later.
void layerCheck::onTriggerStay(platform::Collider& other) {
    if (other.gameObject().layer() != collectedLayer) return;
    if (std::find(triggeredObjects.begin(), triggeredObjects.end(), &other) != triggeredObjects.end()) return;
    triggeredObjects.push_back(&other);
    invoke("falsedestroy", 0.01f);
}

void layerCheck::falsedestroy() {
    setEnabled(false);
}

}  // namespace topple
