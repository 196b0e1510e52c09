// The skilled player's judgement: weak points from the bonds, reach from the cannon's arc.
#include "bot/planner/ShotPlanner.h"

#include <algorithm>

#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "platform/core/GameObject.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

namespace {
// The building a piece belongs to: its parent, the building's root.
const platform::GameObject* buildingOf(const platform::GameObject& piece) {
    const platform::Transform* parent = piece.transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

// A building's pieces in the world as they are now, each with its box: what a blast is weighed
// against. Taken once, it serves every point weighed before the next frame moves anything.
struct BlastView {
    struct Piece {
        platform::Bounds box;
        int index;
        bool attached;
        bool loose;  // a loose piece still up, that a blast throws down
    };
    const platform::FracturedBuilding* fractured = nullptr;
    std::vector<Piece> pieces;
};

BlastView viewOf(const platform::GameObject* building) {
    BlastView view;
    view.fractured = building->getComponent<platform::FracturedBuilding>();
    if (!view.fractured) return view;
    for (const platform::Chunk* chunk : view.fractured->chunks()) {
        if (!chunk) continue;
        const auto* shape = chunk->gameObject().getComponent<platform::Collider>();
        if (!shape || !shape->isInWorld()) continue;
        view.pieces.push_back(
            {shape->bounds(), chunk->index(), chunk->isAttached(), chunk->gameObject().tag() == "Bullet"});
    }
    return view;
}

ShotPlanner::Fall fallIn(const BlastView& view, const Vector3& point, float blast) {
    if (!view.fractured) return {};
    std::vector<int> struck;
    int thrown = 0;
    for (const BlastView::Piece& piece : view.pieces) {
        if (glm::length(point - glm::clamp(point, piece.box.min, piece.box.max)) >= blast) continue;
        if (piece.attached)
            struck.push_back(piece.index);
        else if (piece.loose)
            ++thrown;
    }
    return {view.fractured->predictFall(struck), thrown};
}
}  // namespace

void ShotPlanner::remember(const manager& level) {
    for (const auto& placed : level.placedBuildings())
        for (const platform::Transform* child : placed.copy->transform().children())
            initial_[&child->gameObject()] = child->position();
}

bool ShotPlanner::stillStanding(const platform::GameObject& piece) const {
    const auto it = initial_.find(&piece);
    const auto* chunk = piece.getComponent<platform::Chunk>();
    return it != initial_.end() && (!chunk || chunk->isAttached()) &&
           glm::length(piece.transform().position() - it->second) < 0.3f;
}

std::vector<Vector3> ShotPlanner::standing(const platform::GameObject* building) const {
    std::vector<Vector3> out;
    for (const platform::Transform* child : building->transform().children())
        if (child->gameObject().activeInHierarchy() && stillStanding(child->gameObject()))
            out.push_back(child->position());
    return out;
}

size_t ShotPlanner::standingCount(const manager& level) const {
    size_t n = 0;
    for (const auto& placed : level.placedBuildings()) n += standing(placed.copy).size();
    return n;
}

std::vector<Vector3> ShotPlanner::raised(const platform::GameObject* building) {
    std::vector<Vector3> out;
    for (const platform::Transform* child : building->transform().children()) {
        const platform::GameObject& piece = child->gameObject();
        // What the ground has counted is down already, and balls fly through it: a shot at it
        // is wasted, however high on the heap it lies.
        if (piece.activeInHierarchy() && child->position().y > 1.5f &&
            piece.layer() != completionCollision::rubbleLayer)
            out.push_back(child->position());
    }
    return out;
}

int ShotPlanner::predictedFall(const platform::GameObject* building, const Vector3& point, float blast) {
    return predictFall(building, point, blast).count();
}

ShotPlanner::Fall ShotPlanner::predictFall(const platform::GameObject* building, const Vector3& point,
                                           float blast) {
    return fallIn(viewOf(building), point, blast);
}

// The cannon's one-second arc, swept by the ball's reach (a piece within its trigger sphere,
// anything else within its box). The player sees the same rubble in the way. Absent when the arc
// stays clear.
std::optional<ShotPlanner::Touch> ShotPlanner::firstTouch(const Vector3& muzzle, const Vector3& aim) {
    constexpr float pieceReach = 1.75f, solidReach = 1.0f, sampleStep = 0.4f;
    const Vector3 v = BallFire::CalculateVelocity(aim, muzzle, BallFire::flightTime);
    const Vector3 g = platform::Physics::gravity();
    const int samples = std::max(8, static_cast<int>(glm::length(v) * BallFire::flightTime / sampleStep));
    // Balls fly on the ignored layer, and through the rubble the ground has counted.
    const unsigned layers = platform::Physics::defaultRaycastLayers &
                            ~(1u << static_cast<unsigned>(completionCollision::rubbleLayer));
    // A little past the aim point: a ball aimed at a surface touches it there or just beyond.
    for (int i = 1; i <= samples + samples / 10; ++i) {
        const float t = BallFire::flightTime * static_cast<float>(i) / static_cast<float>(samples);
        const Vector3 p = muzzle + v * t + 0.5f * g * t * t;
        bool other = false;
        platform::Physics::syncTransforms();
        for (const platform::Collider* c : platform::Physics::overlapSphere(p, pieceReach, layers)) {
            if (c->gameObject().getComponent<platform::Chunk>()) return Touch{p, &c->gameObject()};
            other = true;
        }
        if (!other) continue;
        platform::Physics::syncTransforms();
        if (const auto near = platform::Physics::overlapSphere(p, solidReach, layers); !near.empty())
            return Touch{p, &near.front()->gameObject()};
    }
    return std::nullopt;
}

// Balls fly in from the cannon's side and meet the nearest building first, so the buildings come
// nearest first, each with the few standing pieces whose hit would bring down most of it (a base,
// a column, a span), lower ones first among equals; then every other piece, best first. Once
// nothing of a building stands, the top of its rubble, to spread it, after every standing piece.
std::vector<ShotPlanner::Target> ShotPlanner::rankTargets(const manager& level,
                                                          const std::vector<Vector3>& fruitless,
                                                          float blast) const {
    constexpr size_t firstPerBuilding = 4;
    const Vector3 muzzle = BallFire::instance && BallFire::instance->shootPoint
                               ? BallFire::instance->shootPoint->position()
                               : Vector3(0.0f);
    std::vector<std::pair<float, const platform::GameObject*>> order;
    for (const auto& placed : level.placedBuildings())
        if (placed.counted && !raised(placed.copy).empty())
            order.emplace_back(glm::length(placed.copy->transform().position() - muzzle), placed.copy);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<float, Target>> first, rest;
    for (const auto& [distance, building] : order) {
        std::vector<Vector3> pieces = standing(building);
        const bool rubble = pieces.empty();
        if (rubble) pieces = raised(building);
        float maxY = 0;
        for (const Vector3& p : pieces) maxY = std::max(maxY, p.y);
        const BlastView view = rubble ? BlastView{} : viewOf(building);
        std::vector<std::pair<float, Target>> scored;
        for (const Vector3& p : pieces) {
            float score = 0;
            if (rubble) {
                score = 1000.0f + std::abs(p.y - maxY);
            } else {
                score = -static_cast<float>(fallIn(view, p, blast).count()) + 0.01f * p.y;
            }
            if (p.y < 1.2f) score += 50.0f;
            for (const Vector3& f : fruitless)
                if (glm::length(f - p) < 2.0f) score += 2000.0f;
            scored.push_back({score, {p, building}});
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < scored.size(); ++k)
            (k < firstPerBuilding && !rubble ? first : rest).push_back(scored[k]);
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Target> targets;
    for (const auto& [score, t] : first) targets.push_back(t);
    for (const auto& [score, t] : rest) targets.push_back(t);
    return targets;
}

// A shot reaches when it meets a piece still standing (of whichever building: it breaks), a piece
// close to the marker, or loose pieces it would throw down; spots where a shot changed nothing are
// passed over. A shot barred short of its mark bars the aims no higher on the same building too,
// so the next look goes higher, as a player's would.
std::optional<ShotPlanner::Choice> ShotPlanner::choose(const std::vector<Target>& targets,
                                                       const std::vector<Vector3>& fruitless, float blast,
                                                       const MarkerFor& markerFor,
                                                       const std::vector<Vector3>& deadTouches) const {
    constexpr size_t tries = 60;    // aims looked at per shot
    constexpr int reachable = 10;   // shots that reach, compared before choosing
    constexpr float arrive = 3.0f;  // a touch this close to the marker reaches what was aimed at
    const BallFire* cannon = BallFire::instance;
    if (!cannon || !cannon->shootPoint) return std::nullopt;
    std::vector<Vector3> tried;
    std::vector<Target> barred;  // aims that fell short
    int found = 0;
    std::optional<Choice> best;
    int bestWorth = 0;
    for (const auto& [target, building] : targets) {
        if (tried.size() >= tries || found >= reachable) break;
        if (std::any_of(fruitless.begin(), fruitless.end(),
                        [&](const Vector3& f) { return glm::length(f - target) < 2.0f; }))
            continue;
        if (std::any_of(tried.begin(), tried.end(),
                        [&](const Vector3& t) { return glm::length(t - target) < 1.0f; }))
            continue;
        if (std::any_of(barred.begin(), barred.end(), [&](const Target& b) {
                return b.building == building && target.y < b.point.y + 1.0f;
            }))
            continue;
        tried.push_back(target);
        const std::optional<Vector3> marker = markerFor(target);
        if (!marker) continue;
        const std::optional<Touch> touch = firstTouch(cannon->shootPoint->position(), *marker);
        if (!touch) continue;  // flies on past everything
        // A ball that would meet what an earlier ball met to no effect is one more wasted.
        if (std::any_of(deadTouches.begin(), deadTouches.end(),
                        [&](const Vector3& d) { return glm::length(d - touch->point) < 1.0f; }))
            continue;
        const bool near = glm::length(touch->point - *marker) < arrive;
        const platform::GameObject* hit =
            touch->object->getComponent<platform::Chunk>() ? buildingOf(*touch->object) : nullptr;
        const Fall f = hit ? predictFall(hit, touch->point, blast) : Fall{};
        const int fall = f.attached + f.thrown;
        if (hit && (near || stillStanding(*touch->object) || fall > 0)) {
            // Only a shot that breaks pieces off a building ends the look early: rubble in the
            // way is worth shooting only when no aim reaches past it.
            if (f.attached > 0) ++found;
            // Loose rubble thrown about mostly lands on other rubble: worth a third of a piece
            // that breaks off its building.
            const int worth = 3 * f.attached + f.thrown;
            if (!best || worth > bestWorth) {
                best = Choice{target, *marker, fall, touch->point};
                bestWorth = worth;
            }
            continue;
        }
        if (!near) barred.push_back({target, building});
    }
    return best;
}

std::optional<ShotPlanner::Choice> ShotPlanner::plan(const manager& level, float blast,
                                                     const std::vector<Vector3>& deadTouches) const {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return std::nullopt;
    // The cannon aims where the ray from the camera through the pointer meets the scene.
    const auto markerFor = [camera](const Vector3& target) -> std::optional<Vector3> {
        const Vector3 screen = camera->worldToScreenPoint(target);
        platform::RaycastHit hit;
        platform::Physics::syncTransforms();
        if (!platform::Physics::raycast(camera->screenPointToRay({screen.x, screen.y}), hit))
            return std::nullopt;
        return hit.point;
    };
    return choose(rankTargets(level, {}, blast), {}, blast, markerFor, deadTouches);
}

}  // namespace topple
