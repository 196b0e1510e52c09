// The level's difficulty curve: how hard a stage's buildings are to break, from its place in the
// game. Sets the impact relay's blast and the buildings' strength and load rule once the stage
// is placed, before the first shot can land.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

namespace topple {

class ImpactRelay;
class LevelSession;

class DifficultyCurve : public platform::Cloneable<DifficultyCurve> {
  public:
    ImpactRelay* relay = nullptr;
    LevelSession* session = nullptr;  // the play whose stage it sets; handed over by the scene

    // The values a stage gets, from its index (0 to 399).
    struct Values {
        float blastRadius;    // metres around the ball's centre that the relay frees
        float blastSpeed;     // m/s each chunk it breaks off is thrown with, per frame of the shot flag
        float strengthScale;  // the buildings' own strength (debris striking them) times this
        float loadShare;      // FracturedBuilding::setLoadShare: 1, a piece falls once any support goes
        float looseSpeed;     // m/s loose rubble within the blast is thrown with, per frame
    };
    static Values forStage(int stage);

    void update() override;

  private:
    bool applied_ = false;
};

}  // namespace topple
