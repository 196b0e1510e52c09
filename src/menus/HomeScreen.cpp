// Copies the frontier stage into the stage to play and opens the level scene; the list and the
// policy are one scene load away.
#include "menus/HomeScreen.h"

#include "platform/core/SceneManager.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"

namespace topple {

HomeScreen::HomeScreen() {
    registerMethod("play", &HomeScreen::play);
    registerMethod("stages", &HomeScreen::stages);
    registerMethod("policy", &HomeScreen::policy);
}

void HomeScreen::play() {
    auto& store = platform::ProgressStore::current();
    store.setInt(Constantes::PLAY_LEVEL, store.getInt(Constantes::CURRENT_LEVEL, 0));
    platform::SceneManager::loadScene("MainScene");
}

void HomeScreen::stages() {
    Constantes::FROM_HOME = true;
    platform::SceneManager::loadScene("LevelsScene");
}

void HomeScreen::policy() {
    platform::SceneManager::loadScene("PolicyScene");
}

}  // namespace topple
