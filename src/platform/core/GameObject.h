// A named object in a scene: a transform, a tag, a layer, an active flag and its components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;

class GameObject {
  public:
    static constexpr int layerCount = 32;
    static constexpr int ignoreRaycastLayer = 2;

    GameObject(Scene& scene, std::string name, std::uint32_t id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31; anything else is one error line and the layer stays.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Active itself and under active parents. The answer is kept until the run's change count
    // moves, as it does on every activity or parent change in any of its scenes.
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    std::uint32_t id() const { return id_; }
    bool isDestroyed() const { return destroyed_; }
    // Path from the root, "Canvas/Panel/Button".
    std::string path() const;

    // Adds a component; in a running scene an active object's new component awakes at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->framed_ = hasFrameHooks<T>();
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    // The first component of type T (enabled or not), or null. Each type's answer is kept until a
    // component is added (none is ever taken off a live object): physics callbacks and planners
    // ask the same few objects for the same few types every frame.
    template <class T>
    T* getComponent() const {
        const std::size_t slot = lookupSlot<T>();
        for (const Lookup& l : lookups_)
            if (l.slot == slot) return static_cast<T*>(l.component);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        lookups_.push_back({slot, found});
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's or a descendant's first component of type T, depth first.
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Keep this root object (and its children) alive across scene loads.
    void dontDestroyOnLoad();

  private:
    struct Lookup {
        std::size_t slot;  // the type asked for, by lookupSlot
        void* component;   // the first of that type as a T*, or null
    };
    // Whether T has a start, update or onInterface of its own or from a class between it and
    // Component: the frame passes pass over objects none of whose components has one.
    template <class T>
    static constexpr bool hasFrameHooks() {
        using Hook = void (Component::*)();
        return !std::is_same_v<decltype(&T::start), Hook> || !std::is_same_v<decltype(&T::update), Hook> ||
               !std::is_same_v<decltype(&T::onInterface), Hook>;
    }
    static std::size_t newLookupSlot();
    template <class T>
    static std::size_t lookupSlot() {
        static const std::size_t slot = newLookupSlot();
        return slot;
    }

    friend class Scene;
    friend class Transform;
    friend class Component;
    void attach(std::unique_ptr<Component> component);
    void hierarchyChanged();
    // Delivers awake/onEnable or onDisable to this object and its children after an activation change.
    void propagateActivation();
    void notifyActivation(bool nowActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool framed_ = false;  // one of its components is framed: the frame passes look at it
    std::uint32_t id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Lookup> lookups_;  // getComponent's answers since the last component came
    mutable std::uint64_t activeAt_ = 0;   // the change count activeInHierarchy was last taken at
    mutable bool activeInHierarchy_ = false;
};

}  // namespace platform
