// The presence of "currentlevel", not its value, tells a later launch from the first.
#include "menus/Menu0Script.h"

#include "platform/core/SceneManager.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"

namespace topple {

void Menu0Script::start() {
    auto& store = platform::ProgressStore::current();
    if (store.hasKey(Constantes::CURRENT_LEVEL))
        store.addInt(Constantes::NUMBER_LAUNCH, 1);
    else
        store.raiseInt(Constantes::CURRENT_LEVEL, 0);  // never over a frontier another game has written
    platform::SceneManager::loadScene("HomeSene");
}

}  // namespace topple
