// How a skilled player picks a shot: it remembers where every piece stood, knows which hits bring
// a building down (its weak points), and follows the cannon's arc to see what a ball would touch
// first. The stage bot plays with it; the level's hint shows its choice.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace topple {

class manager;

class ShotPlanner {
  public:
    struct Target {
        platform::Vector3 point;  // what the pointer is put over
        const platform::GameObject* building;
    };
    struct Touch {
        platform::Vector3 point;  // the ball's centre when it first touches
        const platform::GameObject* object;
    };
    struct Choice {
        platform::Vector3 target;  // put the pointer over this
        platform::Vector3 marker;  // where the cannon then aims: the arc's end
        int fall;                  // pieces the hit is expected to bring down
        platform::Vector3 touch;   // where the ball is expected to touch first
    };

    // Notes where every piece of the placed buildings stands now, as the stage starts.
    void remember(const manager& level);
    // Still held by its building where it stood: a piece knocked loose but wedged in place no
    // longer counts, as a player sees it cracked away.
    bool stillStanding(const platform::GameObject& piece) const;
    std::vector<platform::Vector3> standing(const platform::GameObject* building) const;
    size_t standingCount(const manager& level) const;

    // Pieces lying clear of the ground and not yet counted down: they still count against the
    // stage, and a ball can strike them.
    static std::vector<platform::Vector3> raised(const platform::GameObject* building);
    // What a hit at `point` would bring down of `building`, judged from its bonds: the attached
    // pieces within the blast and what the load and support rules then drop, and the loose pieces
    // still up that the blast throws down.
    struct Fall {
        int attached = 0;  // pieces the hit breaks off the building, and what they carried
        int thrown = 0;    // loose pieces still up within the blast
        int count() const { return attached + thrown; }
    };
    static Fall predictFall(const platform::GameObject* building, const platform::Vector3& point,
                            float blast);
    static int predictedFall(const platform::GameObject* building, const platform::Vector3& point,
                             float blast);
    // Where a ball fired now from `muzzle` at `aim` first touches something, and what.
    static std::optional<Touch> firstTouch(const platform::Vector3& muzzle, const platform::Vector3& aim);

    // The points to aim at, best first (spots in `fruitless`, where shots changed nothing, last).
    std::vector<Target> rankTargets(const manager& level, const std::vector<platform::Vector3>& fruitless,
                                    float blast) const;
    // Looks at the targets in order, asking `markerFor` where the cannon would aim with the
    // pointer over each, and takes of the first few that reach a piece the one expected to bring
    // down most. Aims whose ball would first touch where an earlier ball touched to no effect
    // (`deadTouches`) are passed over. Nothing when none reaches.
    using MarkerFor = std::function<std::optional<platform::Vector3>(const platform::Vector3& target)>;
    std::optional<Choice> choose(const std::vector<Target>& targets,
                                 const std::vector<platform::Vector3>& fruitless, float blast,
                                 const MarkerFor& markerFor,
                                 const std::vector<platform::Vector3>& deadTouches = {}) const;
    // The same choice, asking the camera's ray where the cannon would aim, without running a frame.
    std::optional<Choice> plan(const manager& level, float blast,
                               const std::vector<platform::Vector3>& deadTouches = {}) const;

  private:
    std::map<const platform::GameObject*, platform::Vector3> initial_;
};

}  // namespace topple
