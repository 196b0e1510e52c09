// Values of any type, one per type, made from their defaults on first use and ending with their
// owner (an application, a scene): what would otherwise be a static lives in one of these.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace platform {

class OwnedValues {
  public:
    // The owner's value of type T; the first call makes it with T{}.
    template <class T>
    T& get() {
        // Singletons and systems are looked up here many times a frame: the first types asked
        // for are also kept by a number of their own, so a later look is one load, not a hash
        // of the type's name. A value never moves or goes before its owner, so what is kept holds.
        const std::size_t slot = typeSlot<T>();
        if (slot < quickSlots)
            if (void* kept = quick_[slot].load(std::memory_order_acquire)) return *static_cast<T*>(kept);
        std::shared_ptr<void>& value = values_[std::type_index(typeid(T))];
        if (!value) value = std::make_shared<T>();
        if (slot < quickSlots) quick_[slot].store(value.get(), std::memory_order_release);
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
    static constexpr std::size_t quickSlots = 64;
    static std::size_t newTypeSlot() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t typeSlot() {
        static const std::size_t slot = newTypeSlot();
        return slot;
    }

    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
    std::unordered_map<const void*, std::shared_ptr<void>> keyed_;
    std::array<std::atomic<void*>, quickSlots> quick_{};  // by typeSlot: values_'s entries, once made
};

}  // namespace platform
