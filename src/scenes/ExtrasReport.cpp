// Reads the extra launchers of the running scene for the run report.
#include "scenes/ExtrasReport.h"

#include "extras/Ball.h"
#include "extras/CupLanding.h"
#include "extras/DragLauncher.h"
#include "extras/TeeReturn.h"
#include "extras/Trajectory.h"
#include "extras/projectilem.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/LineRenderer.h"

namespace topple {
namespace {
nlohmann::json vec(const platform::Vector3& v) {
    return {v.x, v.y, v.z};
}
nlohmann::json vec(const platform::Vector2& v) {
    return {v.x, v.y};
}

nlohmann::json rangeReport(const projectilem& launcher) {
    nlohmann::json r;
    nlohmann::json shots = nlohmann::json::array();
    for (const auto& s : launcher.shots())
        shots.push_back({{"t", s.t}, {"from", vec(s.from)}, {"velocity", vec(s.velocity)}});
    // Moved, not copied, as the list of shots can grow long; the local array is not used again.
    r["shots"] = std::move(shots);
    r["target"] = vec(launcher.target());
    r["velocity"] = vec(launcher.launchVelocity());
    nlohmann::json preview = nlohmann::json::array();
    // The line is optional. Without one the report still has "preview", as an empty array, so a
    // reader need not test for the key.
    if (launcher.lineVisual)
        for (const auto& p : launcher.lineVisual->worldPositions()) preview.push_back(vec(p));
    r["preview"] = std::move(preview);
    return r;
}

// The scene is passed as well because the landings are counted by the cups' triggers, which the
// launcher holds no pointer to.
nlohmann::json cupReport(const DragLauncher& game, platform::Scene& scene) {
    nlohmann::json r;
    nlohmann::json launches = nlohmann::json::array();
    for (const auto& l : game.launches())
        launches.push_back({{"t", l.t}, {"from", vec(l.from)}, {"force", vec(l.force)}});
    r["launches"] = std::move(launches);
    r["dragging"] = game.isDragging;
    r["force"] = vec(game.force);
    // The keys "ball" and "held" are left out when no ball is set, and "returns" also when the
    // ball has no TeeReturn.
    if (game.ball) {
        r["ball"] = vec(game.ball->pos());
        // A ball is held while its body is kinematic; one without a body reports false.
        r["held"] = game.ball->rb && game.ball->rb->isKinematic();
        if (const auto* back = game.ball->gameObject().getComponent<TeeReturn>())
            r["returns"] = back->returns();
    }
    if (const Trajectory* t = game.trajectory) {
        nlohmann::json dots = nlohmann::json::array();
        // Empty slots are skipped, so positions in the array can differ from those in dotsList.
        // Only the x scale is written, as one number for the dot's size.
        for (const platform::Transform* d : t->dotsList)
            if (d) dots.push_back({{"position", vec(d->position())}, {"scale", d->localScale().x}});
        r["dots"] = std::move(dots);
        r["dotsShown"] = t->dotsParent && t->dotsParent->activeInHierarchy();
    }
    int landings = 0;
    // Summed over the scene: two cups with 2 and 1 landings report 3, and a scene without one
    // reports 0.
    for (const CupLanding* c : scene.findObjectsOfType<CupLanding>()) landings += c->landings;
    r["landings"] = landings;
    return r;
}
}  // namespace

nlohmann::json extrasReport() {
    platform::Scene& scene = platform::SceneManager::activeScene();
    const projectilem* launcher = scene.findObjectOfType<projectilem>();
    const DragLauncher* game = scene.findObjectOfType<DragLauncher>();
    if (!launcher && !game) return nullptr;
    nlohmann::json r = nlohmann::json::object();
    // Each launcher found adds its own section, so a scene with both reports both.
    if (launcher) r["range"] = rangeReport(*launcher);
    if (game) r["cup"] = cupReport(*game, scene);
    return r;
}

}  // namespace topple
