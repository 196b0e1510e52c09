// The flight of a ball as the physics steps will move it, and what it will meet first: the one
// prediction that the aim preview, the hint and the ball's own record of its first contact share.
#pragma once

#include <optional>
#include <vector>

#include "level/LevelSession.h"
#include "platform/core/Math.h"

namespace platform {
class Collider;
class GameObject;
}  // namespace platform

namespace topple {

class BallPath {
  public:
    // A ball leaves the muzzle passing through loose pieces, and meets them again only once it
    // is this far out: whatever falls onto the cannon, a shot is never stopped at the barrel.
    static constexpr float clearReach = 8.0f;

    // How far a ball reaches: its trigger sphere meets building pieces, its solid box anything
    // else it can collide with.
    struct Reach {
        float piece = 1.75f;                  // trigger sphere radius
        platform::Vector3 solidHalf{1.0f};    // solid box half extents
        platform::Vector3 solidCentre{0.0f};  // box centre, from the ball's origin
        int layer = 0;                        // the ball's layer: what it passes by
    };
    // The reach of copies of this ball template, from its colliders and layer.
    static Reach reachOf(const platform::GameObject& ball);

    // Where a ball fired now first meets something. `point` is the ball's centre in the step that
    // meets it, `t` the flight time to that step.
    struct Contact {
        platform::Vector3 point{0.0f};
        float t = 0;
        LevelSession::FirstContact::Kind kind = LevelSession::FirstContact::Kind::Ground;
        const platform::GameObject* object = nullptr;
    };
    struct Flight {
        std::vector<platform::Vector3> points;  // the ball's centre at each step, from the muzzle
        std::optional<Contact> contact;         // none: it meets nothing within the time looked at
    };

    // The ball's centre after `steps` physics steps of free flight from `muzzle` with `velocity`,
    // integrated as the physics world does (velocity first, then position).
    static platform::Vector3 positionAfter(const platform::Vector3& muzzle, const platform::Vector3& velocity,
                                           int steps);
    // Steps the flight through the world as it stands, for at most `seconds` of flight, and stops
    // at the first step that meets something.
    static Flight trace(const Reach& reach, const platform::Vector3& muzzle,
                        const platform::Vector3& velocity, float seconds);

    // What a ball meets in an object: a piece its building still holds, a loose piece, or the
    // ground and everything else.
    static LevelSession::FirstContact::Kind kindOf(const platform::GameObject& object);
    // Whether a ball `fromMuzzle` metres out flies through this collider as if it were not there.
    static bool passesThrough(const platform::Collider& collider, float fromMuzzle);
};

}  // namespace topple
