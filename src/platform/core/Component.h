// Base of every behaviour attached to a game object: lifecycle calls, physics notifications,
// delayed calls by method name and routines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class FieldVisitor;
class GameObject;
class Transform;
class Collider;
struct Collision;
class Collider2D;
struct Collision2D;

class Component {
  public:
    Component() = default;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    // A disabled component gets no update, but still receives physics notifications.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the engine. awake: when the object first becomes active in a running
    // scene; start: before the first update; update: once per frame while active and enabled.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Immediate-mode drawing in the interface pass, after every update of the frame.
    virtual void onInterface() {}

    // Physics notifications, delivered after each physics step, also to disabled components.
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    // The same from the 2D world.
    virtual void onCollisionEnter2D(const Collision2D&) {}
    virtual void onTriggerEnter2D(Collider2D&) {}

    // Calls the method registered under `method` after delaySeconds of game time. An unknown
    // name is one error line and nothing is scheduled.
    void invoke(std::string_view method, float delaySeconds);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    // Starts a routine owned by this component: it runs at once up to its first wait and ends
    // with the component, its object's deactivation or its scene.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Calls a registered method now; false (and one error line) when the name is unknown.
    bool callMethod(std::string_view method);
    bool hasMethod(std::string_view method) const;

    // A copy of this component for a copied object; fields are copied, engine state is not.
    virtual std::unique_ptr<Component> clone() const = 0;
    // The class name, for logs and the developer overlay.
    std::string typeName() const;
    // Hands each field worth showing to the visitor (the developer overlay); none by default.
    virtual void inspect(FieldVisitor& /*visitor*/) {}

  protected:
    Component(const Component& other);
    Component& operator=(const Component&) = delete;

    // Makes `method` callable by name (delayed calls, scene bindings).
    template <class T>
    void registerMethod(std::string name, void (T::*method)()) {
        methods_.push_back(
            {std::move(name), [method](Component& self) { (static_cast<T&>(self).*method)(); }});
    }

  private:
    friend class GameObject;
    friend class Scene;
    struct Method {
        std::string name;
        std::function<void(Component&)> call;
    };
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // onEnable delivered and not yet undone by onDisable
    bool framed_ = true;           // its class has a start, update or onInterface of its own
    std::vector<Method> methods_;
};

// Gives a component class its clone() from its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace platform
