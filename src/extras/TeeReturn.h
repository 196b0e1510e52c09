// Puts the cup toss's ball back on its tee once a throw is over: the ball at rest, down on the
// floor (from where no roll reaches the cup) or out of the room, for a second. The next throw then
// starts where every throw starts.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace topple {

class Ball;

class TeeReturn : public platform::Cloneable<TeeReturn> {
  public:
    Ball* ball = nullptr;
    platform::Vector3 tee{0.0f};  // where the ball is held before a throw
    // The room the ball is thrown in: outside it (through a wall, under the floor) is out.
    platform::Vector2 roomMin{-6.0f, -9.0f};
    platform::Vector2 roomMax{6.0f, 10.0f};
    // Where a ball at rest has landed and stays (the cup's inside): that throw was no miss.
    platform::Vector2 keepMin{0.0f};
    platform::Vector2 keepMax{0.0f};
    float floorY = -1e9f;     // a ball whose middle is below this lies on the floor
    float restSpeed = 0.15f;  // slower than this counts as at rest
    float seconds = 1.0f;     // of game time, at rest or out, before the ball comes back

    void update() override;
    int returns() const { return returns_; }

  private:
    float over_ = 0;  // how long the throw has looked over
    int returns_ = 0;
};

}  // namespace topple
