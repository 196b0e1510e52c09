// Event listeners; bound methods are checked for a living target before each call.
#include "platform/ui/UIEvent.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

namespace platform {
namespace {
// A binding holds a bare pointer (scenes own their components); before calling through it, make
// sure the component still belongs to a live object of a loaded scene. Clicks are rare, so a scan is cheap.
bool alive(const Component* target, std::uint32_t objectId) {
    if (!Application::exists()) return false;
    for (const Scene* scene : {&SceneManager::persistentScene(), &SceneManager::activeScene()})
        for (const auto& o : scene->objects())
            if (o->id() == objectId && !o->isDestroyed())
                for (const auto& c : o->components())
                    if (c.get() == target) return true;
    return false;
}
}  // namespace

void UIEvent::addListener(std::function<void()> listener) {
    if (listener) listeners_.push_back({std::move(listener), nullptr, 0, {}});
}

bool UIEvent::bind(Component& target, std::string method) {
    if (!target.hasMethod(method)) {
        Log::error("bind: " + target.typeName() + " on '" + target.gameObject().path() + "' has no method '" +
                   method + "'");
        return false;
    }
    listeners_.push_back({nullptr, &target, target.gameObject().id(), std::move(method)});
    return true;
}

void UIEvent::removeAllListeners() { listeners_.clear(); }

void UIEvent::invoke() const {
    // A listener may add or remove listeners of this very event; run the ones present now.
    const std::vector<Listener> now = listeners_;
    for (const auto& l : now) {
        if (l.call) {
            l.call();
        } else if (alive(l.target, l.targetObjectId)) {
            l.target->callMethod(l.method);
        } else {
            Log::error("click: the component bound to '" + l.method + "' is gone");
        }
    }
}

}  // namespace platform
