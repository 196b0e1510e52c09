// Activation, components and persistence of game objects.
#include "platform/core/GameObject.h"

#include <atomic>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name, std::uint32_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() {
    // Components go first, while the object is still whole, so their destructors may look at it;
    // one at a time, so none of those looks is answered with a component already gone.
    for (auto& c : components_) {
        lookups_.clear();
        c.reset();
    }
    lookups_.clear();
    components_.clear();
}

std::size_t GameObject::newLookupSlot() {
    static std::atomic<std::size_t> slots{0};
    return slots++;
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= layerCount) {
        Log::error("GameObject '" + name_ + "': layer " + std::to_string(layer) + " is outside 0 to 31");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    if (transform_.placementWatched()) scene_->placementChanged();
}

bool GameObject::activeInHierarchy() const {
    // The engine's passes ask this of every object every frame. A scene outside any run counts its
    // changes on its own, so a parent in another scene would not move its count: no keeping there.
    const bool kept = !scene_->countsOnItsOwn();
    if (kept && activeAt_ == *scene_->changes_) return activeInHierarchy_;
    bool active = true;
    for (const Transform* t = &transform_; t && active; t = t->parent()) active = t->gameObject().activeSelf_;
    if (kept) {
        activeAt_ = *scene_->changes_;
        activeInHierarchy_ = active;
    }
    return active;
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    scene_->objectsChanged();
    propagateActivation();
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    lookups_.clear();
    framed_ = framed_ || c.framed_;
    scene_->objectsChanged();
    if (scene_->isRunning() && activeInHierarchy()) {
        c.awoken_ = true;
        c.awake();
        if (c.enabled_ && !destroyed_) {
            c.enableNotified_ = true;
            c.onEnable();
        }
    }
}

void GameObject::hierarchyChanged() {
    scene_->objectsChanged();
    propagateActivation();
}

void GameObject::propagateActivation() {
    notifyActivation(activeInHierarchy());
    for (Transform* child : transform_.children()) child->gameObject().propagateActivation();
}

void GameObject::notifyActivation(bool nowActive) {
    if (!scene_->isRunning() || destroyed_) return;
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (nowActive) {
            if (!c.awoken_) {
                c.awoken_ = true;
                c.awake();
            }
            if (c.enabled_ && !c.enableNotified_) {
                c.enableNotified_ = true;
                c.onEnable();
            }
        } else if (c.enableNotified_) {
            c.enableNotified_ = false;
            c.stopAllRoutines();
            c.onDisable();
        }
    }
}

void GameObject::dontDestroyOnLoad() {
    if (transform_.parent()) {
        Log::error("dontDestroyOnLoad: '" + name_ + "' is not a root object");
        return;
    }
    Scene& persistent = SceneManager::persistentScene();
    if (scene_ != &persistent) scene_->moveTo(*this, persistent);
}

}  // namespace platform
