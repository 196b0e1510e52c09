// Values of any type, one per type, made from their defaults on first use and ending with their
// owner (an application, a scene): what would otherwise be a static lives in one of these.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace platform {

class OwnedValues {
  public:
    // The owner's value of type T; the first call makes it with T{}.
    template <class T>
    T& get() {
        std::shared_ptr<void>& value = values_[std::type_index(typeid(T))];
        if (!value) value = std::make_shared<T>();
        return *static_cast<T*>(value.get());
    }

    // The owner's value kept under key (the address of the field it stands for, see RunValue); the
    // first call makes it as a copy of first.
    template <class T>
    T& keyed(const void* key, const T& first) {
        std::shared_ptr<void>& value = keyed_[key];
        if (!value) value = std::make_shared<T>(first);
        return *static_cast<T*>(value.get());
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
    std::unordered_map<const void*, std::shared_ptr<void>> keyed_;
};

}  // namespace platform
