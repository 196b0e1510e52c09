// The bot sees what a player sees: where the pieces of the buildings stand, and what lies in
// the way of a shot. The skilled one aims at the weak point the ball can reach that brings most
// down (ShotPlanner); the aimed one at the middle of a building, missing as a hand does; the naive
// one at random spots.
#include "bot/StageBot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

#include "bot/planner/ShotPlanner.h"
#include "catalogue/HandleStages.h"
#include "destruction/DifficultyCurve.h"
#include "destruction/completionCollision.h"
#include "level/LevelSession.h"
#include "level/manager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldHash.h"
#include "platform/render/Camera.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

namespace {
constexpr double settleLimit = 6.0;   // game seconds to wait for debris after a shot
constexpr double stageLimit = 400.0;  // game seconds before the bot gives up on a stage

// Plays the stage `options` names; `stage` is what the result says, `difficulty` the catalogue
// place whose blast the bot reckons with.
BotPlay play(const RunOptions& options, int stage, int difficulty, std::uint64_t seed, BotPlayer player,
             const std::function<void(int shot)>& progress);

// Puts the pointer over the planner's choice among the targets, looking at each candidate as a
// player does: the pointer over it for a frame, so the cannon turns and the marker shows where the
// ball would go. Over the best target when rubble bars them all. False when nothing is left to aim at.
bool aim(platform::Application& app, platform::InputSystem& input, const ShotPlanner& planner,
         const std::vector<ShotPlanner::Target>& targets, const std::vector<Vector3>& fruitless,
         const std::vector<Vector3>& deadTouches, float blast, Vector3& chosen, std::optional<Vector3>& touch,
         std::vector<BotShot>& looks) {
    if (targets.empty()) return false;
    auto point = [&](const Vector3& target) {
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint(target);
        input.pushPointer(screen.x, screen.y);
        looks.push_back({platform::Time::frameCount() + 1, screen.x, screen.y});
        app.runFrame();
    };
    const auto marker = [&](const Vector3& target) -> std::optional<Vector3> {
        point(target);
        const BallFire* cannon = BallFire::instance;
        if (!cannon || !cannon->curser || !cannon->curser->activeSelf()) return std::nullopt;
        return cannon->curser->transform().position() - Vector3(0, BallFire::markerLift, 0);
    };
    const auto choice = planner.choose(targets, fruitless, blast, marker, deadTouches);
    chosen = choice ? choice->target : targets.front().point;
    touch = choice ? std::optional(choice->touch) : std::nullopt;
    point(chosen);
    return true;
}

// A player's own draws: splitmix64 over the seed and the stage, so its spots never depend on
// what the game drew from its random source.
class PlayerDraws {
  public:
    PlayerDraws(std::uint64_t seed, int stage)
        : state_(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(stage) * 1000003ull + 1) {}
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    size_t index(size_t count) { return static_cast<size_t>(next() % count); }
    // Standard normal (Box-Muller; the first draw kept off 0 so its logarithm is finite).
    float normal() {
        const double u = (static_cast<double>(next() >> 11) + 1.0) / 9007199254740993.0;
        const double v = static_cast<double>(next() >> 11) / 9007199254740992.0;
        return static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v));
    }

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
// random spot on the face of what stands of it that looks towards the camera. No look at what
// lies in the way, no memory of what a shot did. The pointer goes where a player's finger would.
bool aimNaively(platform::Application& app, platform::InputSystem& input, const manager& level,
                const ShotPlanner& memory, PlayerDraws& draws, Vector3& chosen, std::vector<BotShot>& looks) {
    struct Box {
        Vector3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
        bool empty() const { return lo.x > hi.x; }
    };
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return false;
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
    // The face the player looks at: the camera's forward runs into it.
    chosen.z = camera->transform().forward().z > 0 ? face.lo.z : face.hi.z;
    const Vector3 screen = camera->worldToScreenPoint(chosen);
    input.pushPointer(screen.x, screen.y);
    looks.push_back({platform::Time::frameCount() + 1, screen.x, screen.y});
    app.runFrame();
    return true;
}

// What a player sees of a building: its pieces still standing, or, once nothing stands, the
// pieces still up that the ground has not counted.
struct SeenPieces {
    std::vector<const platform::Transform*> pieces;
    Vector3 sum{0.0f};
    void add(const platform::Transform& piece) {
        pieces.push_back(&piece);
        sum += piece.position();
    }
    // The piece nearest the middle of the mass: a building's bounding box can have its middle in
    // thin air (a spire over a hall, an arch), and a player aims at what is there.
    const platform::Transform& middle() const {
        const Vector3 mean = sum / static_cast<float>(pieces.size());
        return **std::min_element(pieces.begin(), pieces.end(), [&](const auto* a, const auto* b) {
            return glm::length(a->position() - mean) < glm::length(b->position() - mean);
        });
    }
};

// A player who aims: the standing building with most left to bring down (the nearest among
// equals, as it hides what stands behind it), the pointer over the face towards the camera of its
// middle piece, off by a hand's error: normal, 1 m on each axis of the screen at the building's
// distance. Rubble still up is aimed at the same way once nothing of any building stands.
bool aimAtBuilding(platform::Application& app, platform::InputSystem& input, const manager& level,
                   const ShotPlanner& memory, PlayerDraws& draws, Vector3& chosen,
                   std::vector<BotShot>& looks) {
    constexpr float handError = 1.0f;  // metres at the building, one standard deviation per axis
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return false;
    const Vector3 eye = camera->transform().position();
    std::optional<SeenPieces> best;
    float bestDistance = 0;
    bool bestStands = false;
    for (const auto& placed : level.placedBuildings()) {
        if (!placed.counted) continue;
        SeenPieces standing, raised;
        for (const platform::Transform* child : placed.copy->transform().children()) {
            const platform::GameObject& piece = child->gameObject();
            if (!piece.activeInHierarchy()) continue;
            if (memory.stillStanding(piece))
                standing.add(*child);
            else if (child->position().y > 1.5f && piece.layer() != completionCollision::rubbleLayer)
                raised.add(*child);
        }
        const bool stands = !standing.pieces.empty();
        const SeenPieces& seen = stands ? standing : raised;
        if (seen.pieces.empty()) continue;
        const float distance = glm::length(seen.sum / static_cast<float>(seen.pieces.size()) - eye);
        // A standing building comes before any rubble; then the most pieces, then the nearest.
        const size_t n = seen.pieces.size(), bestN = best ? best->pieces.size() : 0;
        const bool better = !best || (stands && !bestStands) ||
                            (stands == bestStands && (n > bestN || (n == bestN && distance < bestDistance)));
        if (better) {
            best = seen;
            bestDistance = distance;
            bestStands = stands;
        }
    }
    if (!best) return false;
    const platform::Transform& middle = best->middle();
    chosen = middle.position();
    if (const auto* shape = middle.gameObject().getComponent<platform::Collider>();
        shape && shape->isInWorld())
        chosen.z = camera->transform().forward().z > 0 ? shape->bounds().min.z : shape->bounds().max.z;
    // The hand errs across the screen: along the camera's right and up at the building's depth.
    chosen += camera->transform().right() * (handError * draws.normal()) +
              camera->transform().up() * (handError * draws.normal());
    const Vector3 screen = camera->worldToScreenPoint(chosen);
    input.pushPointer(screen.x, screen.y);
    looks.push_back({platform::Time::frameCount() + 1, screen.x, screen.y});
    app.runFrame();
    return true;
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
    j["nearestFirstContact"] =
        nearestContact ? nlohmann::json{{"distance", *nearestContact}, {"met", nearestContactMet}} : nullptr;
    j["nearestRubbleContact"] = nearestRubble ? nlohmann::json(*nearestRubble) : nlohmann::json(nullptr);
    j["played"] = notPlayed.empty();
    if (!notPlayed.empty()) j["notPlayed"] = notPlayed;
    return j;
}

std::optional<BotPlayer> parseBotPlayer(const std::string& name) {
    if (name == "skilled") return BotPlayer::Skilled;
    if (name == "aimed") return BotPlayer::Aimed;
    if (name == "naive") return BotPlayer::Naive;
    return std::nullopt;
}

const char* botPlayerName(BotPlayer player) {
    switch (player) {
        case BotPlayer::Aimed:
            return "aimed";
        case BotPlayer::Naive:
            return "naive";
        case BotPlayer::Skilled:
            break;
    }
    return "skilled";
}

BotResult playStage(int stage, std::uint64_t seed, const std::filesystem::path& dataDir, BotPlayer player) {
    RunOptions options;
    options.dataDir = dataDir;
    options.seed = seed;
    options.scene = "MainScene";
    options.stage = stage;
    options.recordReplays = false;  // the bot's plays are measurements, not the player's
    return play(options, stage, stage, seed, player, {}).result;
}

BotPlay playCustomStage(const CustomStage& custom, std::uint64_t seed, const std::filesystem::path& dataDir,
                        BotPlayer player, const std::function<void(int shot)>& progress) {
    RunOptions options;
    options.dataDir = dataDir;
    options.seed = seed;
    options.scene = "MainScene";
    options.customStage = custom;
    options.recordReplays = false;
    return play(options, 0, custom.difficulty, seed, player, progress);
}

BotPlay replayShots(const CustomStage& custom, std::uint64_t seed, const std::filesystem::path& dataDir,
                    const std::vector<BotShot>& shots, const std::vector<BotShot>& looks, long frames) {
    RunOptions options;
    options.dataDir = dataDir;
    options.seed = seed;
    options.scene = "MainScene";
    options.customStage = custom;
    options.recordReplays = false;
    GameRuntime runtime(options);
    BotPlay out;
    if (!runtime.start()) return out;
    platform::Application& app = runtime.app();
    auto* input = app.system<platform::InputSystem>();
    // The same pushes on the same frames as the play that is replayed: the cannon's turn, and so
    // its muzzle, follows every place the pointer has been.
    std::size_t next = 0, nextLook = 0;
    while (platform::Time::frameCount() < frames && !app.quitRequested()) {
        const long coming = platform::Time::frameCount() + 1;
        while (nextLook < looks.size() && looks[nextLook].frame < coming) ++nextLook;
        if (nextLook < looks.size() && looks[nextLook].frame == coming)
            input->pushPointer(looks[nextLook].x, looks[nextLook].y);
        if (next < shots.size()) {
            const BotShot& s = shots[next];
            if (coming == s.frame) input->pushPointer(s.x, s.y);
            if (coming == s.frame + 1) input->pushButton(true);
            if (coming == s.frame + 2) {
                input->pushButton(false);
                ++next;
            }
        }
        app.runFrame();
    }
    const manager* level = manager::instance;
    out.result.won = level && level->isComplete();
    out.result.shots = BallFire::instance ? BallFire::instance->starcount() : 0;
    out.result.stars = level ? std::max(0, level->starsAwarded()) : 0;
    out.frames = platform::Time::frameCount();
    out.worldHash = platform::worldHash(app.activeScene());
    return out;
}

namespace {
BotPlay play(const RunOptions& options, int stage, int difficulty, std::uint64_t seed, BotPlayer player,
             const std::function<void(int shot)>& progress) {
    GameRuntime runtime(options);
    BotPlay out;
    BotResult& result = out.result;
    result.stage = stage;
    if (!runtime.start()) return out;
    platform::Application& app = runtime.app();
    auto* input = app.system<platform::InputSystem>();
    app.runFrames(2);
    manager* level = manager::instance;
    if (level && !level->unplayableReason().empty()) {
        result.notPlayed = level->unplayableReason();
        return out;
    }
    // What the completion bar shows.
    const auto recorded = [level] { return level && level->session ? level->session->recordedCount() : 0; };
    ShotPlanner memory;
    if (level) memory.remember(*level);
    std::vector<Vector3> fruitless;    // spots whose shot changed nothing
    std::vector<Vector3> deadTouches;  // where those shots' balls were expected to touch
    PlayerDraws draws(seed, stage);
    const float blast = DifficultyCurve::forStage(difficulty).blastRadius;
    const double start = platform::Time::timeAsDouble();
    // Game time, cut short the moment the stage is complete: the stars are given then, and what
    // follows (debris settling under the completion panel) changes nothing the bot reports.
    const auto play = [&](double seconds) {
        const double end = platform::Time::timeAsDouble() + seconds - 1e-9;
        while (platform::Time::timeAsDouble() < end && !level->isComplete() && !app.quitRequested())
            app.runFrame();
    };
    while (level && !level->isComplete() && level->leftBullets() > 0 &&
           platform::Time::timeAsDouble() - start < stageLimit) {
        Vector3 target;
        std::optional<Vector3> touch;
        bool pointed = false;
        switch (player) {
            case BotPlayer::Naive:
                pointed = aimNaively(app, *input, *level, memory, draws, target, out.looks);
                break;
            case BotPlayer::Aimed:
                pointed = aimAtBuilding(app, *input, *level, memory, draws, target, out.looks);
                break;
            case BotPlayer::Skilled:
                pointed = aim(app, *input, memory, memory.rankTargets(*level, fruitless, blast), fruitless,
                              deadTouches, blast, target, touch, out.looks);
                break;
        }
        if (!pointed) break;
        // The last look is the aim the ball is fired at.
        out.shots.push_back(out.looks.back());
        out.looks.pop_back();
        if (progress) progress(static_cast<int>(out.shots.size()));
        const size_t standingBefore = memory.standingCount(*level);
        const int recordedBefore = recorded();
        platform::Log::info("bot: stage " + std::to_string(stage) + " shot " +
                            std::to_string(BallFire::instance->starcount() + 1) + " at " +
                            std::to_string(target.x) + " " + std::to_string(target.y) + " " +
                            std::to_string(target.z) + ", recorded " + std::to_string(recorded()));
        input->pushButton(true);
        app.runFrame();
        input->pushButton(false);
        app.runFrame();
        // The aimed player fires again the moment the gate opens, whatever is still falling; only
        // after its last ball does it watch the debris come to rest.
        if (player == BotPlayer::Aimed && level->leftBullets() > 0) {
            const auto ready = [] { return BallFire::instance && BallFire::instance->checkFire; };
            const double opens = platform::Time::timeAsDouble() + BallFire::gateDelay + 1.0;
            while (!ready() && !level->isComplete() && !app.quitRequested() &&
                   platform::Time::timeAsDouble() < opens)
                app.runFrame();
            continue;
        }
        // The fire gate needs 1.5 s; then wait for what the shot set moving to come to rest.
        play(1.6);
        for (double waited = 0; waited < settleLimit && !level->isComplete() && level->somethingMoving();
             waited += 0.25)
            play(0.25);
        // A spot whose shot brought down next to nothing is not worth a second ball.
        if (memory.standingCount(*level) + 1 >= standingBefore && recorded() <= recordedBefore + 1) {
            fruitless.push_back(target);
            if (touch) deadTouches.push_back(*touch);
        }
    }
    result.won = level && level->isComplete();
    result.shots = BallFire::instance ? BallFire::instance->starcount() : 0;
    result.stars = level ? std::max(0, level->starsAwarded()) : 0;
    result.gameSeconds = platform::Time::timeAsDouble() - start;
    result.pieces = level ? level->totalPieces() : 0;
    result.recorded = recorded();
    result.threshold = level ? level->completionlevelcheckcount() : 0;
    if (BallFire::instance)
        for (const LevelSession::Shot& shot : BallFire::instance->shots())
            if (const auto& c = shot.firstContact;
                c && (!result.nearestContact || c->distance < *result.nearestContact)) {
                result.nearestContact = c->distance;
                result.nearestContactMet = LevelSession::kindName(c->kind);
            }
    if (BallFire::instance)
        for (const LevelSession::Shot& shot : BallFire::instance->shots())
            if (const auto& c = shot.firstContact;
                c && c->kind == LevelSession::FirstContact::Kind::Rubble &&
                (!result.nearestRubble || c->distance < *result.nearestRubble))
                result.nearestRubble = c->distance;
    out.frames = platform::Time::frameCount();
    out.worldHash = platform::worldHash(app.activeScene());
    return out;
}
}  // namespace

}  // namespace topple
