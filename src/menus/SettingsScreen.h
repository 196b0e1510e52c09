// The settings screen, over the home screen or the pause panel: the sound switch, the effects'
// and the music's volume, full screen, the frame cap and reduced motion, each stored at once.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace topple {

class SettingsScreen : public platform::Cloneable<SettingsScreen> {
  public:
    // A press of - or + moves a volume by this much.
    static constexpr int volumeStep = 10;
    // The frame caps the screen goes through in turn: the display's rate, then fixed rates, then none.
    static constexpr std::array<int, 6> frameCaps{-1, 30, 60, 120, 144, 0};

    platform::GameObject* screen = nullptr;  // the overlay, hidden until opened
    // What each setting shows now.
    platform::Text* soundValue = nullptr;
    platform::Text* effectsValue = nullptr;
    platform::Text* musicValue = nullptr;
    platform::Text* fullscreenValue = nullptr;
    platform::Text* frameCapValue = nullptr;
    platform::Text* motionValue = nullptr;
    // Told when the screen goes, so what lies under it can show the sound switch as it now is.
    std::function<void()> closed;

    SettingsScreen();

    void open();
    void close();
    bool shown() const;

    void switchSound();
    void effectsDown();
    void effectsUp();
    void musicDown();
    void musicUp();
    void switchFullscreen();
    void nextFrameCap();
    void switchReducedMotion();

    // The captions of a frame cap: "Display", "30 fps", "None".
    static std::string frameCapCaption(int fps);

  private:
    void refresh();
};

}  // namespace topple
