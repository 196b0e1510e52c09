// Small builders the scenes use to lay out objects and controls in code, the way an editor would.
#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"

namespace platform {
class Button;
class Image;
class RectTransform;
}  // namespace platform

namespace topple::kit {

// A static solid box: collider and mesh.
platform::GameObject& solidBox(platform::Scene& scene, const std::string& name, platform::Transform* parent,
                               const platform::Vector3& position, const platform::Vector3& size,
                               const platform::Color& colour);
// A shape that is only seen (no collider) within the extents `size`: a sphere becomes an ellipsoid
// of that size; a cylinder or cone takes size.x as its diameter and size.y as its height.
platform::GameObject& decoration(platform::Scene& scene, const std::string& name, platform::Transform* parent,
                                 const platform::Vector3& localPosition, const platform::Vector3& size,
                                 const platform::Color& colour,
                                 platform::MeshShape shape = platform::MeshShape::Box);

// A screen-space canvas scaled from a 600 x 1000 portrait layout.
platform::GameObject& canvas(platform::Scene& scene, const std::string& name, int sortingOrder = 0);

// A rectangle under parent anchored at (ax, ay) of it (0..1), offset and sized in canvas units.
platform::RectTransform& rect(platform::GameObject& object, platform::Vector2 anchor,
                              platform::Vector2 position, platform::Vector2 size);
platform::GameObject& panel(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                            platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size,
                            const platform::Color& colour);
// A panel covering its whole parent.
platform::GameObject& overlay(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                              const platform::Color& colour);
platform::Text& label(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                      platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size,
                      const std::string& text, int fontSize, const platform::Color& colour,
                      platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A button whose click calls `method` of target by name, with a caption.
platform::Button& button(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                         platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size,
                         const std::string& caption, const platform::Color& colour,
                         platform::Component& target, const std::string& method);
// A star picture.
platform::Image& star(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                      platform::Vector2 position, float size, const platform::Color& colour);

}  // namespace topple::kit
