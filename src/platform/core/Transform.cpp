// Hierarchy and placement arithmetic of transforms.
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

// Stores placement relative to the parent and works out world values on demand by walking up the
// parent chain, so children need no update when a parent moves. World setters convert into the
// parent's space and end in the local setters, which report through placementChanged. That counts
// the change and, for a watched transform, tells its scene; watching spreads to the ancestors,
// since their movement moves the transform too.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values are read while the old parent is still linked; after the switch they would come
    // out through the new one.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // Keeps the rule that the ancestors of a watched transform are watched, so a move of the new
    // parent is counted.
    if (watched_ && parent_) parent_->watchPlacement();
    if (worldPositionStays) {
        setPositionAndRotation(worldPos, worldRot);
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
        // World scale 2 under a parent scale of 4 gives local 0.5. An axis where the parent's
        // scale is zero takes the world scale undivided.
        localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                              ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                              ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    // Needed without worldPositionStays too: the local values stay, but the world placement now
    // follows the new parent.
    placementChanged();
    owner_->hierarchyChanged();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->owner_->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name: for "a/b", a first child a without a b is passed over and the
        // next a is tried.
        if (Transform* found = c->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::placementChanged() {
    ++changes_;
    if (watched_) owner_->scene_->placementChanged();
}

void Transform::watchPlacement() {
    // Can stop at the first watched transform, as its ancestors are watched already.
    for (Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    placementChanged();
}
void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    placementChanged();
}
void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    placementChanged();
}

Matrix4 Transform::localToWorldMatrix() const {
    // Applies right to left: scale, rotation, translation. Unrotated, with scale 2 and position 5,
    // local 1 lands at 5 + 2 = 7.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
    return parent_ ? Vector3(parent_->localToWorldMatrix() * Vector4(localPosition_, 1.0f)) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vector3 Transform::lossyScale() const {
    // A product per axis that ignores rotation, so under a rotated, unevenly scaled parent it only
    // approximates the real scale.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vector3& p) {
    setLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)) : p);
}

void Transform::setRotation(const Quaternion& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::transformDirection(const Vector3& local) const {
    // Leaves out scale and position, so the vector keeps its length.
    return rotation() * local;
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    // A target at the transform's own position gives no direction; the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::rotate(const Vector3& euler, Space space) {
    const Quaternion q = eulerDegrees(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(const Vector3& axis, float angleDegrees, Space space) {
    if (glm::length(axis) < 1e-6f) return;
    const Quaternion q = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

}  // namespace platform
