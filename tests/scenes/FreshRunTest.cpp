// A run leaves nothing behind in the process: after one application has played a level (its
// layer pairs, the game's static fields, its random draws, its log, its data folder, the banner's
// inset, what it registered), the next one starts exactly as the first did and plays to the
// same end.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "catalogue/HandleStages.h"
#include "destruction/ImpactRelay.h"
#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "menus/UiManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WorldHash.h"
#include "platform/render/Gui.h"
#include "platform/storage/DataDirectory.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImmediateGui.h"
#include "progress/Constantes.h"
#include "shooting/BallFire.h"
#include "support/LevelRun.h"

using platform::Vector3;

namespace topple::test {
namespace {

constexpr std::uint64_t seed = 4242;
constexpr int stage = 2;

// What a run can see of the process-wide state it might inherit, one row per piece. `dirtied`:
// the level play (with the pokes below) changes it, so a run that inherited it would show it.
struct Row {
    const char* name;
    bool dirtied;
    std::function<std::string()> read;
};

std::string yes(bool b) {
    return b ? "true" : "false";
}

const std::vector<Row>& rows() {
    using namespace platform;
    static const std::vector<Row> table = {
        {"Constantes::FROM_HOME", true, [] { return yes(Constantes::FROM_HOME); }},
        {"Constantes::isConnectedToGamesService", true,
         [] { return yes(Constantes::isConnectedToGamesService); }},
        {"UiManager::alreadyCalled", true, [] { return yes(UiManager::alreadyCalled); }},
        {"UiManager::stageWonThisRun", true, [] { return yes(UiManager::stageWonThisRun); }},
        {"manager::buildingparts", true, [] { return std::to_string(manager::buildingparts); }},
        {"manager::instance", true, [] { return yes(manager::instance != nullptr); }},
        {"BallFire::instance", true, [] { return yes(BallFire::instance != nullptr); }},
        {"ignored layer pair", true,
         [] {
             return yes(
                 Physics::layersCollide(GameObject::ignoreRaycastLayer, completionCollision::rubbleLayer));
         }},
        {"random source", true,
         [] {
             const RandomState s = Random::state();
             return std::to_string(s.seed) + ":" + std::to_string(s.words[0]) + "," +
                    std::to_string(s.words[3]);
         }},
        {"log lines", true, [] { return std::to_string(Log::lines().size()); }},
        {"canvas bottom inset", true, [] { return std::to_string(Canvas::bottomInset()); }},
        {"registered scene", true, [] { return yes(SceneManager::hasScene("LeftBehind")); }},
        {"asset root", true, [] { return Resources::root().string(); }},
        {"immediate-mode draws", true,
         [] {
             return std::to_string(ImmediateGui::drawList().size()) + " " +
                    std::to_string(ImmediateGui::color().r);
         }},
        {"GUI tint", true, [] { return std::to_string(Gui::colour().g); }},
        {"data directory", false, [] { return DataDirectory::locate().string(); }},
        // Asked last: they change what they read. A misspelt key is reported once per run; the
        // catalogue is built on first use in each run, drawing its backgrounds from the run's source.
        {"unknown key reported", false,
         [] {
             Input::getKeyDown("nosuchkey");
             int n = 0;
             for (const auto& line : Log::lines()) n += line.text.find("'nosuchkey'") != std::string::npos;
             return std::to_string(n);
         }},
        {"random after the catalogue", false,
         [] {
             (void)HandleStages::listStages();
             return std::to_string(Random::state().words[1]);
         }},
        {"a new object's id", false, [] { return std::to_string(SceneManager::createObject("probe").id()); }},
    };
    return table;
}

using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot() {
    Snapshot s;
    for (const Row& row : rows()) s[row.name] = row.read();
    return s;
}

RunOptions optionsIn(const std::filesystem::path& dir) {
    RunOptions options;
    options.dataDir = dir;
    options.seed = seed;
    options.scene = "MainScene";
    options.stage = stage;
    return options;
}

// What a run looks like before its first scene: made, not started.
Snapshot freshRun() {
    const TempDir dir;
    GameRuntime runtime(optionsIn(dir.path()));
    return snapshot();
}

// The report names each run's own data folder; the rest must match to the letter.
nlohmann::json withoutFolder(nlohmann::json report, const std::filesystem::path& dir) {
    std::string text = report.dump();
    for (std::size_t at; (at = text.find(dir.string())) != std::string::npos;)
        text.replace(at, dir.string().size(), "DATA");
    return nlohmann::json::parse(text);
}

struct Play {
    std::uint64_t hash = 0;
    nlohmann::json report;
    Snapshot dirty;
};

// Three shots at the stage's building, the rubble let fall, then everything a run may leave
// behind pushed away from its first value.
Play playAndLeaveThingsBehind() {
    Play play;
    LevelRun run(stage, seed);
    const auto& building = run.level().placedBuildings().at(0);
    for (const Vector3 offset : {Vector3(0, 2, -4), Vector3(-2, 6, -4), Vector3(2, 11, -4)}) {
        run.pointAt(building.copy->transform().position() + offset);
        run.release();
        run.runGameSeconds(1.6);
    }
    run.runGameSeconds(4);
    play.hash = platform::worldHash(run.app().activeScene());
    play.report = withoutFolder(run.app().report(), run.dataDir());

    Constantes::FROM_HOME = false;
    Constantes::isConnectedToGamesService = true;
    UiManager::alreadyCalled = true;
    UiManager::stageWonThisRun = true;
    manager::buildingparts = 999;
    platform::Canvas::setBottomInset(75);
    platform::SceneManager::registerScene("LeftBehind", [](platform::Scene&) {});
    platform::Resources::setRoot(run.dataDir());
    platform::ImmediateGui::setColor({0.5f, 0.5f, 0.5f, 1});
    platform::ImmediateGui::drawTexture({0, 0, 10, 10}, "left behind");
    platform::Gui::setColour({1, 0.25f, 1, 1});
    platform::Random::range(0, 100);
    play.dirty = snapshot();
    return play;
}

TEST(FreshRunTest, ARunAfterAPlayedLevelStartsAndPlaysAsTheFirstDid) {
    const Snapshot first = freshRun();
    const Play played = playAndLeaveThingsBehind();
    for (const Row& row : rows()) {
        if (row.dirtied) {
            EXPECT_NE(played.dirty.at(row.name), first.at(row.name))
                << row.name << ": the play should have changed it";
        }
    }

    const Snapshot next = freshRun();
    for (const Row& row : rows()) {
        EXPECT_EQ(next.at(row.name), first.at(row.name)) << row.name << " was inherited from the run before";
    }

    const Play again = playAndLeaveThingsBehind();
    EXPECT_EQ(again.hash, played.hash) << "the same play ended elsewhere in the second run";
    for (const auto& [section, value] : played.report.items()) {
        // The run section measures wall-clock time, which no two runs share; its frames must agree.
        if (section == "run") {
            EXPECT_EQ(again.report[section]["frames"], value["frames"]);
            continue;
        }
        EXPECT_EQ(again.report.value(section, nlohmann::json()), value) << "report section " << section;
    }
}

}  // namespace
}  // namespace topple::test
