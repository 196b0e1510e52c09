// Every ball entry explodes again: the sound plays and the push is added once more.
#include "destruction/buildingintopieces.h"

#include "destruction/layerCheck.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "shooting/SoundManager.h"

namespace topple {

// The strings are the names by which these methods can be called later, so a renamed method keeps
// working by name as long as its string stays.
buildingintopieces::buildingintopieces() {
    registerMethod("explode", &buildingintopieces::explode);
    registerMethod("CheckForFullBuildingDestroy", &buildingintopieces::CheckForFullBuildingDestroy);
    registerMethod("destroyallbuilding", &buildingintopieces::destroyallbuilding);
}

void buildingintopieces::onTriggerEnter(platform::Collider& other) {
    if (other.gameObject().compareTag("ballhit")) explode();
}

// The order matters: the body leaves its kinematic state before the push, because a kinematic body
// does not respond to forces. Colliders on this object itself turn solid; those of child objects
// are not touched.
void buildingintopieces::explode() {
    if (SoundManager::instance) SoundManager::instance->playHitSound();
    auto* body = gameObject().getComponent<platform::Rigidbody>();
    if (body) body->setKinematic(false);
    for (auto* collider : gameObject().getComponents<platform::Collider>()) collider->setTrigger(false);
    if (body) body->addForce(platform::Vector3(0, 0, 0.5f));
}

// With 0 or 1 collected colliders it explodes, with 2 it does not. Without a volume it logs and
// leaves the building standing.
void buildingintopieces::CheckForFullBuildingDestroy() {
    if (!layerCheck::instance) {
        platform::Log::error("CheckForFullBuildingDestroy: no layerCheck volume in the scene");
        return;
    }
    if (layerCheck::instance->triggeredObjects.size() <= 1) explode();
    layerCheck::instance->triggeredObjects.clear();
}

void buildingintopieces::destroyallbuilding() {
    if (!layerCheck::instance) {
        platform::Log::error("destroyallbuilding: no layerCheck volume in the scene");
        return;
    }
    // 8 collected colliders explode, 9 do not. The list is kept for later calls.
    if (layerCheck::instance->triggeredObjects.size() < 9) explode();
}

}  // namespace topple
