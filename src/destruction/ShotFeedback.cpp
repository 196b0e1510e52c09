// The shake and the push move only the drawn view (Camera::drawOffset, drawZoom); the stars are
// the ones the level already lit, hidden and shown again one at a time.
#include "destruction/ShotFeedback.h"

#include <algorithm>
#include <cmath>

#include "destruction/checkTrigger.h"
#include "level/manager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/fracture/Chunk.h"
#include "platform/render/Camera.h"
#include "progress/Constantes.h"

namespace topple {

using platform::Vector3;

void ShotFeedback::update() {
    const float dt = platform::Time::deltaTime();
    const manager* level = manager::instance;

    // A new strike: the ball touched something and recorded where.
    const checkTrigger* ball = checkTrigger::instance;
    if (ball && glm::length(ball->pos) > 0 && (ball != lastBall_ || ball->pos != lastStrike_)) {
        lastBall_ = ball;
        lastStrike_ = ball->pos;
        shake_ = shakeSeconds;
        shakeClock_ = 0;
        if (window_ <= 0) {
            window_ = collapseWindow;
            looseAtWindow_ = platform::Chunk::freeChunks().size();
        }
    }
    // A large share of the pieces coming loose at once is a collapse worth a closer look.
    if (window_ > 0) {
        window_ -= dt;
        const size_t loose = platform::Chunk::freeChunks().size();
        const int counted = level ? level->totalPieces() : 0;
        if (counted > 0 && push_ <= 0 &&
            static_cast<float>(loose - std::min(loose, looseAtWindow_)) >=
                collapseShare * static_cast<float>(counted)) {
            push_ = pushSeconds;
            pushTowards_ = lastStrike_;
            window_ = 0;
        }
    }

    if (camera) {
        Vector3 offset(0.0f);
        float zoom = 1.0f;
        if (shake_ > 0) {
            shakeClock_ += dt;
            shake_ = std::max(0.0f, shake_ - dt);
            const float fade = shake_ / shakeSeconds;
            const Vector3 right = camera->transform().right(), up = camera->transform().up();
            offset += shakeMetres * fade *
                      (right * std::sin(shakeClock_ * 71.0f) + up * std::sin(shakeClock_ * 53.0f + 1.3f));
        }
        if (push_ > 0) {
            push_ = std::max(0.0f, push_ - dt);
            // In over the first quarter, held, out over the last quarter.
            const float elapsed = pushSeconds - push_, ease = pushSeconds * 0.25f;
            const float k = std::min({1.0f, elapsed / ease, push_ / ease});
            const float smooth = k * k * (3 - 2 * k);
            zoom = 1.0f + (pushZoom - 1.0f) * smooth;
            // Towards the collapse, across the view only.
            const Vector3 to = pushTowards_ - camera->transform().position();
            const Vector3 right = camera->transform().right(), up = camera->transform().up();
            offset += 0.25f * smooth * (right * glm::dot(to, right) + up * glm::dot(to, up));
        }
        camera->drawOffset = offset;
        camera->drawZoom = zoom;
    }
    updateStars();
}

void ShotFeedback::updateStars() {
    const manager* level = manager::instance;
    platform::GameObject* panel = level ? level->levelCompletionPanal : nullptr;
    platform::GameObject* stars = level ? level->Starparent : nullptr;
    const bool up = panel && panel->activeInHierarchy();
    if (up && !panelWasUp_ && stars) {
        // The level lit the first r stars when the stage completed; they arrive again in turn.
        starsToShow_ = 0;
        for (int k = 0; k < stars->transform().childCount(); ++k) {
            platform::GameObject& star = stars->transform().child(k)->gameObject();
            if (star.activeSelf()) ++starsToShow_;
            star.setActive(false);
        }
        starsShown_ = 0;
        starClock_ = 0;  // the first with the panel, the others after it
    }
    panelWasUp_ = up;
    if (!up || !stars || starsShown_ >= starsToShow_) return;
    starClock_ -= platform::Time::deltaTime();
    if (starClock_ > 0) return;
    starClock_ = starInterval;
    stars->transform().child(starsShown_)->gameObject().setActive(true);
    ++starsShown_;
    if (source && !starClip.empty() && Constantes::getSoundOn()) source->playOneShot(starClip);
}

}  // namespace topple
