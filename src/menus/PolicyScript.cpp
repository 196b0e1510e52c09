// What the policy says is the scene's text; the script only leads home.
#include "menus/PolicyScript.h"

#include "platform/core/SceneManager.h"

namespace topple {

PolicyScript::PolicyScript() {
    registerMethod("goParameters", &PolicyScript::goParameters);
}

void PolicyScript::goParameters() {
    platform::SceneManager::loadScene("HomeSene");
}

}  // namespace topple
