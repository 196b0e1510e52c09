// The listeners of a control's event (a button's click): plain functions and methods of
// components named the way scene builders bind them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Component;

class UIEvent {
  public:
    // Adds a listener; listeners run in the order they were added.
    void addListener(std::function<void()> listener);
    // Adds a call of a method that `target` registered by name. False, with one error line,
    // when the component has no such method. A target destroyed later is skipped, never called.
    bool bind(Component& target, std::string method);
    void removeAllListeners();
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // Calls every listener once, in order.
    void invoke() const;

  private:
    struct Listener {
        std::function<void()> call;   // a plain listener, or
        Component* target = nullptr;  // a bound method of a component
        std::uint32_t targetObjectId = 0;
        std::string method;
    };
    std::vector<Listener> listeners_;
};

}  // namespace platform
