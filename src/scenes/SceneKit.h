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

// A screen-space canvas scaled from a 600 x 1000 portrait layout: as large as fits the window,
// so the layout is whole on every shape of window.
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
// A text label, filled from defaults like a body definition: name what differs.
struct LabelDef {
    std::string name = "Text";
    std::string text{};
    platform::Vector2 anchor{0.5f, 0.5f};  // on the parent, 0..1
    platform::Vector2 position{0, 0};      // from the anchor, in canvas units
    platform::Vector2 size{100, 40};
    int fontSize = 24;
    platform::Color colour = platform::colors::white;
    platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter;
};
// Labels never catch a tap: the control under them gets it.
platform::Text& label(platform::Scene& scene, platform::Transform& parent, const LabelDef& def);

// A button with a caption (none when empty, sized to the button's height).
struct ButtonDef {
    std::string name = "Button";
    std::string caption{};
    platform::Vector2 anchor{0.5f, 0.5f};  // on the parent, 0..1
    platform::Vector2 position{0, 0};      // from the anchor, in canvas units
    platform::Vector2 size{320, 70};
    platform::Color colour = platform::colors::white;
    // A click calls `method` of target by name; no target: the click calls nothing. A method the
    // target does not register refuses the scene, with one line naming scene, control and method.
    platform::Component* target = nullptr;
    std::string method{};
};
platform::Button& button(platform::Scene& scene, platform::Transform& parent, const ButtonDef& def);
// A screen's title bar at the top of `root`: its title in the middle and a Back control on the
// left that calls `method` of `target`.
platform::GameObject& titleBar(platform::Scene& scene, platform::Transform& root, const std::string& title,
                               const platform::Color& colour, platform::Component& target,
                               const std::string& method);
// A star picture.
platform::Image& star(platform::Scene& scene, const std::string& name, platform::Transform& parent,
                      platform::Vector2 position, float size, const platform::Color& colour);

}  // namespace topple::kit
