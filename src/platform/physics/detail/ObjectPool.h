// Bullet's collision objects of one world, made in blocks of slots side by side. Bullet's step
// reads every body several times over; a thousand bodies each on its own among game objects
// and components cost it markedly more than the same bodies laid out one after another.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform::detail {

class ObjectPool {
  public:
    // Gives an object's slot back to its pool.
    struct Release {
        ObjectPool* pool = nullptr;
        void operator()(btCollisionObject* o) const;
    };
    using Handle = std::unique_ptr<btCollisionObject, Release>;

    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A btRigidBody or btCollisionObject in a slot of this pool, which must outlive it.
    template <class T, class... Args>
    Handle make(Args&&... args) {
        static_assert(std::is_base_of_v<btCollisionObject, T>);
        static_assert(sizeof(T) <= slotSize && alignof(T) <= slotAlign);
        return Handle(new (take()) T(std::forward<Args>(args)...), Release{this});
    }

  private:
    static constexpr std::size_t slotAlign = 64;  // a cache line
    static constexpr std::size_t slotSize =
        (std::max(sizeof(btRigidBody), sizeof(btCollisionObject)) + slotAlign - 1) / slotAlign * slotAlign;
    static constexpr std::size_t slotsPerBlock = 256;
    struct alignas(slotAlign) Slot {
        std::byte bytes[slotSize];
    };

    void* take();
    void give(void* slot) { free_.push_back(slot); }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t usedInLast_ = slotsPerBlock;  // slots handed out of the last block
    std::vector<void*> free_;                 // given back, taken again last in, first out
};

}  // namespace platform::detail
