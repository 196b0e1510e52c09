// Scenes by name: a registry of builders, deferred loads, the active and the persistent scene,
// and the lookups that span both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    // Builders belong to the running application: its owner registers the scenes it can load
    // (GameRuntime the game's), and the next application starts with none.
    static void registerScene(std::string name, Builder builder);
    static bool hasScene(std::string_view name);
    static std::vector<std::string> sceneNames();

    // Requests a load at the end of the current frame; requests run in order, the last remains.
    // An unregistered name is one error line and nothing is queued.
    static void loadScene(std::string_view name);

    static Scene& activeScene();
    static Scene& persistentScene();

    // Lookups over the persistent objects first, then the active scene, in load order.
    static GameObject* find(std::string_view nameOrPath);
    template <class T>
    static T* findObjectOfType() {
        if (T* t = persistentScene().findObjectOfType<T>()) return t;
        return activeScene().findObjectOfType<T>();
    }

    // Object creation in the active scene.
    static GameObject& createObject(std::string name, Transform* parent = nullptr);
    static GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    static void destroy(GameObject& object);
};

}  // namespace platform
