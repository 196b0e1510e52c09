// The level's hint: a ghost arc from the cannon along a shot the skilled player's judgement
// (ShotPlanner) found for the stage as it stands. It never fires; each time the player asks for
// it is counted, and the completion panel shows the count.
#pragma once

#include <optional>

#include "bot/planner/ShotPlanner.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "shooting/BallPath.h"

namespace platform {
class LineRenderer;
class Text;
}  // namespace platform

namespace topple {

class manager;

class ShotHint : public platform::Cloneable<ShotHint> {
  public:
    ShotHint();

    platform::LineRenderer* arc = nullptr;  // the ghost arc, shown while the hint is up
    platform::Text* usedLabel = nullptr;    // on the completion panel

    void update() override;
    // Bound to the hint control: shows the arc of a shot that works from here.
    void showHint();

    int uses() const { return uses_; }
    bool showing() const { return showing_; }
    // The shot on offer: put the pointer over `target` and the ball flies along the arc to `marker`.
    const std::optional<ShotPlanner::Choice>& shot() const { return shot_; }
    // The path a ball fired from `muzzle` at `marker` really takes, stepped as the physics world
    // steps it through the world as it stands, and what it meets first: the arc ends there.
    static BallPath::Flight pathTo(const platform::Vector3& muzzle, const platform::Vector3& marker);
    // What the ball of the hint on show meets first; nothing while no hint shows.
    const std::optional<BallPath::Contact>& predictedContact() const { return predicted_; }

  private:
    void hide();

    ShotPlanner planner_;
    std::optional<ShotPlanner::Choice> shot_;
    bool remembered_ = false;
    int plannedAt_ = -1;  // shots fired when shot_ was planned; -1: not planned
    int firstTries_ = 10;
    int uses_ = 0;
    bool showing_ = false;
    std::optional<BallPath::Contact> predicted_;
};

}  // namespace topple
