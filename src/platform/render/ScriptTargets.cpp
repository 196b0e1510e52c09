// Scripted aim and click, answered by the main camera and the interface's hit test.
#include "platform/render/ScriptTargets.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace platform {

// Hands the input system two callbacks that turn a script's target into a screen point. They
// capture nothing and look up the camera or object on each call, so they keep working after a
// scene change. A failure returns nullopt with the reason in error.
void ScriptTargets::connect(InputSystem& input) {
    ScriptPointer pointer;
    pointer.aim = [](const Vector3& world, std::string& error) -> std::optional<Vector2> {
        const Camera* cam = Camera::main();
        if (!cam) {
            error = "no main camera (an enabled camera tagged \"MainCamera\")";
            return std::nullopt;
        }
        const Vector3 s = cam->worldToScreenPoint(world);
        // Written as a negated comparison so that a NaN depth is refused along with zero and
        // negative ones.
        if (!(s.z > 0.0f)) {
            error = "the point is behind the main camera";
            return std::nullopt;
        }
        return Vector2(s.x, s.y);
    };
    pointer.click = [](const std::string& path, std::string& error,
                       std::string& note) -> std::optional<Vector2> {
        GameObject* target = SceneManager::find(path);
        if (!target) {
            error = "no active object at '" + path + "'";
            return std::nullopt;
        }
        const RectTransform* rect = target->getComponent<RectTransform>();
        if (!rect) {
            error = "'" + path + "' is not a UI control (no RectTransform)";
            return std::nullopt;
        }
        const Vector2 c = rect->screenRect().center();
        // Say so when something else is on top there: the finger hits that instead.
        const GameObject* top = UISystem::raycast(c);
        bool reaches = false;
        // Climbs from the object that was hit through its parents, so a label inside a button
        // counts as reaching the button. With nothing hit, the loop does not run and reaches stays
        // false.
        for (const Transform* t = top ? &top->transform() : nullptr; t && !reaches; t = t->parent())
            reaches = &t->gameObject() == target;
        if (!reaches)
            note = "'" + (top ? top->path() : std::string("nothing")) + "' is on top of '" + path + "' there";
        // A covered target still yields its centre; the note only reports what lies on top, and
        // the click goes ahead.
        return c;
    };
    input.setScriptPointer(std::move(pointer));
}

}  // namespace platform
