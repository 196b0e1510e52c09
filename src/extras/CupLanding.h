// Notices the ball coming to the bottom of the cup and says so: a count and a word that shows
// for a moment.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Collider2D;
class GameObject;
class Text;
}  // namespace platform

namespace topple {

class CupLanding : public platform::Cloneable<CupLanding> {
  public:
    static constexpr float shownFor = 1.5f;  // seconds of game time the word stays up

    CupLanding();

    int landings = 0;
    platform::Text* score = nullptr;         // "In the cup: N"
    platform::GameObject* banner = nullptr;  // shown after each landing
    void onTriggerEnter2D(platform::Collider2D& other) override;

  private:
    void hideBanner();
};

}  // namespace topple
