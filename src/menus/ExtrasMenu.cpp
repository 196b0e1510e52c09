// Scene loads behind the extras controls.
#include "menus/ExtrasMenu.h"

#include "platform/core/SceneManager.h"

namespace topple {

// Binds five names to methods that each load one scene, so a control that calls by name can reach
// them. No state is kept between calls.
ExtrasMenu::ExtrasMenu() {
    registerMethod("extras", &ExtrasMenu::extras);
    registerMethod("range", &ExtrasMenu::range);
    registerMethod("cup", &ExtrasMenu::cup);
    registerMethod("editor", &ExtrasMenu::editor);
    registerMethod("home", &ExtrasMenu::home);
}

void ExtrasMenu::extras() {
    platform::SceneManager::loadScene(extrasScene);
}

void ExtrasMenu::range() {
    platform::SceneManager::loadScene(rangeScene);
}

void ExtrasMenu::cup() {
    platform::SceneManager::loadScene(cupScene);
}

void ExtrasMenu::editor() {
    platform::SceneManager::loadScene(editorScene);
}

void ExtrasMenu::home() {
    // The same name that Menu0Script and PolicyScript load, so a rename has to reach all of them.
    platform::SceneManager::loadScene("HomeSene");
}

}  // namespace topple
