// The bot sees what a player sees: where the pieces of the buildings stand, and what lies in
// the way of a shot. It aims low at the building with the most standing pieces, so that the
// building loses its support and falls, at a spot the ball can reach.
#include "scenes/StageBot.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <sstream>

#include "catalogue/HandleStages.h"
#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fracture/Chunk.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

namespace {
constexpr double settleLimit = 6.0;   // game seconds to wait for debris after a shot
constexpr double stageLimit = 400.0;  // game seconds before the bot gives up on a stage

// What the bot remembers of the stage as it first saw it: where every piece stood.
struct Memory {
    std::map<const platform::GameObject*, Vector3> initial;

    void remember(const manager& level) {
        for (const auto& placed : level.placedBuildings())
            for (const platform::Transform* child : placed.copy->transform().children())
                initial[&child->gameObject()] = child->position();
    }
    bool stillStanding(const platform::GameObject& piece) const {
        const auto it = initial.find(&piece);
        return it != initial.end() && glm::length(piece.transform().position() - it->second) < 0.3f;
    }
    // Pieces still where they stood at the start: the part of a building that still stands.
    std::vector<Vector3> standing(const platform::GameObject* building) const {
        std::vector<Vector3> out;
        for (const platform::Transform* child : building->transform().children()) {
            const auto it = initial.find(&child->gameObject());
            if (it == initial.end() || !child->gameObject().activeInHierarchy()) continue;
            if (glm::length(child->position() - it->second) < 0.3f) out.push_back(child->position());
        }
        return out;
    }
};

// Pieces lying clear of the ground: not yet on it, so they still count against the stage.
std::vector<Vector3> raised(const platform::GameObject* building) {
    std::vector<Vector3> out;
    for (const platform::Transform* child : building->transform().children())
        if (child->gameObject().activeInHierarchy() && child->position().y > 1.5f)
            out.push_back(child->position());
    return out;
}

struct Target {
    Vector3 point;
    const platform::GameObject* building;
};

// The points to aim at, best first. On the building with most left to bring down: low on what
// still stands, near its middle but clear of the ground (a ball aimed at a plinth only meets the
// ground in front of it); once nothing stands, the top of the rubble, to spread it. Spots where
// earlier shots changed nothing are avoided. The other buildings follow, the fullest first, for
// when rubble bars every shot at the first.

std::vector<Target> rankTargets(const manager& level, const Memory& memory,
                                const std::vector<Vector3>& fruitless) {
    std::vector<std::pair<size_t, const platform::GameObject*>> buildings;
    for (const auto& placed : level.placedBuildings()) {
        const size_t left = raised(placed.copy).size();
        if (left > 0) buildings.emplace_back(left, placed.copy);
    }
    std::stable_sort(buildings.begin(), buildings.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Target> targets;
    for (const auto& [left, building] : buildings) {
        std::vector<Vector3> pieces = memory.standing(building);
        const bool rubble = pieces.empty();
        if (rubble) pieces = raised(building);
        float minY = std::numeric_limits<float>::max(), maxY = 0, sumX = 0;
        for (const Vector3& p : pieces) {
            minY = std::min(minY, std::max(p.y, 1.2f));
            maxY = std::max(maxY, p.y);
            sumX += p.x;
        }
        const float midX = sumX / static_cast<float>(pieces.size());
        std::vector<std::pair<float, Vector3>> scored;
        for (const Vector3& p : pieces) {
            float score = std::abs(p.x - midX) + 3.0f * std::abs(p.y - (rubble ? maxY : minY)) +
                          (p.y < 1.2f ? 50.0f : 0.0f);
            for (const Vector3& f : fruitless)
                if (glm::length(f - p) < 2.0f) score += 25.0f;
            scored.emplace_back(score, p);
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [score, p] : scored) targets.push_back({p, building});
    }
    return targets;
}

struct Touch {
    Vector3 point;
    const platform::GameObject* object;
};

// Where a ball fired now from `muzzle` at `aim` would first touch something, and what: the
// cannon's one-second arc, swept by the ball's reach (a piece within its trigger sphere, anything
// else within its box). The player sees the same rubble in the way. Absent when the arc stays clear.
std::optional<Touch> firstTouch(const Vector3& muzzle, const Vector3& aim) {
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
        for (const platform::Collider* c : platform::Physics::overlapSphere(p, pieceReach, layers)) {
            if (c->gameObject().getComponent<platform::Chunk>()) return Touch{p, &c->gameObject()};
            other = true;
        }
        if (!other) continue;
        if (const auto near = platform::Physics::overlapSphere(p, solidReach, layers); !near.empty())
            return Touch{p, &near.front()->gameObject()};
    }
    return std::nullopt;
}

// Puts the pointer over the first target the ball can reach and leaves it there; over the best
// target when rubble bars them all. A shot reaches when it meets a piece still standing (of
// whichever building: it breaks) or a piece close to the marker; spots where a shot changed
// nothing are passed over. A shot barred short of its mark bars the aims no higher on the same
// building too, so the next look goes higher, as a player's would. False when nothing is left to
// aim at.
bool aim(platform::Application& app, platform::InputSystem& input, const Memory& memory,
         const std::vector<Target>& targets, const std::vector<Vector3>& fruitless, Vector3& chosen) {
    constexpr size_t tries = 40;    // aims looked at per shot, a frame each
    constexpr float arrive = 3.0f;  // a touch this close to the marker reaches what was aimed at
    if (targets.empty()) return false;
    auto point = [&](const Vector3& target) {
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint(target);
        input.pushPointer(screen.x, screen.y);
        app.runFrame();  // the cannon turns to it and the marker shows where the ball would go
    };
    std::vector<Vector3> tried;
    std::vector<Target> barred;  // aims that fell short
    for (const auto& [target, building] : targets) {
        if (tried.size() >= tries) break;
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
        point(target);
        const BallFire* cannon = BallFire::instance;
        if (!cannon || !cannon->shootPoint || !cannon->curser || !cannon->curser->activeSelf()) continue;
        const Vector3 marker = cannon->curser->transform().position() - Vector3(0, BallFire::markerLift, 0);
        const std::optional<Touch> touch = firstTouch(cannon->shootPoint->position(), marker);
        if (!touch) continue;  // flies on past everything
        const bool near = glm::length(touch->point - marker) < arrive;
        if (touch->object->getComponent<platform::Chunk>() &&
            (near || memory.stillStanding(*touch->object))) {
            chosen = target;
            return true;
        }
        if (!near) barred.push_back({target, building});
    }
    chosen = targets.front().point;
    point(chosen);
    return true;
}

// The naive player's own draws: splitmix64 over the seed and the stage, so its spots never
// depend on what the game drew from its random source.
class NaiveDraws {
  public:
    NaiveDraws(std::uint64_t seed, int stage)
        : state_(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(stage) * 1000003ull + 1) {}
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    size_t index(size_t count) { return static_cast<size_t>(next() % count); }

  private:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// A careless shot: a random building among those that count and still have something up, and a
// random spot on the face of what stands of it that looks towards the cannon. No look at what
// lies in the way, no memory of what a shot did. The pointer goes where a player's finger would.
bool aimNaively(platform::Application& app, platform::InputSystem& input, const manager& level,
                const Memory& memory, NaiveDraws& draws, Vector3& chosen) {
    struct Box {
        Vector3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
        bool empty() const { return lo.x > hi.x; }
    };
    const BallFire* cannon = BallFire::instance;
    const float cannonZ = cannon && cannon->shootPoint ? cannon->shootPoint->position().z : -1000.0f;
    std::vector<Box> faces;
    for (const auto& placed : level.placedBuildings()) {
        if (!placed.counted) continue;
        const std::vector<Vector3> standing = memory.standing(placed.copy);
        const bool rubble = standing.empty();
        Box box;
        for (const platform::Transform* child : placed.copy->transform().children()) {
            const platform::GameObject& piece = child->gameObject();
            if (!piece.activeInHierarchy()) continue;
            if (rubble ? child->position().y <= 1.5f : !memory.stillStanding(piece)) continue;
            const auto* shape = piece.getComponent<platform::Collider>();
            const platform::Bounds b = shape && shape->isInWorld()
                                           ? shape->bounds()
                                           : platform::Bounds{child->position(), child->position()};
            box.lo = glm::min(box.lo, b.min);
            box.hi = glm::max(box.hi, b.max);
        }
        if (!box.empty()) faces.push_back(box);
    }
    if (faces.empty()) return false;
    const Box& face = faces[draws.index(faces.size())];
    chosen.x = face.lo.x + draws.unit() * (face.hi.x - face.lo.x);
    chosen.y = std::max(face.lo.y, 0.0f) + draws.unit() * (face.hi.y - std::max(face.lo.y, 0.0f));
    chosen.z = std::abs(face.lo.z - cannonZ) < std::abs(face.hi.z - cannonZ) ? face.lo.z : face.hi.z;
    const Vector3 screen = platform::Camera::main()->worldToScreenPoint(chosen);
    input.pushPointer(screen.x, screen.y);
    app.runFrame();
    return true;
}

size_t standingCount(const manager& level, const Memory& memory) {
    size_t n = 0;
    for (const auto& placed : level.placedBuildings()) n += memory.standing(placed.copy).size();
    return n;
}
}  // namespace

std::optional<std::vector<int>> parseStageList(const std::string& text, std::string& error) {
    std::vector<int> stages;
    std::stringstream parts(text);
    std::string part;
    auto number = [&](std::string_view s, int& out) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && HandleStages::isStage(out);
    };
    while (std::getline(parts, part, ',')) {
        const auto dash = part.find('-', 1);
        int first = 0, last = 0;
        const bool ok = dash == std::string::npos
                            ? number(part, first) && (last = first, true)
                            : number(std::string_view(part).substr(0, dash), first) &&
                                  number(std::string_view(part).substr(dash + 1), last) && first <= last;
        if (!ok) {
            error = "'" + part + "' is not a stage or a range of stages within 0 to 399";
            return std::nullopt;
        }
        for (int s = first; s <= last; ++s) stages.push_back(s);
    }
    if (stages.empty()) {
        error = "no stages given";
        return std::nullopt;
    }
    return stages;
}

nlohmann::json BotResult::toJson() const {
    nlohmann::json j = {{"stage", stage},
                        {"won", won},
                        {"shots", shots},
                        {"stars", stars},
                        {"gameSeconds", gameSeconds},
                        {"pieces", pieces},
                        {"recorded", recorded},
                        {"threshold", threshold}};
    j["played"] = notPlayed.empty();
    if (!notPlayed.empty()) j["notPlayed"] = notPlayed;
    return j;
}

std::optional<BotPlayer> parseBotPlayer(const std::string& name) {
    if (name == "skilled") return BotPlayer::Skilled;
    if (name == "naive") return BotPlayer::Naive;
    return std::nullopt;
}

const char* botPlayerName(BotPlayer player) {
    return player == BotPlayer::Naive ? "naive" : "skilled";
}

BotResult playStage(int stage, std::uint64_t seed, const std::filesystem::path& dataDir, BotPlayer player) {
    RunOptions options;
    options.dataDir = dataDir;
    options.seed = seed;
    options.scene = "MainScene";
    options.stage = stage;
    options.recordReplays = false;  // the bot's plays are measurements, not the player's
    GameRuntime runtime(options);
    BotResult result;
    result.stage = stage;
    if (!runtime.start()) return result;
    platform::Application& app = runtime.app();
    auto* input = app.system<platform::InputSystem>();
    app.runFrames(2);
    manager* level = manager::instance;
    if (level && !level->unplayableReason().empty()) {
        result.notPlayed = level->unplayableReason();
        return result;
    }
    Memory memory;
    if (level) memory.remember(*level);
    std::vector<Vector3> fruitless;  // spots whose shot changed nothing
    NaiveDraws draws(seed, stage);
    const double start = platform::Time::timeAsDouble();
    while (level && !level->isComplete() && level->leftBullets > 0 &&
           platform::Time::timeAsDouble() - start < stageLimit) {
        Vector3 target;
        const bool aimed =
            player == BotPlayer::Naive
                ? aimNaively(app, *input, *level, memory, draws, target)
                : aim(app, *input, memory, rankTargets(*level, memory, fruitless), fruitless, target);
        if (!aimed) break;
        const size_t standingBefore = standingCount(*level, memory);
        const size_t recordedBefore = completionCollision::obj.size();  // what the completion bar shows
        platform::Log::info("bot: stage " + std::to_string(stage) + " shot " +
                            std::to_string(BallFire::instance->starcount + 1) + " at " +
                            std::to_string(target.x) + " " + std::to_string(target.y) + " " +
                            std::to_string(target.z) + ", recorded " +
                            std::to_string(completionCollision::obj.size()));
        input->pushButton(true);
        app.runFrame();
        input->pushButton(false);
        app.runFrame();
        // The fire gate needs 1.5 s; then wait for what the shot set moving to come to rest.
        app.runGameSeconds(1.6);
        for (double waited = 0; waited < settleLimit && !level->isComplete() && level->somethingMoving();
             waited += 0.25)
            app.runGameSeconds(0.25);
        if (standingCount(*level, memory) == standingBefore &&
            completionCollision::obj.size() == recordedBefore)
            fruitless.push_back(target);
    }
    if (level && level->isComplete()) app.runGameSeconds(2.2);  // the completion panel follows 2 s later
    result.won = level && level->isComplete();
    result.shots = BallFire::instance ? BallFire::instance->starcount : 0;
    result.stars = level ? std::max(0, level->starsAwarded()) : 0;
    result.gameSeconds = platform::Time::timeAsDouble() - start;
    result.pieces = level ? level->totalPieces() : 0;
    result.recorded = static_cast<int>(completionCollision::obj.size());
    result.threshold = manager::completionlevelcheckcount;
    return result;
}

}  // namespace topple
