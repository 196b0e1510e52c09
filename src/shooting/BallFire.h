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
    bool checkFire = true;                          // the fire gate: written by this cannon only
    platform::Camera* cam = nullptr;
    platform::RaycastHit hit;  // where the latest frame's aim met the scene; written by this cannon only

    void start() override;
    void update() override;

    // Shots fired in this level play: the session's count.
    int starcount() const;

    // The launch velocity from origin that passes through target after `time` seconds under gravity.
    static platform::Vector3 CalculateVelocity(const platform::Vector3& target,
                                               const platform::Vector3& origin, float time);

    // The balls fired in this level play: the session's record of each.
    const std::vector<LevelSession::Shot>& shots() const;

  private:
    void LaunchProjectile();
    void fireenable();

    bool pressOnControl_ = false;  // the current press began over a UI control
};

}  // namespace topple
