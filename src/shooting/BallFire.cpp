// Aiming, the ballistic launch and the fire gate of the cannon.
#include "shooting/BallFire.h"

#include <cmath>
#include <string>

#include "level/LevelSession.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Ballistics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UISystem.h"
#include "shooting/AimPreview.h"
#include "shooting/BallFlight.h"
#include "shooting/SoundManager.h"

namespace topple {

using platform::Vector3;

// Each frame turns the pointer into a ray, the ray into a hit point, and the hit point into a
// launch velocity that both turns the barrel and, on release, drives the ball. The steps run in
// that order and an early return ends the frame, so a shot needs a camera, a muzzle, a pointer
// already seen and a surface under it. The manager holds the ammunition, while checkFire spaces
// the shots out.
platform::Instance<BallFire> BallFire::instance;

BallFire::BallFire() {
    registerMethod("fireenable", &BallFire::fireenable);
}

BallFire::~BallFire() {
    instance.withdraw(*this);
}

void BallFire::start() {
    instance.publish(*this);
    cam = platform::Camera::main();
}

int BallFire::starcount() const {
    return session ? session->shotsFired() : 0;
}

const std::vector<LevelSession::Shot>& BallFire::shots() const {
    static const std::vector<LevelSession::Shot> none;
    return session ? session->shots() : none;
}

void BallFire::update() {
    LaunchProjectile();
}

void BallFire::onDisable() {
    // A paused or finished stage shows no path.
    if (preview) preview->hide();
}

Vector3 BallFire::CalculateVelocity(const Vector3& target, const Vector3& origin, float time) {
    return platform::Ballistics::velocityThrough(target, origin, time,
                                                 std::fabs(platform::Physics::gravity().y));
}

Vector3 BallFire::muzzleAimedAt(const Vector3& target) const {
    if (!shootPoint) return transform().position();
    // The muzzle hangs off the cannon's pivot (its direct child), turned with the cannon. A few
    // turns settle it: each moves it by far less than the distance to any target.
    const Vector3 offset = shootPoint->localPosition() * transform().localScale();
    Vector3 muzzle = shootPoint->position();
    for (int k = 0; k < 4; ++k) {
        const Vector3 v = CalculateVelocity(target, muzzle, flightTime);
        muzzle =
            transform().position() + platform::lookRotation(Vector3(v.x, v.y + facingOffset, v.z)) * offset;
    }
    return muzzle;
}

void BallFire::LaunchProjectile() {
    if (!cam) cam = platform::Camera::main();
    if (!cam || !shootPoint) return;
    using platform::Input;
    // A press or release over a control (the pause button, a panel) belongs to that control.
    if (Input::getMouseButtonDown(0)) pressOnControl_ = platform::UISystem::pointerOverUI();
    const bool overControl = platform::UISystem::pointerOverUI();
    if (overControl && curser) curser->setActive(false);
    // The keys and the pad move the pointer itself (KeyAim): a move they made shows the path.
    const platform::Vector2 pointer = Input::mousePosition();
    if (pointer != lastPointer_ && Input::lastDevice() != Input::Device::Pointer)
        keyAimMovedAt_ = platform::Time::unscaledTime();
    lastPointer_ = pointer;
    const bool aiming = (Input::getMouseButton(0) && !pressOnControl_) ||
                        platform::Time::unscaledTime() - keyAimMovedAt_ < keyAimLinger;
    const platform::Ray ray = cam->screenPointToRay(platform::Input::mousePosition());
    const unsigned everyLayerButIgnoreRaycast = ~(1u << platform::GameObject::ignoreRaycastLayer);
    // The aim sees what moved this frame: the marker, falling pieces.
    platform::Physics::syncTransforms();
    if (!platform::Physics::raycast(ray, hit, INFINITY, everyLayerButIgnoreRaycast)) {
        if (curser) curser->setActive(false);
        if (preview) preview->hide();
        return;
    }
    if (curser && !overControl) {
        curser->setActive(true);
        curser->transform().setPosition(hit.point + Vector3(0, markerLift, 0));
    }
    const Vector3 muzzle = shootPoint->position();
    const Vector3 v = CalculateVelocity(hit.point, muzzle, flightTime);
    gameObject().transform().setRotation(platform::lookRotation(Vector3(v.x, v.y + facingOffset, v.z)));
    if (preview) {
        if (aiming && !overControl)
            preview->show(muzzle, v, hit.point);
        else
            preview->hide();
    }

    if (!session || session->shotsLeft() == 0 || !Input::getMouseButtonUp(0) || !checkFire) return;
    if (overControl || pressOnControl_) return;

    if (SoundManager::instance) SoundManager::instance->PlayBallFire();
    BallFlight* flight = nullptr;
    if (bullerPrefabs) {
        platform::GameObject& ball = platform::SceneManager::instantiate(*bullerPrefabs);
        ball.transform().setPositionAndRotation(muzzle, platform::Quaternion(1, 0, 0, 0));
        ball.setActive(true);
        if (auto* body = ball.getComponent<platform::Rigidbody>()) body->setVelocity(v);
        flight = ball.getComponent<BallFlight>();
    } else {
        platform::Log::error("BallFire: no ball template");
    }
    checkFire = false;
    invoke("fireenable", gateDelay);
    LevelSession::Shot launch;
    launch.t = platform::Time::time();
    launch.muzzle = muzzle;
    launch.velocity = v;
    const int shot = session->fireShot(launch);
    if (flight) flight->launch(shot, muzzle, v);
}

void BallFire::fireenable() {
    checkFire = true;
}

}  // namespace topple
