// Writes world poses into transforms the way setPositionAndRotation does, deriving a parent's
// world-to-local conversion once for a run of its children instead of once for each.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace platform::detail {

// The pieces of a building share their parent, so the conversion is derived again only once the
// parent, or anything above it, has changed its placement or parent since (their change counts tell).
class PoseWriter {
  public:
    void write(Transform& t, const Vector3& position, const Quaternion& rotation);

  private:
    bool holds(const Transform& parent) const;
    void take(const Transform& parent);

    const Transform* parent_ = nullptr;
    std::vector<std::uint64_t> counts_;  // of the parent and each transform above it
    Matrix4 worldToLocal_{1.0f};
    Quaternion inverseRotation_{1, 0, 0, 0};
};

}  // namespace platform::detail
