// The order matters: what the player sees on top goes first, so one press never does two things.
#include "menus/BackKey.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/services/AdService.h"
#include "platform/services/ServiceOverlay.h"

namespace topple {

using namespace platform;

BackKey::BackKey() = default;

void BackKey::update() {
    // The pad's B goes back and its Start pauses, which on a screen without play is going back too.
    if (Input::getKeyDown(Key::Escape) || Input::getKeyDown(Key::PadB) || Input::getKeyDown(Key::PadStart))
        back();
}

bool BackKey::back() {
    // The video's close control says what Escape does: skip, or close once the reward is earned.
    if (AdService* ads = AdService::current(); ads && ads->videoShowing()) {
        ads->closeVideo();
        return true;
    }
    // A service's screen (achievements, leaderboards, the rating dialogue): the newest first.
    for (Scene* scene : {&SceneManager::activeScene(), &SceneManager::persistentScene()}) {
        auto overlays = scene->findObjectsOfType<ServiceOverlay>();
        for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
            // A notice goes by itself and takes no input: Escape is not spent on it.
            if ((*it)->gameObject().activeInHierarchy() && (*it)->lifetimeSeconds <= 0) {
                (*it)->close();
                return true;
            }
    }
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (it->object && it->object->activeInHierarchy()) {
            if (it->close) it->close();
            return true;
        }
    if (action) {
        action();
        return true;
    }
    return target && !method.empty() && target->callMethod(method);
}

}  // namespace topple
