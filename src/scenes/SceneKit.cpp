// Scene building blocks shared by the game's scenes.
#include "scenes/SceneKit.h"

#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace topple::kit {

using namespace platform;

// Collider and mesh get the same size, so what is seen is what is hit. The place goes through
// setPosition, while decoration() uses setLocalPosition: the same numbers under a moved parent
// need not mean the same spot.
GameObject& solidBox(Scene& scene, const std::string& name, Transform* parent, const Vector3& position,
                     const Vector3& size, const Color& colour) {
    GameObject& o = scene.createObject(name, parent);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>(size);
    auto& mesh = o.addComponent<MeshRenderer>();
    mesh.setBox(size);
    mesh.material.colour = colour;
    return o;
}

GameObject& decoration(Scene& scene, const std::string& name, Transform* parent, const Vector3& localPosition,
                       const Vector3& size, const Color& colour, MeshShape shape) {
    GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(localPosition);
    auto& mesh = o.addComponent<MeshRenderer>();
    // A size of {2, 3, 5} gives a cylinder or cone of radius 1 and height 3; its z is ignored. Any
    // shape without a case of its own is drawn as a box.
    switch (shape) {
        case MeshShape::Sphere:
            mesh.setEllipsoid(size);
            break;
        case MeshShape::Cylinder:
            mesh.setCylinder(size.x * 0.5f, size.y);
            break;
        case MeshShape::Cone:
            mesh.setCone(size.x * 0.5f, size.y);
            break;
        default:
            mesh.setBox(size);
            break;
    }
    mesh.material.colour = colour;
    return o;
}

GameObject& canvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject& o = scene.createObject(name);
    auto& c = o.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    // The whole 600 x 1000 layout fits any window; a wider or taller one gives room beside it.
    c.scaleMode = Canvas::ScaleMode::Expand;
    // In a 1200 x 1600 window the width would allow a scale of 2 but the height only 1.6, so 1.6
    // is used and the layout takes 960 of the 1200 across.
    c.referenceResolution = {600.0f, 1000.0f};
    o.addComponent<RectTransform>().stretch();
    return o;
}

// Both anchors are the same point, so sizeDelta is the size itself and does not follow the
// parent's. With the pivot in the middle, `position` places the rectangle's centre, not a corner.
// It adds the RectTransform, so call it once for an object.
RectTransform& rect(GameObject& object, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& r = object.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

// The Image is left with its default raycastTarget; a panel that must let taps through has to
// clear it, as ReplayBar does.
GameObject& panel(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                  Vector2 size, const Color& colour) {
    GameObject& o = scene.createObject(name, &parent);
    rect(o, anchor, position, size);
    o.addComponent<Image>().color = colour;
    return o;
}

// Stretched rather than given a size, so it keeps covering the parent when that changes shape.
GameObject& overlay(Scene& scene, const std::string& name, Transform& parent, const Color& colour) {
    GameObject& o = scene.createObject(name, &parent);
    o.addComponent<RectTransform>().stretch();
    o.addComponent<Image>().color = colour;
    return o;
}

Text& label(Scene& scene, Transform& parent, const LabelDef& def) {
    GameObject& o = scene.createObject(def.name, &parent);
    rect(o, def.anchor, def.position, def.size);
    auto& t = o.addComponent<Text>(def.text);
    t.fontSize = def.fontSize;
    t.color = def.colour;
    t.alignment = def.alignment;
    t.raycastTarget = false;  // labels never swallow a tap
    return t;
}

// The methods are bound by name, so renaming one shows up only when the scene is built. A refused
// control is still created and returned, with nothing bound to its click.
Button& button(Scene& scene, Transform& parent, const ButtonDef& def) {
    GameObject& o = panel(scene, def.name, parent, def.anchor, def.position, def.size, def.colour);
    auto& b = o.addComponent<Button>();
    if (def.target) {
        // A control that would do nothing when tapped is a fault of the scene, not a quiet no-op.
        if (def.target->hasMethod(def.method))
            b.onClick.bind(*def.target, def.method);
        else
            scene.refuse("control '" + o.path() + "' is bound to '" + def.method + "', which " +
                         def.target->typeName() + " does not register");
    }
    // The font is 45% of the height, cut to a whole number: 70 gives 31 and 54 gives 24. The width
    // plays no part, so a long caption needs a wider button.
    if (!def.caption.empty())
        label(scene, o.transform(),
              {.text = def.caption, .size = def.size, .fontSize = static_cast<int>(def.size.y * 0.45f)});
    return b;
}

// Placed from the parent's centre, in a square of `size`. It takes no taps, so a star laid over a
// control does not block it.
Image& star(Scene& scene, const std::string& name, Transform& parent, Vector2 position, float size,
            const Color& colour) {
    GameObject& o = scene.createObject(name, &parent);
    rect(o, {0.5f, 0.5f}, position, {size, size});
    auto& image = o.addComponent<Image>();
    image.sprite = "star";
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

GameObject& titleBar(Scene& scene, Transform& root, const std::string& title, const Color& colour,
                     Component& target, const std::string& method) {
    const Color ink{0.12f, 0.14f, 0.20f, 1};
    // Hung from the middle of the top edge: the centre is 46 down and the bar 72 high, so it
    // covers 10 to 82 units below the top.
    GameObject& bar = panel(scene, "TopBar", root, {0.5f, 1}, {0, -46}, {580, 72}, colour);
    label(scene, bar.transform(),
          {.name = "Title", .text = title, .size = {300, 60}, .fontSize = 38, .colour = ink});
    // Measured from the bar's centre, the button spans -282 to -170: 8 units inside the bar's left
    // end at -290, and 20 clear of the title, which starts at -150. Widening either one uses up
    // that gap.
    button(scene, bar.transform(),
           {.name = "BackButton",
            .caption = "Back",
            .position = {-226, 0},
            .size = {112, 54},
            .colour = {0.32f, 0.36f, 0.44f, 1},
            .target = &target,
            .method = method});
    return bar;
}

}  // namespace topple::kit
