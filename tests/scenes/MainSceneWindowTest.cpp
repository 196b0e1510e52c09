// The real level scene in a real window under Xvfb: what the first picture of a stage holds, the
// pause seen on screen, a win's ribbon and stars, and the camera's fit in a window and full screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowRunner.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"
#include "support/LevelRun.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {
constexpr float playPlaneZ = -127.9f;

Rect screenRectOf(const char* path) {
    GameObject* o = SceneManager::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
}

// Pixels in r (screen pixels, origin bottom left) that differ from `reference` by more than `by`.
int pixelsUnlike(const Picture& p, const Rect& r, std::uint32_t reference, int by) {
    return count(p, r, [&](std::uint32_t pixel) { return distance(pixel, reference) > by; }, {.inset = 2});
}

// Every other pixel of r, edges included, that changed by more than a trace between a and b.
int pixelsChanged(const Picture& a, const Picture& b, const Rect& r) {
    return countPairs(a, b, r, [](std::uint32_t pa, std::uint32_t pb) { return distance(pa, pb) > 40; },
                      {.inset = 0, .step = 2});
}

bool isGold(std::uint32_t p) {
    const int r = int(p >> 24) & 255, g = int(p >> 16) & 255, b = int(p >> 8) & 255;
    return r > 200 && g > 150 && b < 110;
}
bool isWhite(std::uint32_t p) {
    return (int(p >> 24) & 255) > 225 && (int(p >> 16) & 255) > 225 && (int(p >> 8) & 255) > 225;
}
bool isGreen(std::uint32_t p) {
    const int r = int(p >> 24) & 255, g = int(p >> 16) & 255, b = int(p >> 8) & 255;
    return g > r + 40 && g > b + 40;
}
Rect rectOf(const Transform* t) {
    EXPECT_NE(t, nullptr);
    return t ? t->gameObject().getComponent<RectTransform>()->screenRect() : Rect{};
}
float middle(const Rect& r) {
    return r.x + r.width / 2;
}

class MainSceneWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = "MainScene";
        options.stage = 1;
        runtime = std::make_unique<GameRuntime>(options);
        ASSERT_TRUE(runtime->start());
        WindowConfig config;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
        for (int k = 0; k < 10; ++k) runner.frame(runtime->app(), true);
    }
    Picture frame() {
        runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    void keep(const Picture& p, const char* name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES")) p.writePng(std::filesystem::temp_directory_path() / name);
    }

    TempDir dir;
    std::unique_ptr<GameRuntime> runtime;
    WindowRunner runner;
};
}  // namespace

TEST_F(MainSceneWindowTest, TheFirstPictureShowsTheBuildingGroundAndHudOverTheBackground) {
    const Picture p = frame();
    keep(p, "topple-mainscene.png");
    ASSERT_EQ(p.width, 600);
    ASSERT_EQ(p.height, 1000);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(manager::instance, nullptr);
    ASSERT_NE(manager::instance->buildingParent, nullptr);
    // The sky well above the building is the reference for "background".
    const Vector3 base = manager::instance->buildingParent->position();
    const Vector3 sky = camera->worldToScreenPoint(base + Vector3(0, 55, 0));
    const std::uint32_t background = p.pixel(int(sky.x), int(sky.y));
    // The building stands in front of the backdrop: taking it away changes its lower storeys.
    const Vector3 low = camera->worldToScreenPoint(base + Vector3(0, 2, 0));
    const Rect storeys{low.x - 12, low.y, 24, 24};
    for (int k = 0; k < manager::instance->buildingParent->childCount(); ++k)
        manager::instance->buildingParent->child(k)->gameObject().setActive(false);
    const Picture without = frame();
    for (int k = 0; k < manager::instance->buildingParent->childCount(); ++k)
        manager::instance->buildingParent->child(k)->gameObject().setActive(true);
    EXPECT_GT(pixelsChanged(p, without, storeys), 12 * 12 / 2)
        << "the building is hidden at " << low.x << "," << low.y;
    // The ground in front of the play plane.
    const Vector3 ground = camera->worldToScreenPoint({base.x, 0, playPlaneZ - 30});
    EXPECT_GT(pixelsUnlike(p, {ground.x - 20, ground.y - 20, 40, 20}, background, 60), 40 * 20 / 2);
    // The top bar and the shots-left label: the label reads 4 and has white text on its dark box.
    const Rect bar = screenRectOf("Canvas/TopBar");
    EXPECT_GT(pixelsUnlike(p, bar, background, 60), int(bar.width * bar.height) / 2);
    ASSERT_NE(manager::instance->left_bullets, nullptr);
    EXPECT_EQ(manager::instance->left_bullets->text, "4");
    const Rect shots = screenRectOf("Canvas/TopBar/Shots/LeftBullets");
    const std::uint32_t box = p.pixel(int(shots.x) + 3, int(shots.y) + 3);
    EXPECT_GT(pixelsUnlike(p, shots, box, 200), 20) << "no text pixels in the shots label";
}

TEST_F(MainSceneWindowTest, TheGoalTheShotsCaptionAndTheStarLimitsAreDrawnAsTheStageOpens) {
    ASSERT_NE(manager::instance, nullptr);
    const Picture p = frame();
    keep(p, "topple-mainscene-goal.png");
    // Each is drawn where it stands: hiding it changes its pixels.
    const auto drawn = [&](const char* path) {
        GameObject* o = SceneManager::find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return 0;
        const Rect r = o->getComponent<RectTransform>()->screenRect();
        o->setActive(false);
        const Picture without = frame();
        o->setActive(true);
        return pixelsChanged(p, without, r);
    };
    EXPECT_EQ(manager::instance->goalLabel->text, "0 / 9");
    EXPECT_GT(drawn("Canvas/TopBar/Goal"), 10) << "no count on the fill bar";
    EXPECT_GT(drawn("Canvas/TopBar/Shots/Caption"), 5) << "no caption over the shots left";
    EXPECT_GT(drawn("Canvas/StageCard/Limits"), 30) << "no star limits on the card";
    // The card goes once the stage has run a few seconds; the count stays.
    const double opened = Time::timeAsDouble();
    while (Time::timeAsDouble() < opened + 4.0) runtime->app().runFrame();
    EXPECT_FALSE(manager::instance->stageCard->activeSelf());
    EXPECT_GT(drawn("Canvas/TopBar/Goal"), 10);
}

TEST_F(MainSceneWindowTest, PauseHoldsABallInFlightOnScreenAndItsTapCostsNoShot) {
    ASSERT_NE(manager::instance, nullptr);
    auto* input = runtime->app().system<InputSystem>();
    const auto click = [&](float x, float y) {
        input->pushPointer(x, y);
        frame();
        input->pushButton(true);
        frame();
        input->pushButton(false);
        frame();
    };
    // One ball high over the building, once the cannon may fire.
    while (Time::timeAsDouble() < 1.7) runtime->app().runFrame();
    const Vector3 aim =
        Camera::main()->worldToScreenPoint(manager::instance->buildingParent->position() + Vector3(0, 60, 0));
    click(aim.x, aim.y);
    // Long enough for the cannon to be ready again, so a tap that fired would cost a shot.
    const double fired = Time::timeAsDouble();
    while (Time::timeAsDouble() < fired + 1.6) runtime->app().runFrame();
    ASSERT_EQ(manager::instance->left_bullets->text, "3");
    const Rect shots = screenRectOf("Canvas/TopBar/Shots/LeftBullets");
    const Picture flying = frame();
    // The play below the top bar and above the banner's place, where the ball flies.
    const Rect play{0, 120, float(flying.width), float(flying.height) - 240};
    EXPECT_GT(pixelsChanged(flying, frame(), play), 0) << "the ball is not moving";

    const Rect pause = screenRectOf("Canvas/TopBar/SettingsButton");
    click(pause.x + pause.width / 2, pause.y + pause.height / 2);
    ASSERT_TRUE(manager::instance->Settingpanal->activeSelf());
    const Picture held = frame();
    keep(held, "topple-mainscene-paused.png");
    // The ball, looked up once nothing more can happen to it.
    const auto ball = [] {
        GameObject* b = SceneManager::find("Ball");
        return b ? b : SceneManager::find("Ball(Clone)");
    };
    ASSERT_NE(ball(), nullptr) << "no ball in flight";
    const Vector3 heldAt = ball()->transform().position();
    for (int k = 0; k < 20; ++k) frame();
    EXPECT_EQ(pixelsChanged(held, frame(), play), 0) << "the play goes on behind the pause panel";
    ASSERT_NE(ball(), nullptr) << "the ball went while the game was paused";
    EXPECT_EQ(ball()->transform().position().x, heldAt.x) << "the ball flies on behind the pause panel";
    EXPECT_EQ(ball()->transform().position().y, heldAt.y) << "the ball flies on behind the pause panel";
    EXPECT_EQ(manager::instance->left_bullets->text, "3") << "the tap on the pause control fired";

    const Rect resume = screenRectOf("Canvas/Settingpanal/Panel/CloseButton");
    click(resume.x + resume.width / 2, resume.y + resume.height / 2);
    ASSERT_FALSE(manager::instance->Settingpanal->activeSelf());
    EXPECT_EQ(manager::instance->left_bullets->text, "3");
    const Picture resumed = frame();
    EXPECT_EQ(pixelsChanged(flying, resumed, shots), 0) << "the shots left changed on screen";
    EXPECT_GT(pixelsChanged(resumed, frame(), play), 0) << "the ball does not fly on after the pause";
}

TEST_F(MainSceneWindowTest, ClickingTheSettingsButtonShowsTheSettingsPanelInTheNextPicture) {
    ASSERT_NE(manager::instance, nullptr);
    ASSERT_NE(manager::instance->Settingpanal, nullptr);
    EXPECT_FALSE(manager::instance->Settingpanal->activeSelf());
    const Rect button = screenRectOf("Canvas/TopBar/SettingsButton");
    // The panel is inactive until opened, so it is reached through the level's reference.
    Transform* panelObject = manager::instance->Settingpanal->transform().find("Panel");
    ASSERT_NE(panelObject, nullptr);
    const Rect panel = panelObject->gameObject().getComponent<RectTransform>()->screenRect();
    const Picture before = frame();
    auto* input = runtime->app().system<InputSystem>();
    input->pushPointer(button.x + button.width / 2, button.y + button.height / 2);
    input->pushButton(true);
    frame();
    input->pushButton(false);
    frame();
    const Picture after = frame();
    keep(after, "topple-mainscene-settings.png");
    EXPECT_TRUE(manager::instance->Settingpanal->activeSelf());
    const int sampled = int(panel.width / 2) * int(panel.height / 2);
    EXPECT_GT(pixelsChanged(before, after, panel), sampled / 2) << "the settings panel does not show";
}

TEST_F(MainSceneWindowTest, TheStageOpensWithNoStrayAimMarkerWhereThePointerHappensToRest) {
    // The pointer has not moved since the stage opened: it rests in the corner (or where the
    // last menu tap was), and no marker may show there until the player points.
    const Picture opened = frame();
    keep(opened, "topple-mainscene-opened.png");
    ASSERT_NE(BallFire::instance, nullptr);
    BallFire::instance->setEnabled(false);
    BallFire::instance->curser->setActive(false);
    const Picture without = frame();
    EXPECT_LT(pixelsChanged(opened, without, {0, 0, 160, 160}), 10) << "a marker in the bottom-left corner";
    // Once the player points, the marker shows under the pointer.
    BallFire::instance->setEnabled(true);
    auto* input = runtime->app().system<InputSystem>();
    input->pushPointer(300, 250);
    frame();
    EXPECT_TRUE(BallFire::instance->curser->activeSelf());
}

TEST(MainSceneWindowFitTest, TheRightmostBuildingOfAFourBuildingStageIsWhollyInThePicture) {
    TempDir dir;
    RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = "MainScene";
    options.stage = 335;  // stage 336 on screen
    GameRuntime runtime(options);
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    for (int k = 0; k < 10; ++k) runner.frame(runtime.app(), true);
    const auto frame = [&] {
        runner.frame(runtime.app(), true);
        return runner.lastFrame();
    };
    const Picture with = frame();
    // The building standing furthest right, and where its pieces fall on the screen.
    const manager::PlacedBuilding* right = nullptr;
    for (const auto& b : manager::instance->placedBuildings())
        if (!right || b.copy->transform().position().x > right->copy->transform().position().x) right = &b;
    ASSERT_NE(right, nullptr);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    Transform& root = right->copy->transform();
    for (int k = 0; k < root.childCount(); ++k)
        if (auto* c = root.child(k)->gameObject().getComponent<Collider>()) {
            const Bounds box = c->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 s = Camera::main()->worldToScreenPoint({corner & 1 ? box.max.x : box.min.x,
                                                                      corner & 2 ? box.max.y : box.min.y,
                                                                      corner & 4 ? box.max.z : box.min.z});
                x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y),
                y1 = std::max(y1, s.y);
            }
        }
    EXPECT_GE(x0, 0.0f);
    EXPECT_LE(x1, float(with.width)) << "the building runs off the right edge";
    for (int k = 0; k < root.childCount(); ++k) root.child(k)->gameObject().setActive(false);
    const Picture without = frame();
    const Rect drawn{x0, y0, std::min(x1, float(with.width - 1)) - x0, y1 - y0};
    EXPECT_GT(pixelsChanged(with, without, drawn), int(drawn.width * drawn.height / 4) / 4)
        << "the building is not drawn where it stands";
}

TEST_F(MainSceneWindowTest, AWinShowsTheStageClearRibbonThenOneStarInTheMiddleAsInTheStageList) {
    // Stage 2 on screen: three shots earn one star.
    ASSERT_NE(manager::instance, nullptr);
    ASSERT_NE(manager::instance->imageVerte, nullptr);
    const Picture before = frame();
    const Rect total = screenRectOf("Canvas/TopBar/TotalStars");
    int dropped = 0;
    completeWith(runtime->app(), 3, dropped);
    const Picture won = frame();
    // The top bar counts the star at once, not when the next stage loads.
    EXPECT_EQ(manager::instance->total_stars->text, "1");
    EXPECT_GT(pixelsChanged(before, won, total), 3) << "the star total on screen is stale";
    keep(won, "topple-mainscene-won.png");
    ASSERT_TRUE(manager::instance->imageVerte->activeSelf());
    Transform& badge = manager::instance->imageVerte->transform();
    const Rect ribbon = rectOf(&badge), band = rectOf(badge.find("Band"));
    // A finished ribbon: opaque, so the play behind it does not show through. The camera looks
    // away at a magenta sky, and the band's strips above and below its text keep every pixel.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 at = camera->transform().position();
    const Color sky = camera->backgroundColor;
    camera->transform().setPosition(at + Vector3(0, 5000, 0));
    camera->backgroundColor = {1, 0, 1, 1};
    const Picture magenta = frame();
    camera->transform().setPosition(at);
    camera->backgroundColor = sky;
    const Rect strips[] = {{band.x + 90, band.y + 2, band.width - 180, 5},
                           {band.x + 90, band.y + band.height - 7, band.width - 180, 5}};
    for (const Rect& strip : strips) {
        const int all = int(strip.width - 2) * int(strip.height - 2);
        EXPECT_EQ(pixelsChanged(won, magenta, strip), 0) << "the play shows through the ribbon";
        EXPECT_EQ(count(won, strip, isGreen), all) << "the band is not green";
    }
    // Its white edge, the white words and the gold stars at its ends.
    const Rect edge{ribbon.x + 90, ribbon.y, ribbon.width - 180, band.y - ribbon.y};
    EXPECT_GT(count(won, edge, isWhite), int(edge.width - 2) * std::max(1, int(edge.height) - 2) / 2);
    const Rect words = rectOf(badge.find("Text"));
    EXPECT_GT(count(won, words, isWhite), 200) << "no words on the ribbon";
    for (const char* star : {"StarLeft", "StarRight"})
        EXPECT_GT(count(won, rectOf(badge.find(star)), isGold), 70 * 70 / 5) << star;
    // No aim marker anywhere once the stage is won, the bottom-left corner included.
    ASSERT_NE(BallFire::instance, nullptr);
    BallFire::instance->curser->setActive(false);
    EXPECT_EQ(pixelsChanged(won, frame(), {0, 0, 160, 160}), 0) << "a marker in the bottom-left corner";

    // Two seconds on, the completion panel: the one star earned lights the middle place.
    const double shown = Time::timeAsDouble();
    while (Time::timeAsDouble() < shown + 2.5) runtime->app().runFrame();
    const Picture panel = frame();
    keep(panel, "topple-mainscene-complete.png");
    ASSERT_TRUE(manager::instance->levelCompletionPanal->activeSelf());
    Transform& stars = manager::instance->Starparent->transform();
    const Rect mid = rectOf(stars.find("StarMiddle")), left = rectOf(stars.find("StarLeft")),
               right = rectOf(stars.find("StarRight"));
    EXPECT_LT(middle(left), middle(mid));
    EXPECT_LT(middle(mid), middle(right));
    EXPECT_GT(count(panel, mid, isGold), int(mid.width * mid.height) / 4);
    EXPECT_EQ(count(panel, left, isGold), 0);
    EXPECT_EQ(count(panel, right, isGold), 0);

    // The stage list shows that stage's one star in the same place: the middle one. (This save
    // never won stage 1, so the list is told the stage is open.)
    ProgressStore::current().setInt(Constantes::CURRENT_LEVEL, 2);
    SceneManager::loadScene("LevelsScene");
    for (int k = 0; k < 30; ++k) frame();
    const Picture list = frame();
    keep(list, "topple-levels-after-win.png");
    const GameObject* cell = SceneManager::find("1");
    ASSERT_NE(cell, nullptr);
    Transform* face = cell->transform().parent()->child(0);
    const Rect cellMid = rectOf(face->find("Stars/stars2")), cellLeft = rectOf(face->find("Stars/stars1")),
               cellRight = rectOf(face->find("Stars/stars3"));
    EXPECT_LT(middle(cellLeft), middle(cellMid));
    EXPECT_LT(middle(cellMid), middle(cellRight));
    EXPECT_GT(count(list, cellMid, isGold), int(cellMid.width * cellMid.height) / 4);
    EXPECT_EQ(count(list, cellLeft, isGold), 0);
    EXPECT_EQ(count(list, cellRight, isGold), 0);
}

// Full screen on a landscape display: the widest four-building stages keep every building and
// the cannon inside the picture, below the top bar.
TEST(MainSceneWindowFitTest, InFullScreenEveryBuildingAndTheCannonOfTheWidestStagesAreInThePicture) {
    for (const int stage : {335, 350, 399}) {  // 336, 351 and 400 on screen
        SCOPED_TRACE("stage index " + std::to_string(stage));
        TempDir dir;
        RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = "MainScene";
        options.stage = stage;
        GameRuntime runtime(options);
        ASSERT_TRUE(runtime.start());
        WindowRunner runner;
        WindowConfig config;
        config.vsync = false;
        config.fullscreen = true;
        if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
        for (int k = 0; k < 10; ++k) runner.frame(runtime.app(), true);
        const Picture p = runner.lastFrame();
        if (std::getenv("TOPPLE_KEEP_PICTURES"))
            p.writePng(std::filesystem::temp_directory_path() /
                       ("topple-fullscreen-" + std::to_string(stage + 1) + ".png"));
        ASSERT_GT(p.width, p.height) << "the window did not fill the landscape display";
        const float barBottom = screenRectOf("Canvas/TopBar").y;
        std::vector<Vector3> points;
        for (const auto& b : manager::instance->placedBuildings()) {
            Transform& root = b.copy->transform();
            for (int k = 0; k < root.childCount(); ++k)
                if (auto* c = root.child(k)->gameObject().getComponent<Collider>()) {
                    const Bounds box = c->bounds();
                    for (int corner = 0; corner < 8; ++corner)
                        points.push_back({corner & 1 ? box.max.x : box.min.x,
                                          corner & 2 ? box.max.y : box.min.y,
                                          corner & 4 ? box.max.z : box.min.z});
                }
        }
        ASSERT_NE(manager::instance->canon, nullptr);
        points.push_back(manager::instance->canon->transform().position());
        for (const Vector3& point : points) {
            const Vector3 s = Camera::main()->worldToScreenPoint(point);
            EXPECT_GE(s.x, 0.0f);
            EXPECT_LE(s.x, float(p.width)) << "a building runs off the right edge";
            EXPECT_GE(s.y, 0.0f);
            EXPECT_LE(s.y, barBottom) << "a building reaches under the top bar";
        }
    }
}

namespace {
// A stage of one's choosing in a window of its own, from a fresh save.
struct StageWindow {
    bool open(int stage, bool development = false) {
        RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = "MainScene";
        options.stage = stage;
        options.development = development;
        runtime = std::make_unique<GameRuntime>(options);
        if (!runtime->start()) return false;
        WindowConfig config;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) return false;
        for (int k = 0; k < 10; ++k) runner.frame(runtime->app(), true);
        return true;
    }
    Picture frame() {
        runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    // Pixels of the object at path that change when it is hidden: it is drawn, and where it stands.
    int drawn(const char* path) {
        GameObject* o = SceneManager::find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return 0;
        const Rect r = o->getComponent<RectTransform>()->screenRect();
        const Picture with = frame();
        o->setActive(false);
        const Picture without = frame();
        o->setActive(true);
        return pixelsChanged(with, without, r);
    }
    TempDir dir;
    std::unique_ptr<GameRuntime> runtime;
    WindowRunner runner;
};
}  // namespace

TEST(MainSceneWindowEndTest, WinningTheLastStageShowsTheFinishedScreenNotAnotherNextStage) {
    StageWindow w;
    if (!w.open(399)) GTEST_SKIP() << "no display could be opened for a window";
    EXPECT_EQ(manager::instance->levelend->getComponent<Text>()->text, "END");
    EXPECT_GT(w.drawn("Canvas/TopBar/LevelEnd/Number"), 5);
    // The win: as many loose pieces as the stage needs all land at once, away from the buildings
    // (one at a time would take thousands of drawn frames on a software renderer).
    test::useShots(*manager::instance->session, 1);
    manager::instance->checklevelcomplition();
    for (int k = 0; k < manager::instance->completionlevelcheckcount(); ++k) {
        GameObject& piece = SceneManager::createObject("loose piece");
        piece.setTag("Bullet");
        piece.transform().setPosition({-90.0f - 3.0f * float(k % 40), 1.5f, -150.0f - 3.0f * float(k / 40)});
        piece.addComponent<BoxCollider>(Vector3(1.0f));
        piece.addComponent<Rigidbody>().setMass(50.0f);
    }
    for (int k = 0; k < 600 && !manager::instance->isComplete(); ++k) w.runtime->app().runFrame();
    ASSERT_TRUE(manager::instance->isComplete());
    const double won = Time::timeAsDouble();
    while (Time::timeAsDouble() < won + 2.5) w.runtime->app().runFrame();
    const Picture finished = w.frame();
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        finished.writePng(std::filesystem::temp_directory_path() / "topple-finished.png");
    EXPECT_FALSE(manager::instance->levelCompletionPanal->activeSelf()) << "a Next stage after stage 400";
    const Rect panel = screenRectOf("Canvas/GameFinished/Panel");
    EXPECT_GT(w.drawn("Canvas/GameFinished"), int(panel.width * panel.height / 4) / 2);
    EXPECT_GT(w.drawn("Canvas/GameFinished/Panel/Title"), 100) << "no words saying the game is finished";
    EXPECT_GT(w.drawn("Canvas/GameFinished/Panel/TotalStars"), 10) << "no star total";
    EXPECT_GT(w.drawn("Canvas/GameFinished/Panel/StagesButton"), 500) << "no way to the stage list";
}

TEST(MainSceneWindowEndTest, TheDeveloperThrowModeSaysSoOnScreenAndOnlyInDevelopmentRuns) {
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development ? "development run" : "player's run");
        StageWindow w;
        if (!w.open(0, development)) GTEST_SKIP() << "no display could be opened for a window";
        const Rect bottom{0, 0, 600, 120};
        const Picture before = w.frame();
        auto* input = w.runtime->app().system<InputSystem>();
        input->pushKey("W", true);
        w.frame();
        input->pushKey("W", false);
        const Picture after = w.frame();
        if (development) {
            // The relay keeps the notice shown while the mode is on: it appeared with the key.
            const Rect notice = screenRectOf("Canvas/DevNotice");
            EXPECT_GT(pixelsChanged(before, after, notice), 200)
                << "the throw mode is on and nothing says so";
        } else {
            EXPECT_EQ(SceneManager::find("Canvas/DevNotice"), nullptr);
            EXPECT_EQ(pixelsChanged(before, after, bottom), 0) << "W changed the picture of a player's run";
        }
    }
}

}  // namespace topple::test
