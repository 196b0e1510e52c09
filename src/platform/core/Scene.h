// A scene: the objects created by its builder, in load order, and the passes that run them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/OwnedValues.h"

namespace platform {

class Application;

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
    // A builder that cannot lay the scene out as written (a control bound to a method its
    // component does not register) refuses it, with one error line saying why: the first scene of
    // a run then fails to start.
    void refuse(std::string_view why);
    bool refused() const { return refused_; }

    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // A deep copy of original (from any scene) under parent, keeping the original's local
    // placement relative to the new parent. Active copies in a running scene awake at once.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    // Removes the object and its children at the end of the frame.
    void destroy(GameObject& object);

    // First active object of that name in load order; a path "a/b" names a descendant of a root.
    GameObject* find(std::string_view nameOrPath) const;
    // Active objects only, in load order; disabled components count. Each type's list is kept
    // between calls and rebuilt only after objects, their components or their activity changed,
    // so a per-frame query of a scene that stands still costs a copy, not a walk of every object.
    template <class T>
    T* findObjectOfType() const {
        const std::vector<void*>& list = ofType<T>();
        return list.empty() ? nullptr : static_cast<T*>(list.front());
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        const std::vector<void*>& list = ofType<T>();
        std::vector<T*> out;
        out.reserve(list.size());
        for (void* p : list) out.push_back(static_cast<T*>(p));
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // What belongs to this scene besides its objects (its render settings, say): each scene starts
    // from the defaults, and nothing of it outlives the scene.
    OwnedValues& values() { return values_; }

    // Engine passes.
    void beginRunning();
    void startAndUpdate();
    void interfacePass();
    void removeDestroyed();
    // Moves a root object and its descendants into another scene (persistent objects).
    void moveTo(GameObject& root, Scene& target);
    // The application this scene was made in is ending: every component hears it go and every
    // object goes, while that run still stands; the scene then counts on its own. Nothing happens to
    // a scene made outside any run.
    void endWithRun();

  private:
    friend class GameObject;
    friend class Transform;
    // The components of type T of active objects, each a T* held as void*.
    struct TypeList {
        std::uint64_t builtAt = 0;  // the change count it was built at; 0: never built
        std::vector<void*> items;
    };
    template <class T>
    const std::vector<void*>& ofType() const {
        const std::size_t slot = typeSlot<T>();
        if (slot >= byType_.size()) byType_.resize(slot + 1);
        TypeList& list = byType_[slot];
        if (list.builtAt != *changes_) {
            list.items.clear();
            // An object's getComponent keeps its answer, so objects without any T are passed over
            // without a look at their components.
            for (const auto& o : objects_)
                if (!o->isDestroyed() && o->activeInHierarchy() && o->getComponent<T>())
                    for (const auto& c : o->components())
                        if (T* t = dynamic_cast<T*>(c.get()))
                            list.items.push_back(const_cast<void*>(static_cast<const void*>(t)));
            list.builtAt = *changes_;
        }
        return list.items;
    }
    static std::size_t newTypeSlot();
    template <class T>
    static std::size_t typeSlot() {
        static const std::size_t slot = newTypeSlot();
        return slot;
    }
    // Called on every change that can alter what a find by type returns, in any scene: an object
    // made, moved, destroyed or removed, a component added, an activity or a parent changed. One
    // count for all scenes of a run, since an object's activity can hang on a parent in another
    // scene; the run owns it, and a scene made outside any run counts on its own.
    void objectsChanged() { ++*changes_; }
    // A watched transform's placement or its object's layer changed (see Application::placementChanges).
    void placementChanged() { ++*placements_; }
    bool countsOnItsOwn() const { return changes_ == &ownChanges_; }

    GameObject& adopt(std::unique_ptr<GameObject> object);
    void removeEverything();
    void collectSubtree(GameObject& root, std::vector<GameObject*>& out) const;
    GameObject& copyTree(const GameObject& original, Transform* parent);

    std::string name_;
    bool runs_;
    bool running_ = false;
    bool refused_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    mutable std::vector<TypeList> byType_;  // by typeSlot
    OwnedValues values_;
    std::uint64_t ownChanges_ = 1;
    std::uint64_t* changes_;  // the run's count, or ownChanges_
    std::uint64_t ownPlacements_ = 0;
    std::uint64_t* placements_;  // the run's count, or ownPlacements_
    Application* run_;           // the application it was made in, until that ends; else null
};

}  // namespace platform
