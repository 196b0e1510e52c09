// A static field whose value belongs to the running application (`Constantes::FROM_HOME`,
// `manager::buildingparts`): the name stays where the game reads it, the value lives in the
// application, so every run starts from the field's first value and none sees another's.
#pragma once

#include <utility>

#include "platform/core/Application.h"

namespace platform {

template <class T>
class RunValue {
  public:
    explicit RunValue(T first = T{}) : first_(std::move(first)) {}
    RunValue(const RunValue&) = delete;
    RunValue& operator=(const RunValue&) = delete;

    // The running application's value, made from the first value when the run first asks.
    // Game code runs inside an application; asking outside one is a set-up fault.
    T& get() const { return Application::running("a run's value").values().keyed<T>(this, first_); }
    operator T&() const { return get(); }
    T* operator->() const { return &get(); }
    const RunValue& operator=(T value) const {
        get() = std::move(value);
        return *this;
    }
    // What a run starts from.
    const T& first() const { return first_; }

  private:
    T first_;
};

}  // namespace platform
