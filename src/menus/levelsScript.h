// The stage selection screen: one cell per catalogue stage with its number, stars and lock,
// a scroll to the furthest unlocked stage, and the choice of a stage to play.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace platform {
class Button;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform

namespace topple {

class levelsScript : public platform::Cloneable<levelsScript> {
  public:
    levelsScript();

    // Scene settings. The cells are built as children of this component's object.
    std::vector<platform::GameObject*> listPrefab;  // kept for the scene; the screen does not fill it
    std::vector<platform::Button*> listButton;      // kept for the scene; the screen does not fill it
    platform::GameObject* prefabLevel = nullptr;    // the cell template
    platform::ScrollRect* scrollRect = nullptr;     // the list's scroll view
    platform::GameObject* loading = nullptr;        // shown once a stage is chosen
    platform::GameObject* objectCurrent = nullptr;  // the cell of the furthest unlocked stage, once built
    platform::GameObject* scrollViewGameObject = nullptr;  // hidden once a stage is chosen
    platform::GameObject* level = nullptr;
    platform::GameObject* newObject = nullptr;
    platform::RectTransform* contentPanel = nullptr;
    platform::Text* lockedNote = nullptr;  // says which stage opens a locked one that was tapped

    void start() override;
    // Home and End go to the list's ends, Page Up and Page Down a viewful at a time.
    void update() override;

    // Scrolls so that the target cell sits mid-viewport; a cell within the first half viewport
    // leaves the list where it is, one within the last half scrolls it to its end.
    void SnapTo(platform::RectTransform& target);
    // Back control: home when the list was entered from there, else the level scene.
    void goBackToMainScript();

  private:
    // A tap on a locked cell: its lock shakes and the note names the stage that opens it.
    void refuseLocked(int stage);
    std::vector<platform::GameObject*> locks_;
    platform::GameObject* shaking_ = nullptr;
    float shakeBaseX_ = 0, shakeFor_ = 0, noteFor_ = 0;
    void populate();
    void createPrefab(int i);
    void SetButtonOnClickAnswer(platform::Button& button, int value);
    // Starts stage `stage` unless it lies beyond the furthest unlocked stage.
    void clickStage(int stage);
    // The routine that waits for the layout, then scrolls to the current cell.
    platform::Routine goObject();
};

}  // namespace topple
