// The cannon: aims under the pointer every frame and fires a ball on release, on an arc that
// reaches the aimed point one second later.
#pragma once

#include <vector>

#include "level/LevelSession.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instance.h"
#include "platform/physics/Physics.h"

namespace platform {
class Camera;
}

namespace topple {

class AimPreview;

class BallFire : public platform::Cloneable<BallFire> {
  public:
    static constexpr float flightTime = 1.0f;
    static constexpr float markerLift = 0.1f;
    static constexpr float gateDelay = 1.5f;
    static constexpr float facingOffset = -80.0f;

    BallFire();
    // The published instance never outlives its component: a later scene sees null, not a dangling pointer.
    ~BallFire() override;

    static platform::Instance<BallFire> instance;

    LevelSession* session = nullptr;                // the play it fires in; handed over by the scene
    platform::GameObject* bullerPrefabs = nullptr;  // the ball template
    platform::GameObject* curser = nullptr;         // the aim marker
    platform::Transform* shootPoint = nullptr;      // the muzzle
    AimPreview* preview = nullptr;                  // the path shown while aiming; optional
    bool checkFire = true;                          // the fire gate: written by this cannon only
    platform::Camera* cam = nullptr;
    platform::RaycastHit hit;  // where the latest frame's aim met the scene; written by this cannon only

    void start() override;
    void update() override;
    void onDisable() override;
    // Keyboard or pad aim shows the path while it moves and this long after (real seconds).
    static constexpr float keyAimLinger = 1.0f;

    // Shots fired in this level play: the session's count.
    int starcount() const;

    // Where the muzzle stands once the cannon has turned to aim at `target` and held it there:
    // the barrel turns with the launch, and the launch starts at the barrel.
    platform::Vector3 muzzleAimedAt(const platform::Vector3& target) const;

    // The launch velocity from origin that passes through target after `time` seconds under gravity.
    static platform::Vector3 CalculateVelocity(const platform::Vector3& target,
                                               const platform::Vector3& origin, float time);

    // The balls fired in this level play: the session's record of each.
    const std::vector<LevelSession::Shot>& shots() const;

  private:
    void LaunchProjectile();
    void fireenable();

    bool pressOnControl_ = false;  // the current press began over a UI control
    platform::Vector2 lastPointer_{-1.0f};
    float keyAimMovedAt_ = -1000.0f;  // real time the keys or the pad last moved the aim
};

}  // namespace topple
