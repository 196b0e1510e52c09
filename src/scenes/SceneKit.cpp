// Scene building blocks shared by the game's scenes.
#include "scenes/SceneKit.h"

#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace topple::kit {

using namespace platform;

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
    c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {600.0f, 1000.0f};
    c.matchWidthOrHeight = 0.5f;
    o.addComponent<RectTransform>().stretch();
    return o;
}

RectTransform& rect(GameObject& object, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& r = object.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

GameObject& panel(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                  Vector2 size, const Color& colour) {
    GameObject& o = scene.createObject(name, &parent);
    rect(o, anchor, position, size);
    o.addComponent<Image>().color = colour;
    return o;
}

GameObject& overlay(Scene& scene, const std::string& name, Transform& parent, const Color& colour) {
    GameObject& o = scene.createObject(name, &parent);
    o.addComponent<RectTransform>().stretch();
    o.addComponent<Image>().color = colour;
    return o;
}

Text& label(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
            Vector2 size, const std::string& text, int fontSize, const Color& colour, TextAnchor alignment) {
    GameObject& o = scene.createObject(name, &parent);
    rect(o, anchor, position, size);
    auto& t = o.addComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = colour;
    t.alignment = alignment;
    t.raycastTarget = false;  // labels never swallow a tap
    return t;
}

Button& button(Scene& scene, const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
               Vector2 size, const std::string& caption, const Color& colour, Component& target,
               const std::string& method) {
    GameObject& o = panel(scene, name, parent, anchor, position, size, colour);
    auto& b = o.addComponent<Button>();
    b.onClick.bind(target, method);
    if (!caption.empty())
        label(scene, "Text", o.transform(), {0.5f, 0.5f}, {0, 0}, size, caption,
              static_cast<int>(size.y * 0.45f), colors::white);
    return b;
}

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

}  // namespace topple::kit
