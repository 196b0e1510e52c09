// The bot sees what a player sees: where the pieces of the buildings stand. It aims low at the
// building with the most standing pieces, so that the building loses its support and falls.
#include "scenes/StageBot.h"

#include <algorithm>
#include <limits>
#include <map>

#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

namespace {
constexpr double settleLimit = 6.0;    // game seconds to wait for debris after a shot
constexpr double stageLimit = 400.0;   // game seconds before the bot gives up on a stage

// Standing pieces: still tagged as pieces and clearly above the ground.
std::vector<Vector3> standingPieces(const platform::GameObject* building) {
    std::vector<Vector3> out;
    for (const platform::Transform* child : building->transform().children()) {
        const platform::GameObject& piece = child->gameObject();
        if (!piece.activeInHierarchy() || !piece.compareTag("Bullet")) continue;
        const Vector3 p = piece.transform().position();
        if (p.y > 0.8f) out.push_back(p);
    }
    return out;
}

// The point to aim at: a low piece near the middle of the building that still has most standing.
bool chooseTarget(const manager& level, Vector3& target) {
    size_t best = 0;
    std::vector<Vector3> pieces;
    for (const auto& placed : level.placedBuildings()) {
        auto standing = standingPieces(placed.copy);
        if (standing.size() > best) {
            best = standing.size();
            pieces = std::move(standing);
        }
    }
    if (pieces.empty()) return false;
    float minY = std::numeric_limits<float>::max(), sumX = 0;
    for (const Vector3& p : pieces) {
        minY = std::min(minY, p.y);
        sumX += p.x;
    }
    const float midX = sumX / static_cast<float>(pieces.size());
    // Among the pieces of the lowest few metres, the one closest to the middle.
    float bestScore = std::numeric_limits<float>::max();
    for (const Vector3& p : pieces) {
        const float score = std::abs(p.x - midX) + 3.0f * (p.y - minY);
        if (score < bestScore) {
            bestScore = score;
            target = p;
        }
    }
    return true;
}

}  // namespace

nlohmann::json BotResult::toJson() const {
    return {{"stage", stage},   {"won", won},           {"shots", shots},         {"stars", stars},
            {"gameSeconds", gameSeconds}, {"pieces", pieces}, {"recorded", recorded}, {"threshold", threshold}};
}

BotResult playStage(int stage, std::uint64_t seed, const std::filesystem::path& dataDir) {
    RunOptions options;
    options.dataDir = dataDir;
    options.seed = seed;
    options.scene = "MainScene";
    options.stage = stage;
    GameRuntime runtime(options);
    BotResult result;
    result.stage = stage;
    if (!runtime.start()) return result;
    platform::Application& app = runtime.app();
    auto* input = app.system<platform::InputSystem>();
    app.runFrames(2);
    manager* level = manager::instance;
    const double start = platform::Time::timeAsDouble();
    while (level && !level->isComplete() && level->leftBullets > 0 &&
           platform::Time::timeAsDouble() - start < stageLimit) {
        Vector3 target;
        if (!chooseTarget(*level, target)) break;
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint(target);
        input->pushPointer(screen.x, screen.y);
        app.runFrame();
        input->pushButton(true);
        app.runFrame();
        input->pushButton(false);
        app.runFrame();
        // The fire gate needs 1.5 s; then wait for what the shot set moving to come to rest.
        app.runGameSeconds(1.6);
        for (double waited = 0; waited < settleLimit && !level->isComplete() && level->somethingMoving(); waited += 0.25)
            app.runGameSeconds(0.25);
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
