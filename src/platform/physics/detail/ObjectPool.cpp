// The slots of the world's collision objects.
#include "platform/physics/detail/ObjectPool.h"

namespace platform::detail {

void ObjectPool::Release::operator()(btCollisionObject* o) const {
    o->~btCollisionObject();  // virtual: a rigid body goes as one
    pool->give(o);
}

void* ObjectPool::take() {
    if (!free_.empty()) {
        void* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    if (usedInLast_ == slotsPerBlock) {
        blocks_.push_back(std::make_unique<Slot[]>(slotsPerBlock));
        usedInLast_ = 0;
    }
    return &blocks_.back()[usedInLast_++];
}

}  // namespace platform::detail
