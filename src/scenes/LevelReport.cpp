// Reads the level controller and the cannon of the running (or last) level play.
#include "scenes/LevelReport.h"

#include "bot/planner/ShotHint.h"
#include "level/manager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"
#include "shooting/AimPreview.h"
#include "shooting/BallFire.h"

namespace topple {
namespace {
// Gives a three-number array in x, y, z order, so (1, 2, 3) is written as [1.0, 2.0, 3.0]; the
// positions, velocities and scales below all go through it.
nlohmann::json vec(const platform::Vector3& v) {
    return {v.x, v.y, v.z};
}
}  // namespace

// Takes a snapshot at the moment of the call and gives null when the active scene has no matching
// controller. Parts that may be absent are shown in two ways: "custom", "cameraSize", "cannon",
// "hint" and "unplayable" are left out, while "shots" stays an empty array and "aimPreview" stays
// null. A reader must test for both.
nlohmann::json levelReport() {
    // The check below compares addresses only, so a stale pointer is rejected before anything is
    // read through it.
    manager* level = manager::instance;
    // Only a controller of the scene that is running now: an old pointer may have gone with its scene.
    if (!level || platform::SceneManager::activeScene().findObjectOfType<manager>() != level) return nullptr;
    nlohmann::json r;
    r["stage"] = level->stageIndex();
    if (const CustomStage* custom = level->customStage())
        r["custom"] = {{"title", custom->title}, {"key", custom->key}, {"difficulty", custom->difficulty}};
    // Made an array up front: a default json value is null, and a level with no placed buildings
    // would otherwise report null instead of [].
    nlohmann::json buildings = nlohmann::json::array();
    for (const auto& b : level->placedBuildings())
        buildings.push_back({{"number", b.number},
                             {"anchor", b.anchor},
                             {"position", vec(b.copy->transform().position())},
                             {"pieces", b.pieces}});
    r["buildings"] = std::move(buildings);
    // The camera is looked for on the controller's own object, not in the whole scene.
    if (auto* camera = level->gameObject().getComponent<platform::Camera>())
        r["cameraSize"] = camera->orthographicSize;
    if (level->canon)
        r["cannon"] = {{"position", vec(level->canon->transform().position())},
                       {"scale", vec(level->canon->transform().localScale())}};
    r["totalparts"] = level->totalPieces();
    r["leftBullets"] = level->leftBullets();
    // May be null; the star count is then 0 and the shot list empty.
    BallFire* cannon = BallFire::instance;
    r["starcount"] = cannon ? cannon->starcount() : 0;
    nlohmann::json shots = nlohmann::json::array();
    if (cannon)
        for (const auto& s : cannon->shots()) {
            // A shot without a contact keeps this entry, so "met" can be read for every shot; "t",
            // "point" and "distance" come only with a contact.
            nlohmann::json contact = {{"met", "nothing"}};
            if (const auto& c = s.firstContact)
                contact = {{"t", c->t},
                           {"point", vec(c->point)},
                           {"distance", c->distance},
                           {"met", LevelSession::kindName(c->kind)}};
            shots.push_back({{"t", s.t},
                             {"muzzle", vec(s.muzzle)},
                             {"velocity", vec(s.velocity)},
                             {"firstContact", std::move(contact)}});
        }
    r["shots"] = std::move(shots);
    // Stays null until the preview has a drawn arc to give; "showing" is reported separately from
    // that arc.
    nlohmann::json preview = nullptr;
    if (cannon && cannon->preview)
        if (const auto& drawn = cannon->preview->lastDrawn()) {
            nlohmann::json points = nlohmann::json::array();
            for (const auto& p : drawn->dots) points.push_back(vec(p));
            // Null when the drawn arc meets nothing.
            nlohmann::json marker = nullptr;
            if (drawn->contact)
                marker = {{"point", vec(drawn->contact->point)},
                          {"t", drawn->contact->t},
                          {"met", LevelSession::kindName(drawn->contact->kind)}};
            preview = {{"showing", cannon->preview->showing()},
                       {"aim", vec(drawn->aim)},
                       {"points", std::move(points)},
                       {"marker", std::move(marker)},
                       {"blocked", drawn->blocked}};
        }
    r["aimPreview"] = std::move(preview);
    if (const auto* hint = platform::SceneManager::activeScene().findObjectOfType<ShotHint>()) {
        // Filled only while the hint is showing; the predicted contact below is reported whether
        // it shows or not.
        nlohmann::json arc = nlohmann::json::array();
        if (hint->showing() && hint->arc)
            for (const auto& p : hint->arc->positions) arc.push_back(vec(p));
        nlohmann::json contact = nullptr;
        if (const auto& c = hint->predictedContact())
            contact = {{"point", vec(c->point)}, {"t", c->t}, {"met", LevelSession::kindName(c->kind)}};
        r["hint"] = {{"showing", hint->showing()},
                     {"uses", hint->uses()},
                     {"arc", std::move(arc)},
                     {"firstContact", std::move(contact)}};
    }
    // Without a session the count is 0, the same as for a session that has recorded no pieces.
    r["recorded"] = level->session ? level->session->recordedPieces().size() : 0;
    r["threshold"] = level->completionlevelcheckcount();
    r["complete"] = level->isComplete();
    r["stars"] = level->starsAwarded();
    if (!level->unplayableReason().empty()) r["unplayable"] = level->unplayableReason();
    // False also when the controller has no such panel.
    r["outOfShotsPanel"] = level->bullet_end && level->bullet_end->activeSelf();
    return r;
}

}  // namespace topple
