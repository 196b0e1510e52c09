// Making and placing the preview dots.
#include "extras/Trajectory.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/physics2d/Physics2D.h"

namespace topple {

using platform::Vector3;

// The dots belong to the object that made them: a copy makes its own when it starts.
Trajectory::Trajectory(const Trajectory& other)
    : Cloneable<Trajectory>(other),
      dotsNumber(other.dotsNumber),
      dotsParent(other.dotsParent),
      dotPrefab(other.dotPrefab),
      dotSpacing(other.dotSpacing),
      dotMinScale(other.dotMinScale),
      dotMaxScale(other.dotMaxScale) {}

void Trajectory::start() {
    // Hiding comes first, so the dots join a parent that is already inactive and stay unseen until
    // Show.
    Hide();
    PrepareDots();
}

void Trajectory::PrepareDots() {
    // A negative count becomes 0 before the cast, which would turn it into a huge size. Without a
    // prefab the entries stay null, and UpdateDots skips them.
    dotsList.assign(static_cast<size_t>(std::max(dotsNumber, 0)), nullptr);
    if (!dotPrefab) return;
    dotPrefab->transform().setLocalScale(Vector3(dotMaxScale));
    float scale = dotMaxScale;
    // Unused with no dots, so never a division by zero.
    const float step = dotsNumber > 0 ? dotMaxScale / static_cast<float>(dotsNumber) : 0.0f;
    for (int i = 0; i < dotsNumber; ++i) {
        platform::GameObject& dot = platform::SceneManager::instantiate(*dotPrefab);
        dot.setActive(true);
        dotsList[static_cast<size_t>(i)] = &dot.transform();
        if (dotsParent) dot.transform().setParent(&dotsParent->transform(), true);
        dot.transform().setLocalScale(Vector3(scale));
        // The test precedes the subtraction, so the scale can end less than a step under the
        // minimum: 5 dots from 0.6 with a minimum of 0.3 get 0.6, 0.48, 0.36, 0.24, 0.24.
        if (scale > dotMinScale) scale -= step;
    }
}

// Only gravity's magnitude counts, taken as pulling down y. With g 9.81, spacing 0.1 and force (2,
// 5) from the origin, the first dots stand near (0.2, 0.451) and (0.4, 0.804).
void Trajectory::UpdateDots(const Vector3& ballPos, const platform::Vector2& forceApplied) {
    const float g = glm::length(platform::Physics2D::gravity());
    timeStamp = dotSpacing;
    // dotsNumber may change after start, so the list's size bounds the walk too.
    for (int i = 0; i < dotsNumber && i < static_cast<int>(dotsList.size()); ++i) {
        pos.x = ballPos.x + forceApplied.x * timeStamp;
        pos.y = (ballPos.y + forceApplied.y * timeStamp) + timeStamp * (g * timeStamp) * -0.5f;
        if (platform::Transform* dot = dotsList[static_cast<size_t>(i)])
            dot->setPosition(Vector3(pos.x, pos.y, 0));
        timeStamp += dotSpacing;
    }
}

void Trajectory::Show() {
    if (dotsParent) dotsParent->setActive(true);
}

void Trajectory::Hide() {
    if (dotsParent) dotsParent->setActive(false);
}

}  // namespace topple
