// The interface pass: layout, then the pointer against the controls top-most first, then clicks.
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace platform {
namespace {
UISystem* currentSystem = nullptr;

// A control in drawing order, with what hit testing needs.
struct Node {
    GameObject* object;
    const Canvas* canvas;
    Rect rect;
    std::optional<Rect> clip;
    float scale;
};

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

void walk(GameObject& o, const Canvas& canvas, float scale, std::optional<Rect> clip, std::vector<Node>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (rt) out.push_back({&o, &canvas, rt->screenRect(), clip, scale});
    // A scroll view clips its descendants to its viewport.
    if (const auto* scroll = o.getComponent<ScrollRect>(); scroll && scroll->enabled()) {
        const Rect view = scroll->viewScreenRect();
        clip = clip ? clip->intersect(view) : view;
    }
    for (Transform* child : o.transform().children()) walk(child->gameObject(), canvas, scale, clip, out);
}

std::vector<Node> nodes() {
    std::vector<Node> out;
    for (Canvas* c : rootCanvases()) walk(c->gameObject(), *c, c->scaleFactor(), std::nullopt, out);
    return out;
}

bool catchesPointer(const GameObject& o) {
    for (const Graphic* g : o.getComponents<Graphic>())
        if (g->enabled() && g->raycastTarget) return true;
    const Button* b = o.getComponent<Button>();
    return b && b->enabled();
}

const Node* topmostAt(const std::vector<Node>& list, Vector2 p) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->rect.contains(p) && (!it->clip || it->clip->contains(p)) && catchesPointer(*it->object)) return &*it;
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
bool stillThere(const std::vector<Node>& list, const T* c, std::uint32_t objectId) {
    if (!c) return false;
    for (const Node& n : list)
        if (n.object->id() == objectId)
            for (const T* x : n.object->getComponents<T>())
                if (x == c) return true;
    return false;
}
}  // namespace

UISystem::UISystem() { currentSystem = this; }

UISystem::~UISystem() {
    if (currentSystem == this) currentSystem = nullptr;
}

UISystem* UISystem::current() { return currentSystem; }

std::vector<UIDrawItem> UISystem::collect() {
    std::vector<UIDrawItem> items;
    for (const Node& n : nodes())
        for (const Graphic* g : n.object->getComponents<Graphic>())
            if (g->enabled()) items.push_back({n.object, g, n.canvas, n.rect, n.clip, n.scale});
    return items;
}

GameObject* UISystem::raycast(Vector2 screen) {
    const auto list = nodes();
    const Node* hit = topmostAt(list, screen);
    return hit ? hit->object : nullptr;
}

bool UISystem::pointerOverUI() { return raycast(Input::mousePosition()) != nullptr; }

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
    handlePointer();
    drawList_ = collect();
}

void UISystem::handlePointer() {
    const auto list = nodes();
    for (const Node& n : list)
        for (Button* b : n.object->getComponents<Button>()) b->hovered_ = b->pressed_ = false;

    const Vector2 p = Input::mousePosition();
    const Node* hit = topmostAt(list, p);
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
        held_ = h;
    }

    if (held_ && held_->scroll) {
        // Past the threshold a press becomes a drag of the scroll view and no longer clicks.
        if (!held_->dragging && glm::length(p - held_->pressAt) > dragThreshold) held_->dragging = true;
        if (held_->dragging) {
            const Vector2 moved = p - held_->last;
            const auto* rt = held_->scroll->gameObject().getComponent<RectTransform>();
            const float scale = rt ? rt->scaleFactor() : 1.0f;
            held_->scroll->scrollBy(Vector2(-moved.x, moved.y) / scale);
        }
        held_->last = p;
    }
    if (held_ && held_->button && !held_->dragging && held_->button == under) held_->button->pressed_ = true;

    if (Input::getMouseButtonUp(0) && held_) {
        Button* pressedOn = held_->dragging ? nullptr : held_->button;
        held_.reset();
        if (pressedOn && pressedOn == under) pressedOn->click();
    }

    if (const Vector2 wheel = Input::mouseScrollDelta(); wheel.y != 0.0f || wheel.x != 0.0f)
        if (ScrollRect* s = hit ? inParents<ScrollRect>(hit->object) : nullptr)
            s->scrollBy(Vector2(wheel.x, -wheel.y) * s->scrollSensitivity);
}

}  // namespace platform
