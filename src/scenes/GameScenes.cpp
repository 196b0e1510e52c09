// Scene registry of the game. Scenes are built in code, the way an editor would lay them out.
#include "scenes/GameScenes.h"

#include "menus/ExtrasMenu.h"
#include "platform/core/SceneManager.h"
#include "scenes/BuildingSheet.h"
#include "scenes/EditorScene.h"
#include "scenes/ExtrasScenes.h"
#include "scenes/LevelsScene.h"
#include "scenes/MainScene.h"
#include "scenes/MenuScenes.h"

namespace topple {

void registerGameScenes() {
    using platform::SceneManager;
    SceneManager::registerScene(bootSceneName, buildBootScene);
    SceneManager::registerScene("HomeSene", buildHomeScene);
    SceneManager::registerScene("LevelsScene", buildLevelsScene);
    SceneManager::registerScene("MainScene", buildMainScene);
    SceneManager::registerScene("PolicyScene", buildPolicyScene);
    SceneManager::registerScene(ExtrasMenu::extrasScene, buildExtrasScene);
    SceneManager::registerScene(ExtrasMenu::rangeScene, buildRangeScene);
    SceneManager::registerScene(ExtrasMenu::cupScene, buildCupScene);
    SceneManager::registerScene(ExtrasMenu::editorScene, buildEditorScene);
    // For developers (scripts/building-sheet): no control of the game leads there.
    SceneManager::registerScene(buildingSheetSceneName, buildBuildingSheet);
}

}  // namespace topple
