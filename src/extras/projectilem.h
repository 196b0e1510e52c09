// The arc-preview launcher: takes the point under the pointer as its aim every frame and lobs
// towards it, further the further that point is (the shell does not land on it), draws the
// predicted flight to its first contact, faces along the launch velocity and fires one copy per press.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class LineRenderer;
class Rigidbody;
}  // namespace platform

namespace topple {

class projectilem : public platform::Cloneable<projectilem> {
  public:
    static constexpr float flightTime = 3.0f;
    static constexpr float lift = 1.3f;
    static constexpr float previewGravity = -0.5f;
    static constexpr float directionThreshold = 1e-5f;
    static constexpr float previewStep = 0.05f;    // seconds between the preview's contact probes
    static constexpr float longestFlight = 30.0f;  // a preview that meets nothing ends here,
    static constexpr float lowestPoint = -20.0f;   // or once it falls this low

    platform::Rigidbody* projectile = nullptr;  // the template copied for each shot
    platform::GameObject* cursor = nullptr;     // activated every frame, never moved or hidden here
    platform::Transform* shootPoint = nullptr;  // the launch origin
    platform::LineRenderer* lineVisual = nullptr;
    int lineSegment = 10;             // points of the preview, spread over the whole predicted flight
    platform::Camera* cam = nullptr;  // aimed through: the main camera, unless the scene gives another

    void start() override;
    void update() override;

    // Each copy fired, for the run report: game time, where from and the velocity it got.
    struct Shot {
        float t;
        platform::Vector3 from;
        platform::Vector3 velocity;
    };
    const std::vector<Shot>& shots() const { return shots_; }
    // The target and launch velocity of the latest frame.
    const platform::Vector3& target() const { return target_; }
    const platform::Vector3& launchVelocity() const { return vo_; }
    // Seconds from the launch to the predicted first contact, as the latest preview drew it.
    float previewFlight() const { return flight_; }

    // A lob from origin in target's horizontal direction: the horizontal speed is the horizontal
    // distance times `time` (not divided by it), the vertical speed d.y / time + |g| * lift * time.
    // It does not pass through target: on flat ground the shell flies well past it.
    static platform::Vector3 CalculateVelocty(const platform::Vector3& target,
                                              const platform::Vector3& origin, float time);
    // Where a launch with vo from `from` is predicted after `time` seconds.
    static platform::Vector3 CalculatePosInTime(const platform::Vector3& vo, const platform::Vector3& from,
                                                float time);
    // Seconds until a launch with vo from `from` first meets a solid collider (or falls below
    // lowestPoint), at most longestFlight.
    static float firstContact(const platform::Vector3& vo, const platform::Vector3& from);

  private:
    void LaunchProjectile();
    void Visualize(const platform::Vector3& vo);

    std::vector<Shot> shots_;
    platform::Vector3 target_{0.0f};
    platform::Vector3 vo_{0.0f};
    float flight_ = 0;
};

}  // namespace topple
