// Boot: one script and nothing to see. Home: the title and the play control.
#include "scenes/MenuScenes.h"

#include "menus/HomeScreen.h"
#include "menus/Menu0Script.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

void buildBootScene(Scene& scene) { scene.createObject("Boot").addComponent<Menu0Script>(); }

void buildHomeScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.backgroundColor = {0.36f, 0.62f, 0.90f, 1};
    auto& home = cameraObject.addComponent<HomeScreen>();

    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::label(scene, "Title", root, {0.5f, 0.72f}, {0, 0}, {560, 140}, "TOPPLE", 110, colors::white);
    kit::label(scene, "Tagline", root, {0.5f, 0.64f}, {0, 0}, {560, 50}, "Knock them down with few shots", 28,
               {1, 1, 1, 0.85f});
    kit::button(scene, "PlayButton", root, {0.5f, 0.42f}, {0, 0}, {320, 100}, "Play", {0.20f, 0.68f, 0.36f, 1}, home,
                "play");
}

}  // namespace topple
