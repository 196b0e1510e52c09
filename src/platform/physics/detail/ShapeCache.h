// Bullet shapes shared by every collider of the same kind and size: the pieces of a building come
// in a few sizes, and a thousand bricks that read one box shape keep it in cache where a thousand
// copies of it would not be.
#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace platform::detail {

class ShapeCache {
  public:
    // A box of these half extents (margin as makeShape sets it) or a sphere of this radius, made
    // on first use and shared while any collider holds it.
    std::shared_ptr<btCollisionShape> box(const btVector3& half);
    std::shared_ptr<btCollisionShape> sphere(float radius);

  private:
    // The kind and the exact bits of the sizes: only an identical shape is shared.
    using Key = std::array<std::uint32_t, 4>;
    std::shared_ptr<btCollisionShape> find(const Key& key) const;
    void keep(const Key& key, const std::shared_ptr<btCollisionShape>& shape);

    std::map<Key, std::weak_ptr<btCollisionShape>> shapes_;
    std::size_t pruneAt_ = 64;  // entries of released shapes are dropped when the map reaches this
};

}  // namespace platform::detail
