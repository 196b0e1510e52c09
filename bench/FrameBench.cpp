// Frame time of a heavy scene (four buildings of bricks collapsing under a ball, a HUD) at
// 600x1000: drawn in a window under Xvfb, and the same run headless. Reports median and p95.
// TOPPLE_BENCH_SHOT=file.png also writes the window's last frame; TOPPLE_BENCH_SAMPLES=n sets
// the multisampling (by default as the game: 4 on a graphics card, none on llvmpipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FrameTimes.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowRunner.h"

using namespace platform;
using topple::bench::reportFrameTimes;

namespace {
// The first 30 frames stand still and the remaining 210 follow the strike, so the slow frames of
// the collapse weigh most in the percentiles.
constexpr int framesPerRun = 240;  // 4 s: standing, struck, collapsing

// Both anchors are the same point, so the label keeps a fixed 300 x 60 box, placed at the offset
// from that point of its parent.
void addText(GameObject& parent, const char* name, const char* s, Vector2 anchor, Vector2 at, int size) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = at;
    rt.sizeDelta = {300, 60};
    auto& t = o.addComponent<Text>(s);
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = {1, 1, 1, 1};
}

// Registered by makeApp under the name "Heavy" and built when runScene starts the app. It holds 4
// x 22 x 4 x 2 = 704 bricks, which stay put until strike releases them.
void buildHeavyScene(Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>().backgroundColor = {0.33f, 0.55f, 0.85f, 1};
    cam.transform().setPosition({0, 9, -34});
    cam.transform().lookAt({0, 6, 0});

    GameObject& ground = s.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    auto& gm = ground.addComponent<MeshRenderer>();
    gm.setBox({120, 1, 120});
    gm.material.colour = {0.42f, 0.62f, 0.34f, 1};
    ground.addComponent<BoxCollider>(Vector3(120, 1, 120));

    const Vector4 colours[4] = {
        {0.85f, 0.78f, 0.62f, 1}, {0.72f, 0.36f, 0.28f, 1}, {0.6f, 0.65f, 0.72f, 1}, {0.9f, 0.86f, 0.8f, 1}};
    for (int b = 0; b < 4; ++b) {
        GameObject& building = s.createObject("building" + std::to_string(b));
        // Centres fall at x = -10.5, -3.5, 3.5 and 10.5. The balls in strike are aimed at -3.5 and
        // 3.5, so a change of spacing here needs the same change there.
        building.transform().setPosition({-10.5f + 7.0f * static_cast<float>(b), 0, 0});
        // Floors of bricks in running bond, four across and two deep.
        for (int layer = 0; layer < 22; ++layer)
            for (int x = 0; x < 4; ++x)
                for (int z = 0; z < 2; ++z) {
                    GameObject& piece = s.createObject("piece", &building.transform());
                    // Layers shift by a quarter metre either way, so each joint lies half a brick
                    // from those above and below. The lowest layer has its centre at 0.25 and so
                    // rests on the ground's top at y = 0; layer 21 has its centre at 10.75, for a
                    // height of 11 m.
                    const float offset = (layer % 2) ? 0.25f : -0.25f;
                    piece.transform().setLocalPosition({(static_cast<float>(x) - 1.5f) * 1.05f + offset,
                                                        0.25f + 0.5f * static_cast<float>(layer),
                                                        (static_cast<float>(z) - 0.5f) * 1.05f});
                    piece.setTag("Bullet");
                    auto& m = piece.addComponent<MeshRenderer>();
                    m.setBox({1, 0.5f, 1});
                    // The remainder 0, 1 or 2 gives a shade of 0.9, 0.95 or 1, so bricks next to
                    // each other differ in tone.
                    const float shade = 0.9f + 0.1f * static_cast<float>((x + layer + z) % 3) / 2.0f;
                    m.material.colour = colours[b] * Vector4(shade, shade, shade, 1);
                    piece.addComponent<BoxCollider>(Vector3(1, 0.5f, 1));
                    // Kinematic bodies hold their place against gravity, which keeps the buildings
                    // whole for the standing frames.
                    piece.addComponent<Rigidbody>().setKinematic(true);
                }
    }

    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    auto& c = canvas.addComponent<Canvas>();
    c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    // The same size as the application's in makeApp, so HUD units match pixels there.
    c.referenceResolution = {600, 1000};
    GameObject& bar = s.createObject("bar", &canvas.transform());
    auto& brt = bar.addComponent<RectTransform>();
    brt.anchorMin = brt.anchorMax = {0.5f, 1};
    brt.anchoredPosition = {0, -120};
    brt.sizeDelta = {400, 24};
    bar.addComponent<Image>().color = {0.1f, 0.1f, 0.1f, 0.6f};
    GameObject& fill = s.createObject("fill", &bar.transform());
    auto& frt = fill.addComponent<RectTransform>();
    frt.stretch();
    auto& fi = fill.addComponent<Image>();
    fi.color = {0.98f, 0.75f, 0.15f, 1};
    fi.type = Image::Type::Filled;
    // The fill spans the whole bar and shows 0.4 of it: 160 of the 400 units.
    fi.setFillAmount(0.4f);
    addText(canvas, "level", "Level 12", {0.5f, 1}, {0, -60}, 40);
    addText(canvas, "shots", "Shots 3", {0.5f, 0}, {0, 60}, 32);
    for (int i = 0; i < 3; ++i) {
        GameObject& st = s.createObject("star", &canvas.transform());
        auto& srt = st.addComponent<RectTransform>();
        srt.anchorMin = srt.anchorMax = {0.5f, 1};
        // Centres at -70, 0 and 70 with a width of 60 leave 10 units between the stars.
        srt.anchoredPosition = {-70.0f + 70.0f * static_cast<float>(i), -180};
        srt.sizeDelta = {60, 60};
        auto& si = st.addComponent<Image>();
        si.sprite = i < 2 ? "star" : "star_empty";
        si.color = {1, 0.85f, 0.2f, 1};
    }
}

// Half a second in, every brick comes loose and two balls strike the middle buildings.
void strike(Application& app) {
    // Runs before the balls exist, so the bodies found are the bricks alone.
    for (Rigidbody* body : app.activeScene().findObjectsOfType<Rigidbody>()) body->setKinematic(false);
    for (int i = 0; i < 2; ++i) {
        GameObject& ball = app.activeScene().createObject("ball");
        // The front faces of the bricks lie near z = -1, so a ball of radius 0.6 starting at -8
        // has about 6.4 m to cover. At 30 m/s it hits roughly 0.2 s after the strike.
        ball.transform().setPosition({-3.5f + 7.0f * static_cast<float>(i), 4, -8});
        auto& m = ball.addComponent<MeshRenderer>();
        m.setSphere(0.6f);
        m.material.colour = {0.15f, 0.15f, 0.17f, 1};
        m.material.roughness = 0.3f;
        ball.addComponent<SphereCollider>(0.6f);
        auto& body = ball.addComponent<Rigidbody>();
        body.setMass(50);
        body.setVelocity({0, 2, 30});
        auto& fx = ball.addComponent<ParticleSystem>();
        fx.count = 60;
    }
}

std::unique_ptr<Application> makeApp() {
    auto app =
        std::make_unique<Application>(ApplicationConfig{.headless = true, .width = 600, .height = 1000});
    // The name must be registered before runScene asks the app to start it.
    SceneManager::registerScene("Heavy", buildHeavyScene);
    app->addSystem(std::make_unique<InputSystem>());
    app->addSystem(std::make_unique<PhysicsWorld>());
    app->addSystem(std::make_unique<UISystem>());
    return app;
}

// One run of the scene per iteration; the counters describe every frame of every run.
template <class Frame>
void runScene(benchmark::State& state, Application& app, Frame&& frame, std::vector<double>& ms) {
    // Building the scene happens outside timedFrame, so it adds nothing to the frame times.
    app.start("Heavy");
    for (int i = 0; i < framesPerRun; ++i) {
        // The strike itself is not timed either; its cost shows only through the frames that
        // follow.
        if (i == 30) strike(app);
        topple::bench::timedFrame(frame, ms);
    }
    // Counts mesh renderers, not just bricks: 704 bricks, the ground and two balls make 707.
    state.counters["pieces"] =
        static_cast<double>(app.activeScene().findObjectsOfType<MeshRenderer>().size());
}

void BM_HeavySceneHeadless(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        // A fresh application for each iteration, so the second run starts from standing buildings
        // again. The benchmark's own time includes this setup; the frame counters do not.
        auto app = makeApp();
        runScene(
            state, *app, [&] { app->runFrame(); }, ms);
    }
    // Two runs give 480 times, sorted together: the median is entry 240 and the 95th percentile
    // entry 456.
    reportFrameTimes(state, ms);
}
BENCHMARK(BM_HeavySceneHeadless)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HeavySceneWindow(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        auto app = makeApp();
        // Declared after the app, so the window is destroyed before the application it was opened
        // for.
        WindowRunner window;
        // openBenchWindow has already marked the benchmark as skipped, so leaving here reports no
        // frame times.
        if (!topple::bench::openBenchWindow(state, *app, window)) return;
        runScene(
            state, *app, [&] { window.frame(*app, true); }, ms);
        if (const char* shot = std::getenv("TOPPLE_BENCH_SHOT")) window.screenshot(shot);
        // Read after the run, so it describes the late collapse and not an average; the second
        // iteration replaces the first's value.
        state.counters["draw_calls"] = window.renderer()->stats().drawCalls;
    }
    reportFrameTimes(state, ms);
}
BENCHMARK(BM_HeavySceneWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
