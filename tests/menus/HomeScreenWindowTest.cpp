// The home screen and the games service's own screens in a real window under Xvfb: the service
// controls appear once signed in, a stage won in the window fills the achievements' bars, and
// the leaderboard and the rating dialogue are drawn over the home screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "level/manager.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/services/GamesService.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "scenes/GameScenes.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb rgb(std::uint32_t p) {
    return {int(p >> 24) & 255, int(p >> 16) & 255, int(p >> 8) & 255};
}
// The colours of the controls and bars as drawn (lit by nothing: UI colours are flat).
bool isOrange(std::uint32_t p) {  // the achievements control
    const Rgb c = rgb(p);
    return c.r > 190 && c.g > 110 && c.g < 170 && c.b < 80;
}
bool isPurple(std::uint32_t p) {  // the leaderboard control
    const Rgb c = rgb(p);
    return c.r > 110 && c.r < 170 && c.g < 120 && c.b > 170;
}
bool isGreen(std::uint32_t p) {  // a bar's progress
    const Rgb c = rgb(p);
    return c.g > 140 && c.r < 110 && c.b < 130;
}
bool isGold(std::uint32_t p) {
    const Rgb c = rgb(p);
    return c.r > 200 && c.g > 150 && c.b < 110;
}
bool isWhite(std::uint32_t p) {
    const Rgb c = rgb(p);
    return c.r > 235 && c.g > 235 && c.b > 235;
}

Rect rectOf(const std::string& path) {
    const GameObject* o = SceneManager::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
}

class HomeScreenWindowTest : public ::testing::Test {
  protected:
    // Starts at boot, as the game does, with scripted input when given.
    void open(const std::string& input = "") {
        RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = bootSceneName;
        if (!input.empty()) {
            options.inputFile = dir / "input.jsonl";
            std::ofstream(options.inputFile) << input;
        }
        runtime = std::make_unique<GameRuntime>(options);
        ASSERT_TRUE(runtime->start());
        WindowConfig config;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    }
    Picture frames(int n) {
        for (int k = 0; k < n; ++k) runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    void tap(const std::string& path) {
        const Rect r = rectOf(path);
        auto& input = *runtime->app().system<InputSystem>();
        input.pushPointer(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        input.pushButton(true);
        frames(1);
        input.pushButton(false);
        frames(1);
    }
    void keep(const Picture& p, const char* name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES")) p.writePng(std::filesystem::temp_directory_path() / name);
    }
    int latency() { return GamesService::current().settings().latencyFrames; }

    TempDir dir;
    std::unique_ptr<GameRuntime> runtime;
    WindowRunner runner;
};

}  // namespace

TEST_F(HomeScreenWindowTest, TheServiceControlsShowOnceTheSignInIsAnswered) {
    open();
    if (!runner.isOpen()) return;
    const Picture out = frames(4);  // boot, then the home screen asking
    keep(out, "topple-home-signed-out.png");
    const Rect achievements = rectOf("Canvas/PlayButton");  // a control that is always there
    EXPECT_GT(count(out, achievements, isGreen), achievements.width * achievements.height / 2);
    const Picture in = frames(latency());
    keep(in, "topple-home-signed-in.png");
    const Rect a = rectOf("Canvas/AchievementsButton"), l = rectOf("Canvas/LeaderboardButton");
    EXPECT_EQ(count(out, a, isOrange), 0) << "hidden while signed out";
    EXPECT_EQ(count(out, l, isPurple), 0);
    EXPECT_GT(count(in, a, isOrange), a.width * a.height / 3);
    EXPECT_GT(count(in, l, isPurple), l.width * l.height / 3);
    // The notice bar is dark where the sky was bright.
    const Rect notice = rectOf("ServiceNotice/Bar");
    const auto dark = [](std::uint32_t p) { return rgb(p).r + rgb(p).g + rgb(p).b < 150; };
    EXPECT_EQ(count(out, notice, dark), 0);
    EXPECT_GT(count(in, notice, dark), notice.width * notice.height / 3);
}

TEST_F(HomeScreenWindowTest, AStageWonInTheWindowFillsTheAchievementsBars) {
    // Home, then Play; shots at the base of stage 1's building until it falls.
    std::string input = "{\"frame\": 30, \"click\": \"Canvas/PlayButton\"}\n";
    for (int shot = 0, f = 60; shot < 4; ++shot, f += 150)
        input += "{\"frame\": " + std::to_string(f) +
                 ", \"aim\": [12, 1.5, -127.9]}\n{\"frame\": " + std::to_string(f + 5) +
                 ", \"press\": true}\n{\"frame\": " + std::to_string(f + 7) + ", \"release\": true}\n";
    open(input);
    if (!runner.isOpen()) return;
    frames(latency() + 4);
    tap("Canvas/AchievementsButton");
    const Picture before = frames(2);
    keep(before, "topple-achievements-before.png");
    const Rect bar = rectOf("AchievementsScreen/Panel/Row6/Bar");  // three stars on 5 stages
    EXPECT_EQ(count(before, bar, isGreen), 0);
    tap("AchievementsScreen/Panel/CloseButton");

    for (int k = 0; k < 700 && !(manager::instance && manager::instance->isComplete()); ++k) frames(1);
    ASSERT_TRUE(manager::instance && manager::instance->isComplete()) << "the scripted shots did not win";
    ASSERT_EQ(manager::instance->starsAwarded(), 3);
    SceneManager::loadScene("HomeSene");
    frames(3);
    tap("Canvas/AchievementsButton");
    const Picture after = frames(2);
    keep(after, "topple-achievements.png");
    // One three-star stage of five: a fifth of the bar, drawn in green. The bar is looked up
    // again: once the banner has come, the screen stands higher above it.
    const Rect barNow = rectOf("AchievementsScreen/Panel/Row6/Bar");
    const int green = count(after, barNow, isGreen);
    EXPECT_GT(green, barNow.width * (barNow.height - 2) * 0.15);
    EXPECT_LT(green, barNow.width * (barNow.height - 2) * 0.25);
    const Rect unlockedBar = rectOf("AchievementsScreen/Panel/Row2/Bar");  // 20 last-shot wins: none
    EXPECT_EQ(count(after, unlockedBar, isGreen), 0);
    // The run's report says the same.
    const auto services = runtime->report()["services"];
    EXPECT_EQ(services["achievements"][5]["name"], "Rising star");
    EXPECT_DOUBLE_EQ(services["achievements"][5]["percent"].get<double>(), 20.0);
}

TEST_F(HomeScreenWindowTest, TheLeaderboardAndTheRatingDialogueAreDrawnOverTheHomeScreen) {
    open();
    if (!runner.isOpen()) return;
    ProgressStore::current().setInt(Constantes::CURRENT_LEVEL, 0);
    frames(latency() + 4);
    Constantes::isConnectedToGamesService = true;
    Constantes::reportScoreUser(57);
    tap("Canvas/LeaderboardButton");
    const Picture board = frames(2);
    keep(board, "topple-leaderboard.png");
    const Rect panel = rectOf("LeaderboardScreen/Panel");
    EXPECT_GT(count(board, panel, isWhite), panel.width * panel.height / 2);
    // The play control under the screen is dimmed by its backdrop.
    const Rect play = rectOf("Canvas/PlayButton");
    EXPECT_LT(count(board, play, isGreen), play.width * play.height / 10);
    tap("LeaderboardScreen/Panel/CloseButton");

    tap("Canvas/RateButton");
    const Picture dialogue = frames(2 * latency() + 2);
    keep(dialogue, "topple-rating.png");
    // Empty stars until the pointer is over one; the tap then fills them all and thanks.
    for (int stars = 1; stars <= 5; ++stars) {
        const Rect star = rectOf("RatingDialogue/Panel/Star" + std::to_string(stars));
        EXPECT_LT(count(dialogue, star, isGold), star.width * star.height / 20) << stars;
    }
    tap("RatingDialogue/Panel/Star5");
    EXPECT_EQ(GamesService::current().rating(), 5);
    const Picture thanked = frames(2);
    for (int stars = 1; stars <= 5; ++stars) {
        const Rect star = rectOf("RatingDialogue/Panel/Star" + std::to_string(stars));
        EXPECT_GT(count(thanked, star, isGold), star.width * star.height / 5) << stars;
    }
    tap("RatingDialogue/Panel/CloseButton");
    const Picture gone = frames(2);
    EXPECT_EQ(count(gone, rectOf("Canvas/PlayButton"), isGold), 0);
    EXPECT_GT(count(gone, play, isGreen), play.width * play.height / 2);
}

}  // namespace topple::test
