// The controls keep their look while guarded: a panel that flickered grey for 0.4 s would read
// as broken. A press that began while they were guarded never becomes a click (the interface
// remembers what a press began on), so a press from before the panel appeared cannot either.
#include "menus/TapGuard.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace topple {

namespace {
void buttonsUnder(platform::GameObject& o, std::vector<platform::Button*>& out) {
    if (auto* b = o.getComponent<platform::Button>()) out.push_back(b);
    for (platform::Transform* child : o.transform().children()) buttonsUnder(child->gameObject(), out);
}
}  // namespace

void TapGuard::onEnable() {
    since_ = platform::Time::unscaledTime();
    guarding_ = true;
    hold();
}

void TapGuard::update() {
    if (!guarding_) return;
    if (platform::Time::unscaledTime() - since_ >= seconds) {
        release();
        return;
    }
    hold();  // a control that showed meanwhile (the video offer) is held too
}

void TapGuard::onDisable() {
    release();
}

void TapGuard::hold() {
    std::vector<platform::Button*> buttons;
    buttonsUnder(gameObject(), buttons);
    for (platform::Button* b : buttons) {
        if (std::any_of(held_.begin(), held_.end(), [b](const Held& h) { return h.button == b; })) continue;
        held_.push_back({b, b->interactable, b->colors.disabled});
        b->colors.disabled = b->colors.normal;
        b->interactable = false;
    }
}

void TapGuard::release() {
    for (const Held& h : held_) {
        h.button->interactable = h.interactable;
        h.button->colors.disabled = h.disabled;
    }
    held_.clear();
    guarding_ = false;
}

}  // namespace topple
