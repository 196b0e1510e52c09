// The keyboard's and the pad's way through a screen's controls: a focus that arrows and the D-pad
// move in reading order, that Enter or A presses, and a ring around it while keys are in use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

namespace topple {

class MenuFocus : public platform::Cloneable<MenuFocus> {
  public:
    // While this says no (a stage in play, where the arrows aim), the focus stays hidden and still.
    std::function<bool()> enabledWhen;

    MenuFocus() = default;
    MenuFocus(const MenuFocus& other);
    void update() override;
    void onDestroy() override;

    // The controls a player can reach now (shown, interactable, not covered), in reading order:
    // rows from the top, left to right within a row.
    static std::vector<platform::Button*> reachable();
    platform::Button* focused() const;
    // Path of the focused control ("Canvas/PlayButton"), or empty.
    std::string focusedPath() const;
    bool ringShown() const { return ringShown_; }
    // Moves the focus as the key of that direction does: dx, dy of -1, 0 or 1 (dy 1 is up).
    void move(int dx, int dy);
    // The first screen's focus, for the report.
    static MenuFocus* current();

  private:
    void showRing(bool show);
    void keepInView(platform::Button& button);
    platform::Button* focused_ = nullptr;
    platform::GameObject* ring_ = nullptr;
    bool ringShown_ = false;
};

}  // namespace topple
