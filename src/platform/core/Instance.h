// A component type's published instance (`manager::instance`): the component publishes itself
// when it starts and withdraws when it goes. The pointer is kept by the running application, so
// no run sees another's, and a later scene sees null, never a dangling pointer.
#pragma once

#include "platform/core/Application.h"

namespace platform {

template <class T>
class Instance {
  public:
    // The published component of the running application; null before one starts or after it goes.
    T* get() const { return Application::exists() ? slot().self : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // The newest to start is the one published.
    void publish(T& self) const {
        if (Application::exists()) slot().self = &self;
    }
    // Called as self goes: clears the pointer unless a newer one has taken its place.
    void withdraw(const T& self) const {
        if (Application::exists() && slot().self == &self) slot().self = nullptr;
    }

  private:
    struct Slot {
        T* self = nullptr;
    };
    static Slot& slot() { return Application::current().values().get<Slot>(); }
};

}  // namespace platform
