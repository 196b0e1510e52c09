// A scene: the objects created by its builder, in load order, and the passes that run them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace platform {

class Scene {
public:
    // A scene that does not run holds templates: its objects never awake, update or draw.
    Scene(std::string name, bool runs);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool runs() const { return runs_; }
    // True once the builder has finished and awake has been delivered.
    bool isRunning() const { return running_; }

    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // A deep copy of original (from any scene) under parent, keeping the original's local
    // placement relative to the new parent. Active copies in a running scene awake at once.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    // Removes the object and its children at the end of the frame.
    void destroy(GameObject& object);

    // First active object of that name in load order; a path "a/b" names a descendant of a root.
    GameObject* find(std::string_view nameOrPath) const;
    // Active objects only; disabled components count.
    template <class T>
    T* findObjectOfType() const {
        for (const auto& o : objects_)
            if (!o->isDestroyed() && o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->isDestroyed() && o->activeInHierarchy())
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Engine passes.
    void beginRunning();
    void startAndUpdate();
    void interfacePass();
    void removeDestroyed();
    // Moves a root object and its descendants into another scene (persistent objects).
    void moveTo(GameObject& root, Scene& target);

private:
    GameObject& adopt(std::unique_ptr<GameObject> object);
    void collectSubtree(GameObject& root, std::vector<GameObject*>& out) const;
    GameObject& copyTree(const GameObject& original, Transform* parent);

    std::string name_;
    bool runs_;
    bool running_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace platform
