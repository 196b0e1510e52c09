// The shared box and sphere shapes of the physics layer.
#include "platform/physics/detail/ShapeCache.h"

#include <algorithm>
#include <bit>

namespace platform::detail {
namespace {

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

}  // namespace

std::shared_ptr<btCollisionShape> ShapeCache::box(const btVector3& half) {
    const Key key{0, bits(half.x()), bits(half.y()), bits(half.z())};
    if (auto shape = find(key)) return shape;
    auto box = std::make_shared<btBoxShape>(half);
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    const float smallest = std::min({half.x(), half.y(), half.z()});
    // Set only when it differs: Bullet's setMargin re-derives the box and may round it.
    const float margin = std::min(box->getMargin(), std::max(smallest * 0.2f, 0.0005f));
    if (margin != box->getMargin()) box->setMargin(margin);
    keep(key, box);
    return box;
}

std::shared_ptr<btCollisionShape> ShapeCache::sphere(float radius) {
    const Key key{1, bits(radius), 0, 0};
    if (auto shape = find(key)) return shape;
    auto sphere = std::make_shared<btSphereShape>(radius);
    keep(key, sphere);
    return sphere;
}

std::shared_ptr<btCollisionShape> ShapeCache::find(const Key& key) const {
    const auto it = shapes_.find(key);
    return it == shapes_.end() ? nullptr : it->second.lock();
}

void ShapeCache::keep(const Key& key, const std::shared_ptr<btCollisionShape>& shape) {
    shapes_[key] = shape;
    if (shapes_.size() < pruneAt_) return;
    std::erase_if(shapes_, [](const auto& e) { return e.second.expired(); });
    pruneAt_ = std::max<std::size_t>(64, shapes_.size() * 2);
}

}  // namespace platform::detail
