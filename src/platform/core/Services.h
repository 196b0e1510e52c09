// The platform services of one application (progress store, analytics, games service, ...), one
// per type. Whoever runs the application installs each for as long as it lives; nothing here
// owns a service or makes one behind the owner's back.
#pragma once

#include <typeindex>
#include <unordered_map>

namespace platform {

class Services {
  public:
    // Installs service as the one of its type, in place of any other.
    template <class T>
    void install(T& service) {
        slots_[std::type_index(typeid(T))] = &service;
    }
    // Removes service if it is still the one installed (a later install is left alone).
    template <class T>
    void remove(const T& service) {
        const auto it = slots_.find(std::type_index(typeid(T)));
        if (it != slots_.end() && it->second == &service) slots_.erase(it);
    }
    // The installed service of type T; null when none is.
    template <class T>
    T* find() const {
        const auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // The service of type T installed in the running application. None (or no application) is
    // a fault of the run's set-up, not of the player's data: the program stops with one line
    // naming the service and the cure.
    template <class T>
    static T& ofRunningApplication(const char* name) {
        if (const Services* services = running())
            if (T* s = services->find<T>()) return *s;
        missing(name);
    }

  private:
    static const Services* running();
    [[noreturn]] static void missing(const char* name);

    std::unordered_map<std::type_index, void*> slots_;
};

}  // namespace platform
