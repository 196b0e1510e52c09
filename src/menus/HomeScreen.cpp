// Copies the frontier stage into the stage to play and opens the level scene.
#include "menus/HomeScreen.h"

#include "platform/core/SceneManager.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"

namespace topple {

HomeScreen::HomeScreen() { registerMethod("play", &HomeScreen::play); }

void HomeScreen::play() {
    auto& store = platform::ProgressStore::current();
    store.setInt(Constantes::PLAY_LEVEL, store.getInt(Constantes::CURRENT_LEVEL, 0));
    platform::SceneManager::loadScene("MainScene");
}

}  // namespace topple
