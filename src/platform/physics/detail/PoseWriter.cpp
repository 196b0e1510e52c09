// The parent-aware pose writer the physics layer's write-back uses.
#include "platform/physics/detail/PoseWriter.h"

namespace platform::detail {

// Sets a root's world pose directly and turns a child's into a local one through its parent's
// cached inverse, which take derives again whenever holds finds the parent or its chain changed.
void PoseWriter::write(Transform& t, const Vector3& position, const Quaternion& rotation) {
    const Transform* parent = t.parent();
    if (!parent) {
        t.setPositionAndRotation(position, rotation);
        return;
    }
    if (!holds(*parent)) take(*parent);
    t.setLocalPosition(Vector3(worldToLocal_ * Vector4(position, 1.0f)));
    t.setLocalRotation(inverseRotation_ * rotation);
}

bool PoseWriter::holds(const Transform& parent) const {
    if (&parent != parent_) return false;
    const Transform* p = &parent;
    for (std::uint64_t count : counts_) {
        if (!p || p->changeCount() != count) return false;
        p = p->parent();
    }
    // The chain must also end where the counts do: two matching counts under a newly added third
    // ancestor still fail.
    return p == nullptr;
}

void PoseWriter::take(const Transform& parent) {
    parent_ = &parent;
    counts_.clear();
    for (const Transform* p = &parent; p; p = p->parent()) counts_.push_back(p->changeCount());
    worldToLocal_ = parent.worldToLocalMatrix();
    inverseRotation_ = glm::inverse(parent.rotation());
}

}  // namespace platform::detail
