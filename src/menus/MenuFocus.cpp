// Reachable means a tap at the control's centre would land on it: what an overlay or a panel
// covers is skipped, so the focus never goes where the pointer could not.
#include "menus/MenuFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UISystem.h"

namespace topple {

using namespace platform;

namespace {
constexpr float ringWidth = 4;

bool within(const GameObject* o, const GameObject& ancestor) {
    for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

ScrollRect* scrollAround(const GameObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (auto* s = t->gameObject().getComponent<ScrollRect>()) return s;
    return nullptr;
}

Vector2 centre(const Rect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool reachable(Button& b) {
    GameObject& o = b.gameObject();
    if (!b.interactable || !b.isActiveAndEnabled() || !b.rectTransform()) return false;
    // A list's cells count while the list itself can be reached: the focus scrolls them into view.
    if (ScrollRect* s = scrollAround(o))
        return within(UISystem::raycast(centre(s->viewScreenRect())), s->gameObject());
    return within(UISystem::raycast(centre(b.rectTransform()->screenRect())), o);
}

std::vector<Button*> liveButtons() {
    std::vector<Button*> all;
    for (Scene* scene : {&SceneManager::activeScene(), &SceneManager::persistentScene()})
        for (Button* b : scene->findObjectsOfType<Button>()) all.push_back(b);
    return all;
}

bool anyDown(std::initializer_list<Key> keys) {
    return std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::getKeyDown(k); });
}
}  // namespace

MenuFocus::MenuFocus(const MenuFocus& other) : Cloneable(other), enabledWhen(other.enabledWhen) {}

std::vector<Button*> MenuFocus::reachable() {
    std::vector<Button*> out;
    for (Button* b : liveButtons())
        if (topple::reachable(*b)) out.push_back(b);
    std::vector<std::pair<Rect, Button*>> placed;
    for (Button* b : out) placed.push_back({b->rectTransform()->screenRect(), b});
    // One row: centres closer in height than half the smaller control.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        const float ay = centre(a.first).y, by = centre(b.first).y;
        if (std::abs(ay - by) > 0.5f * std::min(a.first.height, b.first.height)) return ay > by;
        return a.first.x < b.first.x;
    });
    out.clear();
    for (const auto& p : placed) out.push_back(p.second);
    return out;
}

Button* MenuFocus::focused() const {
    return focused_;
}

std::string MenuFocus::focusedPath() const {
    return focused_ ? focused_->gameObject().path() : std::string();
}

MenuFocus* MenuFocus::current() {
    return SceneManager::findObjectOfType<MenuFocus>();
}

void MenuFocus::move(int dx, int dy) {
    const std::vector<Button*> order = reachable();
    if (order.empty()) {
        focused_ = nullptr;
        return;
    }
    auto at = std::find(order.begin(), order.end(), focused_);
    if (at == order.end()) {
        focused_ = order.front();  // the first key press only shows where the focus is
    } else if (dy == 0) {
        const long i = (at - order.begin()) + (dx > 0 ? 1 : -1);
        if (i >= 0 && i < static_cast<long>(order.size())) focused_ = order[static_cast<std::size_t>(i)];
    } else {
        // Up and down: the nearest control in that direction, a step aside weighing more than a
        // step along, so a column is followed where there is one. A control that lies under
        // part of the focused one is not aside at all, so a row split in two below a wide
        // control is not passed over; among such, the nearer centre wins.
        const Rect fromRect = focused_->rectTransform()->screenRect();
        const Vector2 from = centre(fromRect);
        Button* best = nullptr;
        float bestCost = 0;
        for (Button* b : order) {
            const Rect toRect = b->rectTransform()->screenRect();
            const Vector2 to = centre(toRect);
            const float along = (to.y - from.y) * static_cast<float>(dy);
            if (along < 1) continue;
            const float gap = std::max(
                {0.0f, toRect.x - (fromRect.x + fromRect.width), fromRect.x - (toRect.x + toRect.width)});
            const float cost = along + 3 * gap + 0.1f * std::abs(to.x - from.x);
            if (!best || cost < bestCost) best = b, bestCost = cost;
        }
        if (best) focused_ = best;
    }
    if (focused_) keepInView(*focused_);
}

void MenuFocus::keepInView(Button& button) {
    ScrollRect* s = scrollAround(button.gameObject());
    if (!s) return;
    s->velocity = Vector2(0.0f);  // the keys take over from a drag that still carries on
    const Rect view = s->viewScreenRect(), r = button.rectTransform()->screenRect();
    const Canvas* canvas = nullptr;
    for (const Transform* t = &s->gameObject().transform(); t && !canvas; t = t->parent())
        canvas = t->gameObject().getComponent<Canvas>();
    const float scale = canvas ? std::max(0.01f, canvas->scaleFactor()) : 1.0f;
    const float margin = r.height * 0.25f;
    if (r.y < view.y + margin)
        s->scrollBy({0, (view.y + margin - r.y) / scale});
    else if (r.y + r.height > view.y + view.height - margin)
        s->scrollBy({0, -((r.y + r.height) - (view.y + view.height - margin)) / scale});
}

void MenuFocus::update() {
    const bool enabled = !enabledWhen || enabledWhen();
    // A control that has gone (its scene, its panel) takes the focus with it.
    if (focused_) {
        const auto live = liveButtons();
        if (std::find(live.begin(), live.end(), focused_) == live.end() || !topple::reachable(*focused_))
            focused_ = nullptr;
    }
    if (enabled) {
        if (anyDown({Key::DownArrow, Key::PadDown})) move(0, -1);
        if (anyDown({Key::UpArrow, Key::PadUp})) move(0, 1);
        if (anyDown({Key::RightArrow, Key::PadRight, Key::Tab})) move(1, 0);
        if (anyDown({Key::LeftArrow, Key::PadLeft})) move(-1, 0);
        if (anyDown({Key::Return, Key::PadA})) {
            if (focused_)
                focused_->click();
            else
                move(1, 0);
        }
    }
    showRing(enabled && focused_ && Input::lastDevice() != Input::Device::Pointer);
}

void MenuFocus::showRing(bool show) {
    ringShown_ = show;
    if (!show) {
        if (ring_) ring_->setActive(false);
        return;
    }
    if (!ring_) {
        // Its own canvas, drawn over every other, in screen pixels from the screen's bottom edge:
        // the rectangles it frames already stand above the banner's room.
        ring_ = &gameObject().scene().createObject("FocusRing");
        auto& canvas = ring_->addComponent<Canvas>();
        canvas.sortingOrder = 1000;
        canvas.ignoreBottomInset = true;
        ring_->addComponent<RectTransform>().stretch();
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
            GameObject& bar = gameObject().scene().createObject(side, &ring_->transform());
            auto& r = bar.addComponent<RectTransform>();
            r.anchorMin = r.anchorMax = {0, 0};
            r.pivot = {0, 0};
            auto& image = bar.addComponent<Image>();
            image.color = {1.0f, 0.86f, 0.25f, 1};
            image.raycastTarget = false;
        }
    }
    ring_->setActive(true);
    const float scale = std::max(0.01f, ring_->getComponent<Canvas>()->scaleFactor());
    Rect r = focused_->rectTransform()->screenRect();
    r = {r.x / scale - ringWidth, r.y / scale - ringWidth, r.width / scale + 2 * ringWidth,
         r.height / scale + 2 * ringWidth};
    const Rect sides[] = {{r.x, r.y + r.height - ringWidth, r.width, ringWidth},
                          {r.x, r.y, r.width, ringWidth},
                          {r.x, r.y, ringWidth, r.height},
                          {r.x + r.width - ringWidth, r.y, ringWidth, r.height}};
    for (int i = 0; i < 4; ++i) {
        auto* rt = ring_->transform()
                       .children()[static_cast<std::size_t>(i)]
                       ->gameObject()
                       .getComponent<RectTransform>();
        rt->anchoredPosition = {sides[i].x, sides[i].y};
        rt->sizeDelta = {sides[i].width, sides[i].height};
    }
}

void MenuFocus::onDestroy() {
    ring_ = nullptr;  // it goes with the scene
}

}  // namespace topple
