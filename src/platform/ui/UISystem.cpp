// The interface pass: layout, then the pointer against the controls top-most first, then clicks.
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace platform {

// A control in drawing order, with what hit testing needs.
struct UINode {
    GameObject* object;
    const Canvas* canvas;
    Rect rect;
    std::optional<Rect> clip;
    float scale;
    std::vector<const Graphic*> graphics;  // enabled ones
    Button* button = nullptr;              // the first enabled one
    bool catches = false;                  // a raycast target or a button
};

namespace {
// The running application's, published the way components publish themselves.
const Instance<UISystem> running;

std::vector<Canvas*> rootCanvases() {
    std::vector<Canvas*> out;
    if (!Application::exists()) return out;
    for (const Scene* scene : {&SceneManager::persistentScene(), &SceneManager::activeScene()})
        for (Canvas* c : scene->findObjectsOfType<Canvas>())
            if (c->enabled() && c->isRootCanvas()) out.push_back(c);
    // Sort order first; equal orders keep load order, the later canvas on top.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// What a component is to the walks below. That follows from its class alone, so each class is
// asked once (with dynamic_cast, in the walks' order of preference) and then known by its type.
enum class Part : std::uint8_t { Other, Graphic, Button, ScrollRect };
Part partOf(const Component& c) {
    struct Known {
        const std::type_info* type;
        Part part;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(c);
    for (const Known& k : known)
        if (k.type == type) return k.part;
    const Part part = dynamic_cast<const Graphic*>(&c)      ? Part::Graphic
                      : dynamic_cast<const Button*>(&c)     ? Part::Button
                      : dynamic_cast<const ScrollRect*>(&c) ? Part::ScrollRect
                                                            : Part::Other;
    known.push_back({type, part});
    return part;
}

// Apart with a gap: a rectangle that only touches the clip's edge can still be hit on it.
bool outside(const Rect& r, const Rect& clip) {
    return r.x > clip.x + clip.width || r.x + r.width < clip.x || r.y > clip.y + clip.height ||
           r.y + r.height < clip.y;
}

// Rectangles are resolved top-down in canvas units as the walk descends, one step per control;
// each object's components are looked at once.
void walk(GameObject& o, const Canvas& canvas, float scale, Rect parent, std::optional<Rect> clip,
          std::vector<UINode>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    // getComponent keeps its answers: a bare layout box is known at once to draw and catch nothing.
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (rt && &o != &canvas.gameObject()) parent = rt->resolveIn(parent);
    const Rect rect{parent.x * scale, parent.y * scale, parent.width * scale, parent.height * scale};
    // A control wholly outside the scroll view that clips it neither shows nor catches, so it is
    // not listed (most of a long list's cells); its children, which may lie elsewhere, are walked.
    const bool clippedAway = rt && clip && outside(rect, *clip);
    const bool parts =
        clippedAway ? o.getComponent<ScrollRect>() != nullptr
                    : o.getComponent<Graphic>() || o.getComponent<Button>() || o.getComponent<ScrollRect>();
    const ScrollRect* scroll = nullptr;
    UINode node{&o, &canvas, rect, clip, scale, {}, nullptr, false};
    for (size_t k = 0; parts && k < o.components().size(); ++k) {
        Component* component = o.components()[k].get();
        if (component == rt) continue;
        switch (partOf(*component)) {
            case Part::Graphic:
                if (auto* g = static_cast<Graphic*>(component); g->enabled() && !clippedAway) {
                    node.graphics.push_back(g);
                    node.catches = node.catches || g->raycastTarget;
                }
                break;
            case Part::Button: {
                auto* b = static_cast<Button*>(component);
                if (clippedAway) break;
                if (b->enabled() && !node.button) node.button = b;
                node.catches = node.catches || b->enabled();
                break;
            }
            case Part::ScrollRect:
                if (auto* sr = static_cast<ScrollRect*>(component); sr->enabled() && !scroll) scroll = sr;
                break;
            case Part::Other:
                break;
        }
    }
    if (rt && !clippedAway) out.push_back(std::move(node));
    // A scroll view clips its descendants to its viewport.
    if (scroll) {
        const Rect view = scroll->viewScreenRect();
        clip = clip ? clip->intersect(view) : view;
    }
    for (Transform* child : o.transform().children())
        walk(child->gameObject(), canvas, scale, parent, clip, out);
}

// The same walk for a hit test: the top-most catching control under `p` is the last one the
// walk meets there, so nothing is listed and a control's components are looked at only when
// its rectangle is under the point.
void hitWalk(GameObject& o, const GameObject& root, float scale, Rect parent, std::optional<Rect> clip,
             Vector2 p, GameObject*& hit) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (rt) {
        if (&o != &root) parent = rt->resolveIn(parent);
        const Rect rect{parent.x * scale, parent.y * scale, parent.width * scale, parent.height * scale};
        if (rect.contains(p) && (!clip || clip->contains(p)) &&
            (o.getComponent<Graphic>() || o.getComponent<Button>())) {
            bool catches = false;
            for (size_t k = 0; !catches && k < o.components().size(); ++k) {
                Component* component = o.components()[k].get();
                if (component == rt) continue;
                const Part part = partOf(*component);
                if (part == Part::Graphic)
                    catches = component->enabled() && static_cast<Graphic*>(component)->raycastTarget;
                else if (part == Part::Button)
                    catches = component->enabled();
            }
            if (catches) hit = &o;
        }
    }
    if (o.getComponent<ScrollRect>()) {
        for (const ScrollRect* s : o.getComponents<ScrollRect>())
            if (s->enabled()) {
                const Rect view = s->viewScreenRect();
                clip = clip ? clip->intersect(view) : view;
                break;
            }
    }
    for (Transform* child : o.transform().children())
        hitWalk(child->gameObject(), root, scale, parent, clip, p, hit);
}

std::vector<UINode> nodes() {
    // The interface changes little from frame to frame: room for last time's count saves the
    // list growing step by step every frame.
    thread_local std::size_t lastCount = 0;
    std::vector<UINode> out;
    out.reserve(lastCount);
    for (Canvas* c : rootCanvases()) {
        walk(c->gameObject(), *c, c->scaleFactor(), c->layoutRect(), std::nullopt, out);
    }
    lastCount = out.size();
    return out;
}

const UINode* topmostAt(const std::vector<UINode>& list, Vector2 p) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->catches && it->rect.contains(p) && (!it->clip || it->clip->contains(p))) return &*it;
    return nullptr;
}

// The nearest enabled component of type T on the object or above it.
template <class T>
T* inParents(GameObject* o) {
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>(); c && c->enabled()) return c;
    return nullptr;
}

// A component remembered across frames is used only if it is still on a live object this frame.
template <class T>
bool stillThere(const std::vector<UINode>& list, const T* c, std::uint32_t objectId) {
    if (!c) return false;
    for (const UINode& n : list)
        if (n.object->id() == objectId)
            for (const T* x : n.object->getComponents<T>())
                if (x == c) return true;
    return false;
}
}  // namespace

UISystem::UISystem() {
    running.publish(*this);
    ImmediateGui::beginFrame();  // nothing left over from an earlier application
}

void UISystem::beginFrame() {
    ImmediateGui::beginFrame();
}

UISystem::~UISystem() {
    running.withdraw(*this);
}

UISystem* UISystem::current() {
    return running.get();
}

namespace {
std::vector<UIDrawItem> drawItems(const std::vector<UINode>& list) {
    std::vector<UIDrawItem> items;
    for (const UINode& n : list)
        for (const Graphic* g : n.graphics) items.push_back({n.object, g, n.canvas, n.rect, n.clip, n.scale});
    return items;
}
}  // namespace

std::vector<UIDrawItem> UISystem::collect() {
    return drawItems(nodes());
}

GameObject* UISystem::raycast(Vector2 screen) {
    GameObject* hit = nullptr;
    for (Canvas* c : rootCanvases())
        hitWalk(c->gameObject(), c->gameObject(), c->scaleFactor(), c->layoutRect(), std::nullopt, screen,
                hit);
    return hit;
}

bool UISystem::pointerOverUI() {
    return raycast(Input::mousePosition()) != nullptr;
}

void UISystem::sceneUnloading(Scene&) {
    held_.reset();
    drawList_.clear();
}

void UISystem::applyLayout() {
    if (!Application::exists()) return;
    // Objects are kept in creation order, parents before their children.
    for (const Scene* scene : {&SceneManager::persistentScene(), &SceneManager::activeScene()})
        for (LayoutGroup* g : scene->findObjectsOfType<LayoutGroup>())
            if (g->enabled()) g->arrange();
}

void UISystem::interfacePass() {
    applyLayout();
    auto list = nodes();
    // A click or a scroll may change what is where; only then is the interface walked again.
    if (handlePointer(list)) list = nodes();
    drawList_ = drawItems(list);
}

bool UISystem::handlePointer(const std::vector<UINode>& list) {
    bool changed = false;
    for (const UINode& n : list)
        if (n.button) n.button->hovered_ = n.button->pressed_ = false;

    const Vector2 p = Input::mousePosition();
    const UINode* hit = topmostAt(list, p);
    Button* under = hit ? inParents<Button>(hit->object) : nullptr;
    if (under && !under->interactable) under = nullptr;
    if (under) under->hovered_ = true;

    if (held_) {
        if (!stillThere(list, held_->button, held_->buttonObject)) held_->button = nullptr;
        if (!stillThere(list, held_->scroll, held_->scrollObject)) held_->scroll = nullptr;
    }

    if (Input::getMouseButtonDown(0)) {
        Held h;
        h.button = under;
        h.buttonObject = under ? under->gameObject().id() : 0;
        h.scroll = hit ? inParents<ScrollRect>(hit->object) : nullptr;
        h.scrollObject = h.scroll ? h.scroll->gameObject().id() : 0;
        h.pressAt = h.last = p;
        // A finger on a list that still moves stops it.
        if (h.scroll) h.scroll->velocity = Vector2(0.0f);
        held_ = h;
    }

    if (held_ && held_->scroll) {
        // Past the threshold a press becomes a drag of the scroll view and no longer clicks.
        if (!held_->dragging && glm::length(p - held_->pressAt) > dragThreshold) held_->dragging = true;
        if (held_->dragging) {
            const Vector2 moved = p - held_->last;
            const auto* rt = held_->scroll->gameObject().getComponent<RectTransform>();
            const float scale = rt ? rt->scaleFactor() : 1.0f;
            held_->scroll->dragBy(Vector2(-moved.x, moved.y) / scale, Time::unscaledDeltaTime());
            changed = changed || moved != Vector2(0.0f);
        }
        held_->last = p;
    }
    if (held_ && held_->button && !held_->dragging && held_->button == under) held_->button->pressed_ = true;

    if (Input::getMouseButtonUp(0) && held_) {
        if (held_->scroll && held_->dragging) held_->scroll->endDrag();
        Button* pressedOn = held_->dragging ? nullptr : held_->button;
        held_.reset();
        if (pressedOn && pressedOn == under) changed = pressedOn->click() || changed;
    }

    if (const Vector2 wheel = Input::mouseScrollDelta(); wheel.y != 0.0f || wheel.x != 0.0f)
        if (ScrollRect* s = hit ? inParents<ScrollRect>(hit->object) : nullptr) {
            s->velocity = Vector2(0.0f);
            s->scrollBy(Vector2(wheel.x, -wheel.y) * s->scrollSensitivity);
            changed = true;
        }
    return changed;
}

namespace {
nlohmann::json rectJson(const Rect& r) {
    return nlohmann::json::array({r.x, r.y, r.width, r.height});
}

// What shows of a control: its rectangle inside the scroll view that clips it, if any.
std::optional<Rect> shown(const UINode& n) {
    const Rect r = n.clip ? n.rect.intersect(*n.clip) : n.rect;
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    return r;
}

// A control's caption: the first text on it or under it.
std::string captionOf(const GameObject& o) {
    if (const Text* t = o.getComponent<Text>(); t && t->enabled()) return t->text;
    for (const Transform* child : o.transform().children())
        if (child->gameObject().activeSelf()) {
            std::string c = captionOf(child->gameObject());
            if (!c.empty()) return c;
        }
    return "";
}
}  // namespace

nlohmann::json UISystem::layoutReport() {
    nlohmann::json ui;
    ui["size"] = {Screen::width(), Screen::height()};
    const std::optional<Rect> banner = Canvas::banner();
    ui["banner"] = banner ? rectJson(*banner) : nlohmann::json(nullptr);
    nlohmann::json controls = nlohmann::json::array(), texts = nlohmann::json::array();
    // "order" is the place in drawing order, back to front, as in drawList(): whether a control
    // covers a text depends on which of the two is drawn later.
    const std::vector<UINode> list = nodes();
    std::size_t order = 0;
    for (std::size_t k = 0; k < list.size(); order += list[k].graphics.size(), ++k) {
        const UINode& n = list[k];
        const std::optional<Rect> r = shown(n);
        if (!r) continue;
        if (n.button)
            controls.push_back({{"path", n.object->path()},
                                {"caption", captionOf(*n.object)},
                                {"rect", rectJson(*r)},
                                {"interactable", n.button->interactable},
                                {"order", order}});
        for (const Graphic* g : n.graphics)
            if (const auto* t = dynamic_cast<const Text*>(g); t && !t->text.empty() && t->color.a > 0.0f)
                texts.push_back({{"path", n.object->path()},
                                 {"text", t->text},
                                 {"rect", rectJson(*r)},
                                 {"order", order}});
    }
    ui["controls"] = std::move(controls);
    ui["texts"] = std::move(texts);
    return ui;
}

void UISystem::report(nlohmann::json& report) const {
    report["ui"] = layoutReport();
}

}  // namespace platform
