// Placement of a game object: local position, rotation and scale under an optional parent.
// World values are derived on demand, so there is no cache to go stale.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Hierarchy. setParent keeps the world placement unless worldPositionStays is false.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at index, or null when out of range.
    Transform* child(int index) const;
    // Direct child by name, or a descendant by a path "a/b/c"; null when absent.
    Transform* find(std::string_view nameOrPath) const;
    int siblingIndex() const;
    const std::vector<Transform*>& children() const { return children_; }

    // Local placement.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);

    // World placement.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    Vector3 transformDirection(const Vector3& local) const;

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }

    // Turn so that forward points at target.
    void lookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
    // Turn by Euler angles in degrees, about the object's own axes or the world's.
    void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    // Turn by angle degrees about axis.
    void rotate(const Vector3& axis, float angleDegrees, Space space = Space::Self);

    // Bumped on every change of this transform's own local placement; physics uses it to
    // notice that game code moved a body by hand.
    std::uint64_t changeCount() const { return changes_; }
    // From now on a change of this transform's placement, or of any transform above it now or
    // after a new parent, and a change of its object's layer, count in the run's placement count
    // (Application::placementChanges). The physics world watches every object it holds, so the
    // cannon turning its decorations each frame does not send it looking through every record.
    void watchPlacement();
    bool placementWatched() const { return watched_; }

  private:
    friend class GameObject;
    friend class Scene;
    // Counts a change of this transform's own placement here, and in the run when it is watched.
    void placementChanged();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.0f};
    std::uint64_t changes_ = 0;
    bool watched_ = false;
};

}  // namespace platform
