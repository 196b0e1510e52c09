// The ball's contacts and burst.
#include "destruction/checkTrigger.h"

#include "level/LevelSession.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "shooting/SoundManager.h"

namespace topple {

// Ends a ball's flight on contact. Touching a trigger tagged Bullet, the tag of building pieces,
// records the strike, raises the session's shot flag and bursts the ball; a solid contact only
// bursts it. The burst hides the ball but keeps its object, so pos stays readable through instance
// until destroyp, called after a delay, lowers the flag.
platform::Instance<checkTrigger> checkTrigger::instance;

checkTrigger::checkTrigger() {
    // The string must match the one destruction passes to invoke.
    registerMethod("destroyp", &checkTrigger::destroyp);
}

checkTrigger::~checkTrigger() {
    instance.withdraw(*this);
}

void checkTrigger::start() {
    instance.publish(*this);
}

void checkTrigger::onTriggerEnter(platform::Collider& other) {
    SoundManager* sounds = SoundManager::instance;
    if (other.gameObject().compareTag("Bullet")) {
        if (sounds) sounds->hitbul();
        // Set before the flag goes up, so code reacting to the flag finds this strike's point.
        pos = transform().position();
        if (session) session->raiseShotFlag(pos);
        destruction();
    } else if (sounds) {
        sounds->playBallHit();
    }
}

void checkTrigger::onCollisionEnter(const platform::Collision&) {
    destruction();
}

void checkTrigger::destruction() {
    platform::GameObject& ball = gameObject();
    if (auto* body = ball.getComponent<platform::Rigidbody>()) body->setKinematic(true);
    for (const char* name : burstEffects)
        if (platform::Transform* child = ball.transform().find(name))
            if (auto* effect = child->gameObject().getComponent<platform::ParticleSystem>()) effect->play();
    // This delay is how long the flag stays up: at 60 frames a second, about six relay updates,
    // each able to break chunks.
    invoke("destroyp", 0.1f);
    if (auto* mesh = ball.getComponent<platform::MeshRenderer>()) mesh->setEnabled(false);
    if (auto* trigger = ball.getComponent<platform::SphereCollider>()) trigger->setEnabled(false);
    if (session) session->askCompletionCheck();
}

void checkTrigger::destroyp() {
    if (auto* box = gameObject().getComponent<platform::BoxCollider>()) box->setEnabled(false);
    if (session) session->lowerShotFlag();
}

}  // namespace topple
