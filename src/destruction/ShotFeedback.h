// What makes a shot feel like a hit, drawn and heard only: a small shake of the picture on each
// strike, a push of the view towards a collapse that brings down a large share, and the stars of
// the completion panel arriving one by one, each with its chime. All of it runs in game time and
// none of it touches the physics, the aim or the level's records.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class AudioSource;
class Camera;
class GameObject;
}  // namespace platform

namespace topple {

class checkTrigger;

class ShotFeedback : public platform::Cloneable<ShotFeedback> {
  public:
    platform::Camera* camera = nullptr;
    platform::AudioSource* source = nullptr;
    platform::AudioClip starClip;

    float shakeSeconds = 0.3f;   // game time
    float shakeMetres = 0.35f;   // at the strike, fading to nothing
    float collapseShare = 0.2f;  // of the counted pieces, coming loose within collapseWindow
    float collapseWindow = 0.6f;
    float pushSeconds = 1.4f;
    float pushZoom = 1.12f;
    float starInterval = 0.35f;  // between stars arriving; the first comes with the panel

    void update() override;

    float shakeLeft() const { return shake_; }
    float pushLeft() const { return push_; }
    int starsShown() const { return starsShown_; }

  private:
    void updateStars();

    const checkTrigger* lastBall_ = nullptr;
    platform::Vector3 lastStrike_{0.0f};
    float shake_ = 0, push_ = 0, shakeClock_ = 0;
    platform::Vector3 pushTowards_{0.0f};
    // Pieces loose at the start of the current window, and the window's time left.
    size_t looseAtWindow_ = 0;
    float window_ = 0;
    bool panelWasUp_ = false;
    int starsToShow_ = 0, starsShown_ = 0;
    float starClock_ = 0;
};

}  // namespace topple
