// One play of a stage: the state the level's components share. Each value has one writer, named
// at its setter; every change is told to the subscribers (the display, the level controller).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace topple {

class LevelSession : public std::enable_shared_from_this<LevelSession> {
  public:
    // What changed. A subscriber is called at once, on the writer's call, in subscription order.
    enum class Change {
        Stage,          // the stage was loaded: its index and shot allowance
        Shots,          // shots left or fired
        PieceRecorded,  // a piece reached the ground for the first time
        CheckAsked,     // a contact asks whether the stage is complete now
        Threshold,      // the number of recorded pieces that completes the stage
        ShotFlag,       // raised when a ball touches a piece, lowered 0.1 s later
        Stars,          // the stage was rated
        ShotsGranted,   // a rewarded video paid out
        ShotMet,        // a ball met something for the first time
    };
    using Listener = std::function<void(Change)>;

    // A building the stage placed, for the difficulty curve, the bot and the run report.
    struct PlacedBuilding {
        int number;
        std::string anchor;
        platform::GameObject* copy;
        int pieces;
        bool counted = true;  // its pieces count for completion (not a four-building stage's fourth)
    };

    // What a ball met first: the contact that ended its flight. The point is where the ball's
    // centre stood in the physics step that found the contact.
    struct FirstContact {
        enum class Kind { Piece, Rubble, Ground };
        float t = 0;  // game time
        platform::Vector3 point{0.0f};
        float distance = 0;  // from the muzzle it left
        Kind kind = Kind::Ground;
    };
    // "piece" (held by its building), "rubble" (a loose piece), "ground" (the ground, the
    // scenery); "nothing" for a ball that has met nothing yet.
    static const char* kindName(FirstContact::Kind kind);
    // One ball fired: when, from where, with what velocity, and what it met first.
    struct Shot {
        float t = 0;  // game time
        platform::Vector3 muzzle{0.0f};
        platform::Vector3 velocity{0.0f};
        std::optional<FirstContact> firstContact;
    };

    void subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

    // Written by the level controller as it loads the stage.
    void begin(int stage, int shotsAllowed);
    void placeBuilding(PlacedBuilding building) { placed_.push_back(std::move(building)); }
    bool begun() const { return begun_; }
    int stage() const { return stage_; }
    const std::vector<PlacedBuilding>& placedBuildings() const { return placed_; }

    // Written by the cannon: one ball has left. With its launch, the ball joins shots() and the
    // call returns its place there.
    void fireShot();
    int fireShot(const Shot& launch);
    // Written by the ball fired as shots()[shot]: its first contact; later ones change nothing.
    void noteFirstContact(int shot, const FirstContact& contact);
    const std::vector<Shot>& shots() const { return shots_; }
    // Written by the ad controller: a rewarded video's shots.
    void grantShots(int shots);
    int shotsLeft() const { return shotsLeft_; }
    int shotsFired() const { return shotsFired_; }

    // Written by the ground recorder: true when the piece is new to the record.
    bool recordPiece(platform::GameObject& piece);
    const std::vector<platform::GameObject*>& recordedPieces() const { return recorded_; }
    int recordedCount() const { return static_cast<int>(recorded_.size()); }
    // Asked by the ground recorder and the ball; answered by the level controller.
    void askCompletionCheck() { tell(Change::CheckAsked); }

    // Written by the level controller's completion check.
    void setThreshold(int pieces);
    int threshold() const { return threshold_; }

    // Written by the ball: up with the point it touched a piece at, down 0.1 s later.
    void raiseShotFlag(const platform::Vector3& impact);
    void lowerShotFlag();
    bool shotFlag() const { return shotFlag_; }
    const platform::Vector3& impactPoint() const { return impact_; }

    // Written by the level controller at completion: 0 to 3; -1 while the stage is not rated.
    void awardStars(int stars);
    int stars() const { return stars_; }

  private:
    void tell(Change change) const;

    std::vector<Listener> listeners_;
    bool begun_ = false;
    int stage_ = 0;
    std::vector<PlacedBuilding> placed_;
    int shotsLeft_ = 0;
    int shotsFired_ = 0;
    std::vector<Shot> shots_;
    std::vector<platform::GameObject*> recorded_;
    int threshold_ = 0;
    bool shotFlag_ = false;
    platform::Vector3 impact_{0.0f};
    int stars_ = -1;
};

}  // namespace topple
