// The real window under Xvfb: a small scene and its interface drawn, read back and clicked.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Gui.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowFixture.h"
#include "platform/window/WindowRunner.h"
#include "support/EnvVar.h"
#include "support/PixelControl.h"
#include "support/ScratchDir.h"

using namespace platform;
using topple::testing::pixelControl;

namespace {
constexpr int W = 300, H = 500;

// Paints a square with the immediate-mode API while `on`.
class Marker : public Cloneable<Marker> {
  public:
    void onInterface() override {
        if (!on) return;
        Gui::fillRect({10, 10}, {40, 40}, {1, 0, 1, 1});
        const Vector4 before = Gui::colour();
        Gui::setColour({0, 1, 1, 1});
        Gui::picture({100, 200}, {200, 300}, "crosshair");
        Gui::setColour(before);
    }
    bool on = false;
};

int channelDistance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift = 8; shift < 32; shift += 8)
        d += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return d;
}

void buildScene(Scene& s) {
    window_test::addBoxOnGround(s, {0, 0.5f, 0});

    s.createObject("marker").addComponent<Marker>();

    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& button = s.createObject("Button", &canvas.transform());
    auto& rt = button.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.0f};
    rt.anchoredPosition = {0, 80};
    rt.sizeDelta = {160, 60};
    button.addComponent<Image>().color = {0.95f, 0.85f, 0.2f, 1};
    auto& click = button.addComponent<Button>();
    click.colors.pressed = {0.4f, 0.4f, 0.4f, 1};
    click.onClick.addListener([] {
        if (GameObject* o = SceneManager::find("box")) o->setActive(false);
    });
    GameObject& label = s.createObject("Title", &canvas.transform());
    auto& lrt = label.addComponent<RectTransform>();
    lrt.anchorMin = lrt.anchorMax = {0.5f, 1.0f};
    lrt.anchoredPosition = {0, -50};
    lrt.sizeDelta = {280, 60};
    auto& text = label.addComponent<Text>("Topple");
    text.fontSize = 44;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = {1, 1, 1, 1};
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        SceneManager::registerScene("WindowTestScene", buildScene);
        if (!window.open()) GTEST_SKIP() << "no display could be opened: " << lastLine();
        ASSERT_TRUE(app.start("WindowTestScene"));
    }
    static std::string lastLine() { return window_test::Window::lastLine(); }
    Picture frame() { return window.frame(); }
    window_test::Window window{W, H, [](Application& a) { a.addSystem(std::make_unique<PhysicsWorld>()); }};
    Application& app = window.app;
    WindowRunner& runner = window.runner;
};
}  // namespace

TEST_F(WindowTest, DrawsTheSceneAndTheInterfaceOverTheSky) {
    const Picture p = frame();
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    const std::uint32_t sky = p.pixel(W / 2, H - 2);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 boxAt = camera->worldToScreenPoint({0, 0.5f, 0});
    const std::uint32_t box = p.pixel(int(boxAt.x), int(boxAt.y));
    const std::uint32_t ground = p.pixel(W / 2, 20);
    const std::uint32_t button = p.pixel(W / 2, 80);
    // The sky shows the camera's blue, paled towards the horizon, and no fallback black.
    EXPECT_GT(int((sky >> 8) & 255), int(sky >> 24) + 60)
        << "the sky should read as blue: " << std::hex << sky;
    // The box is lit red, the ground green, the button yellow: each stands out from the sky.
    EXPECT_GT(channelDistance(box, sky), 120) << std::hex << box << " vs " << sky;
    EXPECT_GT(channelDistance(ground, sky), 60);
    EXPECT_GT(channelDistance(button, ground), 120);
    EXPECT_GT(int(box >> 24), int((box >> 16) & 255) + 60) << "the box should read as red";
    // The title's letters put bright pixels in its band; the sky alone has none that white.
    int bright = 0;
    for (int x = 20; x < W - 20; ++x)
        for (int y = H - 80; y < H - 20; ++y)
            if (channelDistance(p.pixel(x, y), 0xffffffffu) < 60) ++bright;
    EXPECT_GT(bright, 40);
    const auto file = std::filesystem::temp_directory_path() / "topple-window-test.png";
    EXPECT_TRUE(runner.screenshot(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    if (!std::getenv("TOPPLE_KEEP_PICTURES")) std::filesystem::remove(file);
}

TEST_F(WindowTest, BelowFullResolutionTheSceneIsScaledUpUnderASharpInterface) {
    GLRenderer& renderer = *runner.renderer();
    const Picture full = frame();
    renderer.setResolutionScale(0.5f);
    const Picture half = frame();
    EXPECT_FLOAT_EQ(renderer.stats().resolutionScale, 0.5f);
    EXPECT_EQ(renderer.stats().sceneWidth, W / 2);
    ASSERT_EQ(half.width, W);
    // The scene is still all there: the box reads red where it stood.
    const Vector3 boxAt = Camera::main()->worldToScreenPoint({0, 0.5f, 0});
    const std::uint32_t box = half.pixel(int(boxAt.x), int(boxAt.y));
    EXPECT_GT(int(box >> 24), int((box >> 16) & 255) + 60) << std::hex << box;
    // The interface is drawn at the window's resolution: the button is the same, and the
    // title's letters keep as many pure white pixels.
    EXPECT_EQ(half.pixel(W / 2, 80), full.pixel(W / 2, 80));
    const auto white = [](const Picture& p) {
        int n = 0;
        for (int x = 20; x < W - 20; ++x)
            for (int y = H - 80; y < H - 20; ++y)
                if (channelDistance(p.pixel(x, y), 0xffffffffu) < 30) ++n;
        return n;
    };
    EXPECT_GT(white(full), 40);
    EXPECT_NEAR(white(half), white(full), white(full) / 10 + 2);
    renderer.setResolutionScale(0);
    frame();
    EXPECT_FLOAT_EQ(renderer.stats().resolutionScale, 1.0f);  // dynamic resolution is off here
}

TEST_F(WindowTest, FromScaleToScaleTheWholeSceneIsDrawnAndFullResolutionComesBackUnchanged) {
    // The pictures of a lower scale are drawn into the corner of ones made at the window's size:
    // a step from one scale to another must still show the whole view, cached backdrop too.
    GLRenderer& renderer = *runner.renderer();
    const Picture full = frame();
    for (const float scale : {0.5f, 0.7f, 0.6f}) {
        renderer.setResolutionScale(scale);
        const Picture scaled = frame();
        EXPECT_EQ(renderer.stats().sceneWidth, static_cast<int>(std::lround(W * scale)));
        // The sky down the right edge, from the top to the ground.
        int worst = 0;
        for (int y = 2; y < H * 2 / 3; y += 8)
            worst = std::max(worst, channelDistance(scaled.pixel(W - 2, y), full.pixel(W - 2, y)));
        EXPECT_LT(worst, 24) << "scale " << scale;
        // The cached backdrop is drawn again at the new size in the same frame, then kept.
        EXPECT_EQ(renderer.stats().backdropDraws, 1) << "scale " << scale;
        frame();
        EXPECT_EQ(renderer.stats().backdropDraws, 0) << "scale " << scale;
    }
    renderer.setResolutionScale(0);
    const Picture again = frame();
    EXPECT_EQ(again.rgba, full.rgba);
}

TEST_F(WindowTest, APictureShowsTheSceneAsItStoodWhenItsFrameEnded) {
    // The GL thread is still drawing when the frame returns: what the engine changes from then
    // on belongs to the next picture.
    const Vector3 boxAt = Camera::main()->worldToScreenPoint({0, 0.5f, 0});
    const auto redAt = [&](const Picture& p) {
        const std::uint32_t c = p.pixel(int(boxAt.x), int(boxAt.y));
        return int(c >> 24) > int((c >> 16) & 255) + 60;
    };
    runner.frame(app, true);
    app.activeScene().find("box")->transform().setPosition({6, 0.5f, 0});
    EXPECT_TRUE(redAt(runner.lastFrame()));
    EXPECT_FALSE(redAt(frame()));
}

TEST_F(WindowTest, AClickThroughTheInputFeedPressesTheButtonAndChangesTheNextPicture) {
    InputSystem* input = app.system<InputSystem>();
    const Vector3 boxAt = Camera::main()->worldToScreenPoint({0, 0.5f, 0});
    const Picture before = frame();
    input->pushPointer(W / 2.0f, 80);
    input->pushButton(true);
    const Picture pressed = frame();
    EXPECT_GT(channelDistance(pressed.pixel(W / 2, 80), before.pixel(W / 2, 80)), 100) << "pressed tint";
    input->pushButton(false);
    frame();
    const Picture after = frame();
    EXPECT_EQ(app.activeScene().find("Button")->getComponent<Button>()->clickCount(), 1);
    // The click hid the box: its pixels now show what stood behind it.
    EXPECT_GT(
        channelDistance(after.pixel(int(boxAt.x), int(boxAt.y)), before.pixel(int(boxAt.x), int(boxAt.y))),
        100);
}

TEST_F(WindowTest, PaintedSceneryIsDrawnOnceAndRedrawnWhenItMoves) {
    // Fully self-lit and casting nothing: scenery the renderer keeps in its cached backdrop.
    GameObject& sign = app.activeScene().createObject("sign");
    sign.transform().setPosition({-2.5f, 1.5f, 3});
    auto& mesh = sign.addComponent<MeshRenderer>();
    mesh.setBox({1.2f, 1.2f, 0.1f});
    mesh.material.colour = {0.1f, 0.2f, 0.95f, 1};
    mesh.material.selfLit = 1.0f;
    mesh.castShadows = false;
    const auto blueAt = [](const Picture& p, const Vector3& at) {
        const std::uint32_t c = p.pixel(int(at.x), int(at.y));
        return int((c >> 8) & 255) > int(c >> 24) + 120;
    };
    const Vector3 first = Camera::main()->worldToScreenPoint({-2.5f, 1.5f, 3});
    const Vector3 second = Camera::main()->worldToScreenPoint({2.5f, 1.5f, 3});
    const GLRenderer::Stats& stats = runner.renderer()->stats();

    Picture p = frame();
    EXPECT_EQ(stats.backdropDraws, 1);
    EXPECT_TRUE(blueAt(p, first));
    p = frame();
    EXPECT_EQ(stats.backdropDraws, 0) << "nothing of the backdrop changed";
    EXPECT_TRUE(blueAt(p, first));

    sign.transform().setPosition({2.5f, 1.5f, 3});
    p = frame();
    EXPECT_EQ(stats.backdropDraws, 1);
    EXPECT_FALSE(blueAt(p, first)) << "the cached picture still shows the sign where it was";
    EXPECT_TRUE(blueAt(p, second));
}

// The GL thread makes a hull's mesh the first frame it is drawn, shares it between the objects
// that share the points, and lets it go a few seconds after the last of them has gone.
TEST_F(WindowTest, AConvexHullsMeshIsMadeOnceSharedAndLetGoOnceNothingDrawsIt) {
    auto points = std::make_shared<std::vector<Vector3>>(
        std::vector<Vector3>{{-0.6f, 0, -0.6f}, {0.6f, 0, -0.6f}, {0, 0, 0.6f}, {0, 1.2f, 0}});
    std::vector<GameObject*> rocks;
    for (const float x : {-2.5f, 2.5f}) {
        GameObject& rock = app.activeScene().createObject("rock");
        rock.transform().setPosition({x, 1.5f, 2});
        auto& mesh = rock.addComponent<MeshRenderer>();
        mesh.setConvexHull(points);
        mesh.material.colour = {0.1f, 0.2f, 0.95f, 1};
        rocks.push_back(&rock);
    }
    const auto blueAt = [](const Picture& p, const Vector3& at) {
        const std::uint32_t c = p.pixel(int(at.x), int(at.y));
        return int((c >> 8) & 255) > int(c >> 24) + 60;
    };
    const GLRenderer::Stats& stats = runner.renderer()->stats();
    for (int i = 0; i < 3; ++i) {
        const Picture p = frame();
        EXPECT_EQ(stats.hullMeshes, 1) << "frame " << i;
        for (const float x : {-2.5f, 2.5f})
            EXPECT_TRUE(blueAt(p, Camera::main()->worldToScreenPoint({x, 1.9f, 2}))) << "frame " << i;
    }
    for (GameObject* rock : rocks) app.activeScene().destroy(*rock);
    for (int i = 0; i < 300; ++i) runner.frame(app, true);
    frame();
    EXPECT_EQ(stats.hullMeshes, 1) << "the points are still held here";
    const std::weak_ptr<std::vector<Vector3>> held = points;
    points.reset();
    for (int i = 0; i < 300; ++i) runner.frame(app, true);
    frame();
    EXPECT_EQ(stats.hullMeshes, 0);
    EXPECT_TRUE(held.expired()) << "the renderer keeps the points of a hull it no longer draws";
}

TEST_F(WindowTest, ImmediateModeShapesFromOnInterfaceAreDrawnInScreenPixels) {
    const Picture before = frame();
    app.activeScene().find("marker")->getComponent<Marker>()->on = true;
    const Picture after = frame();
    EXPECT_EQ(after.pixel(25, 25) >> 8, 0xff00ffu);  // bottom-left origin
    EXPECT_NE(before.pixel(25, 25) >> 8, 0xff00ffu);
    // The tinted crosshair stand-in: its arms cross the picture's square.
    EXPECT_EQ(after.pixel(110, 250) >> 8, 0x00ffffu);
    EXPECT_EQ(after.pixel(150, 210) >> 8, 0x00ffffu);
    EXPECT_EQ(Gui::colour(), Vector4(1.0f));
}

TEST_F(WindowTest, DrawsParticlesAndLinesInInstancedBatches) {
    GameObject& fx = app.activeScene().createObject("fx");
    fx.transform().setPosition({0, 3, 0});
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.count = 200;
    ps.colour = {1, 1, 0, 1};
    ps.size = 0.3f;
    ps.play();
    auto& line = fx.addComponent<LineRenderer>();
    line.setPositions({{-3, 1, 0}, {3, 1, 0}, {3, 4, 0}});
    line.width = 0.3f;
    line.colour = {0, 0, 0, 1};
    frame();
    const GLRenderer::Stats& stats = runner.renderer()->stats();
    EXPECT_GE(stats.instances, 200 + 2);
    EXPECT_GT(stats.drawCalls, 3);
}

// Clears the display variables for one scope, as on a machine without a display.
struct NoDisplay {
    topple::testing::EnvVar x11{"DISPLAY", nullptr};
    topple::testing::EnvVar wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST(WindowWithoutDisplay, SaysSoInOneLineAndTheRunGoesOnHeadless) {
    const NoDisplay none;
    Log::clear();
    Application app;
    WindowRunner runner;
    EXPECT_FALSE(WindowRunner::displayAvailable());
    EXPECT_FALSE(runner.open(app));
    EXPECT_EQ(Log::lines().size(), 1u);
    EXPECT_TRUE(Log::contains("no display"));
    EXPECT_FALSE(runner.screenshot(std::filesystem::temp_directory_path() / "never.png"));
}

// With a display the hidden window is an X window; without one SDL draws through EGL, which
// lets a surface be current on one thread only, so the frames are shown on the drawing thread.
class WindowOffscreen : public ::testing::TestWithParam<bool> {};

TEST_P(WindowOffscreen, AHiddenWindowDrawsPicturesOfAHeadlessRun) {
    std::optional<NoDisplay> none;
    if (!GetParam()) none.emplace();
    Application app{ApplicationConfig{.width = W, .height = H}};
    SceneManager::registerScene("WindowTestScene", buildScene);
    app.addSystem(std::make_unique<InputSystem>());
    app.addSystem(std::make_unique<UISystem>());
    WindowRunner runner;
    WindowConfig config;
    config.width = W;
    config.height = H;
    config.visible = false;
    if (!runner.open(app, config)) GTEST_SKIP() << "no GL context for offscreen pictures";
    ASSERT_TRUE(app.start("WindowTestScene"));
    runner.run(app, {.frames = 30, .fixedFrameTime = true, .drawLastOnly = true});
    EXPECT_EQ(app.timeState().frameCount, 30);
    EXPECT_NEAR(app.timeState().unscaledTime, 0.5, 1e-4);  // the headless clock, not the wall clock
    const Picture p = runner.lastFrame();
    ASSERT_FALSE(p.empty());
    EXPECT_GT(channelDistance(p.pixel(W / 2, 80), p.pixel(W / 2, H - 2)), 100);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowOffscreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "X11" : "NoDisplay"; });

TEST_F(WindowTest, TheDeveloperOverlayShowsOverTheGameWithColliderOutlines) {
    GameObject& box = *app.activeScene().find("box");
    box.addComponent<BoxCollider>(Vector3(1.5f, 1.5f, 1.5f));
    const Picture without = frame();
    runner.renderer()->setOverlayVisible(true);
    const Picture with = frame();
    // The overlay's window sits at the top left.
    int changed = 0;
    for (int x = 10; x < 200; x += 5)
        for (int y = H - 200; y < H - 10; y += 5) changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(changed, 200);
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        with.writePng(std::filesystem::temp_directory_path() / "topple-overlay.png");
}

TEST_F(WindowTest, FilledImagesShowTheirShareAndScrollViewsClipTheirContent) {
    Scene& s = app.activeScene();
    GameObject& canvas = *s.find("Canvas");
    // A completion bar half full from the left, and one a quarter full from the bottom.
    auto& bar = pixelControl(canvas, "bar", {20, 300, 200, 20}).addComponent<Image>();
    bar.color = {0, 0, 1, 1};
    bar.type = Image::Type::Filled;
    bar.setFillAmount(0.5f);
    auto& column = pixelControl(canvas, "column", {250, 200, 20, 200}).addComponent<Image>();
    column.color = {0, 0, 1, 1};
    column.type = Image::Type::Filled;
    column.fillMethod = Image::FillMethod::Vertical;
    column.setFillAmount(0.25f);
    // A scroll view 100 px high whose content item sits below it: only its top part shows.
    GameObject& view = pixelControl(canvas, "view", {20, 150, 100, 100});
    auto& scroll = view.addComponent<ScrollRect>();
    GameObject& content = pixelControl(view, "content", {0, 0, 100, 100});
    scroll.content = content.getComponent<RectTransform>();
    auto& item = pixelControl(content, "item", {0, -40, 100, 80}).addComponent<Image>();
    item.color = {1, 0, 1, 1};
    const Picture p = frame();
    const std::uint32_t blue = 0x0000ffu, magenta = 0xff00ffu;
    EXPECT_EQ(p.pixel(60, 310) >> 8, blue);
    EXPECT_NE(p.pixel(180, 310) >> 8, blue);
    EXPECT_EQ(p.pixel(260, 220) >> 8, blue);
    EXPECT_NE(p.pixel(260, 300) >> 8, blue);
    EXPECT_EQ(p.pixel(60, 170) >> 8, magenta);  // inside the view
    EXPECT_NE(p.pixel(60, 130) >> 8, magenta);  // below it: clipped
}

TEST_F(WindowTest, AnImageShowsItsPictureFile) {
    // The picture's texture is made on the GL thread while this one lays out the interface.
    topple::testing::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "pictures");
    Picture swatch;
    swatch.width = swatch.height = 8;
    for (int i = 0; i < 64; ++i) swatch.rgba.insert(swatch.rgba.end(), {255, 128, 0, 255});
    ASSERT_TRUE(swatch.writePng(dir.path() / "pictures" / "swatch.png"));
    const std::filesystem::path assets = Resources::root();
    Resources::setRoot(dir.path());
    auto& image =
        pixelControl(*app.activeScene().find("Canvas"), "swatch", {20, 300, 100, 40}).addComponent<Image>();
    image.sprite = "swatch";
    image.color = {1, 1, 1, 1};
    const Picture p = frame();
    Resources::setRoot(assets);
    EXPECT_EQ(p.pixel(70, 320) >> 8, 0xff8000u);
}

TEST(WindowLifetime, TheApplicationMayEndBeforeTheWindowAndAWindowMayOpenAgain) {
    WindowRunner runner;
    for (int round = 0; round < 2; ++round) {
        {
            Application app{ApplicationConfig{.width = W, .height = H}};
            SceneManager::registerScene("WindowTestScene", buildScene);  // each run registers its own
            app.addSystem(std::make_unique<UISystem>());
            if (!runner.open(app, {.width = W, .height = H, .visible = false}))
                GTEST_SKIP() << "no GL context";
            ASSERT_TRUE(app.start("WindowTestScene"));
            EXPECT_TRUE(runner.frame(app, true));
            EXPECT_FALSE(runner.lastFrame().empty());
        }  // the application, and with it the renderer, goes first
        EXPECT_TRUE(runner.isOpen());
        EXPECT_TRUE(runner.lastFrame().empty());
        runner.close();
        EXPECT_FALSE(runner.isOpen());
    }
    EXPECT_TRUE(runner.lastFrame().empty());
}

// Mesa's software rasteriser takes its thread count from the environment when the display is set
// up; the window fills it in from the cores the game may run on, unless it was set before.
TEST(WindowRasteriser, LeavesThreeCoresToTheEngineFromSixCoresOnAndKeepsAGivenCount) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    struct Restore {
        cpu_set_t& all;
        ~Restore() { sched_setaffinity(0, sizeof all, &all); }
    } restore{all};
    struct Case {
        int cores;
        const char* given;
        std::string expected;  // empty: left unset
    };
    for (const Case& c : {Case{2, nullptr, ""}, Case{6, nullptr, "3"}, Case{6, "4", "4"}}) {
        if (CPU_COUNT(&all) < c.cores) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, n = 0; n < c.cores; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &some), ++n;
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const topple::testing::EnvVar lp{"LP_NUM_THREADS", c.given};
        Application app{ApplicationConfig{.width = W, .height = H}};
        WindowRunner runner;
        if (!runner.open(app, {.width = W, .height = H, .visible = false})) GTEST_SKIP() << "no GL context";
        const char* now = std::getenv("LP_NUM_THREADS");
        EXPECT_EQ(now ? now : "", c.expected) << c.cores << " cores";
    }
}

TEST_F(WindowTest, FullScreenResizesThePictureTheScreenAndTheCamera) {
    // The display answers in its own time: wait a few frames for the new size to arrive.
    runner.setFullscreen(true);
    for (int i = 0; i < 30 && runner.width() == W; ++i) frame();
    const Picture p = frame();
    // Xvfb's screen is larger than the window: the picture and Screen follow the new size.
    EXPECT_EQ(p.width, runner.width());
    EXPECT_EQ(p.height, runner.height());
    EXPECT_GT(runner.width(), W);
    EXPECT_EQ(Screen::width(), runner.width());
    EXPECT_NEAR(Camera::main()->aspect(), float(runner.width()) / float(runner.height()), 1e-3f);
    runner.setFullscreen(false);
    for (int i = 0; i < 30 && runner.width() != W; ++i) frame();
    EXPECT_EQ(frame().width, W);
}
