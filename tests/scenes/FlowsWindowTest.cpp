// The screens that end a flow, in a real window under Xvfb at a portrait and a landscape size:
// the out-of-shots and completion panels whole and apart, the replay bar clear of the level's top
// bar, stage card and Hint control, and the extras' words over empty sky, read from the run
// report's "ui" section and checked in the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/manager.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "scenes/ReplayBar.h"
#include "support/LevelRun.h"
#include "support/RunProgram.h"
#include "support/Shots.h"

using namespace platform;

namespace topple::test {
namespace {

// Opens a scene in a window, brings up the screen under test, then compares rectangles from the
// layout report with each other and with the picture just drawn. The fixture owns the data folder,
// the runtime and the window; open() must come first, and its caller must check for a skip or
// fatal failure before going on. The free functions hold the geometry: overlap and containment
// with a small slack, the share of a colour in an area, and the screen area of scene objects. Each
// test runs once per window size.
Rect rectOf(const nlohmann::json& r) {
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}
// Rectangles that share half a pixel or less on either axis count as apart, so rounding at a
// common edge does no harm. With one spanning x 0 to 100, a neighbour starting at 99.5 is clear of
// it and one starting at 99 is not.
bool overlap(const Rect& a, const Rect& b) {
    constexpr float slack = 0.5f;
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
           b.y + slack < a.y + a.height;
}
// The inner rectangle may stick out by up to half a pixel on each side.
bool inside(const Rect& r, const Rect& box) {
    constexpr float slack = 0.5f;
    return r.x >= box.x - slack && r.y >= box.y - slack && r.x + r.width <= box.x + box.width + slack &&
           r.y + r.height <= box.y + box.height + slack;
}
// The share of a rectangle's pixels near a colour.
float share(const Picture& p, const Rect& r, std::uint32_t rgb, int tolerance) {
    int near = 0, all = 0;
    // A two-pixel margin is left out on each side and every second pixel is sampled in both
    // directions, which keeps blended edges out of the count.
    for (int y = int(r.y) + 2; y < int(r.y + r.height) - 2; y += 2)
        for (int x = int(r.x) + 2; x < int(r.x + r.width) - 2; x += 2) {
            // The picture's pixel holds its colour in the upper three bytes and rgb in the lower
            // three, hence the shifts that differ by 8. The lowest byte of the pixel is ignored.
            // The differences of the three channels are summed: against white with tolerance 30, a
            // pixel of 245, 245, 245 is just near enough.
            const std::uint32_t px = p.pixel(x, y);
            int d = 0;
            for (int shift = 8; shift < 32; shift += 8)
                d += std::abs(int((px >> shift) & 255) - int((rgb >> (shift - 8)) & 255));
            near += d <= tolerance;
            ++all;
        }
    // A rectangle four pixels wide or high, or less, yields no samples and counts as a share of 0.
    return all ? float(near) / float(all) : 0.0f;
}

struct Size {
    int width, height;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Size;
// a failing case is then printed as 600x1000.
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class FlowsWindowTest : public ::testing::TestWithParam<Size> {
  protected:
    void open(const std::string& scene, std::optional<int> stage = std::nullopt, bool noFill = false) {
        RunOptions options;
        options.dataDir = dir.path();
        options.scene = scene;
        options.stage = stage;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.ads.noFill = noFill;
        options.ads.loadSeconds = 0.2;
        runtime = std::make_unique<GameRuntime>(options);
        // This assertion and the skip below return from open() only, not from the test that called
        // it.
        ASSERT_TRUE(runtime->start());
        WindowConfig config;
        config.width = options.width;
        config.height = options.height;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
        frames(30);
    }
    Picture frames(int n) {
        for (int k = 0; k < n; ++k) runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    // Writes only when the environment variable is set. The width in the name keeps the pictures
    // of the two sizes from overwriting each other.
    void keep(const Picture& p, const std::string& name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES"))
            p.writePng(std::filesystem::temp_directory_path() /
                       (name + "-" + std::to_string(GetParam().width) + ".png"));
    }
    Rect window() const { return {0, 0, float(GetParam().width), float(GetParam().height)}; }
    // Controls under `prefix` in the report, each whole in the window, above the banner and apart.
    std::vector<Rect> controlsApart(const std::string& prefix, std::size_t expected) {
        const nlohmann::json ui = UISystem::layoutReport();
        // Without a banner an empty rectangle stands in, which no control inside the window can
        // overlap.
        const Rect banner = ui["banner"].is_null() ? Rect{} : rectOf(ui["banner"]);
        std::vector<Rect> rects;
        for (const auto& c : ui["controls"]) {
            if (c["path"].get<std::string>().rfind(prefix, 0) != 0) continue;
            const Rect r = rectOf(c["rect"]);
            EXPECT_TRUE(inside(r, window())) << c["path"];
            EXPECT_FALSE(overlap(r, banner)) << c["path"];
            // Comparing with the earlier rectangles alone covers each pair once: five controls
            // make ten comparisons.
            for (const Rect& other : rects) EXPECT_FALSE(overlap(r, other)) << c["path"];
            rects.push_back(r);
        }
        // A wrong count does not stop the caller, so a test that indexes the result has to assert
        // the size itself.
        EXPECT_EQ(rects.size(), expected) << prefix;
        return rects;
    }

    TempDir dir;
    std::unique_ptr<GameRuntime> runtime;
    WindowRunner runner;
    int dropped = 0;
};

TEST_P(FlowsWindowTest, TheOutOfShotsAndCompletionPanelsShowWholeAndApart) {
    open("MainScene", 0, /*noFill=*/true);
    if (IsSkipped() || HasFatalFailure()) return;
    manager& level = *manager::instance;
    spendShots(*level.session);
    level.checkBullet0();
    Picture out = frames(3);
    keep(out, "topple-out-of-shots");
    // No video to be had: Restart, Stages and Home, and no empty row where the offer would be.
    const std::vector<Rect> shots = controlsApart("Canvas/BulletEnd/", 3);
    ASSERT_EQ(shots.size(), 3u);
    // The gap between the first two controls must be smaller than one control's height. With
    // heights of 100, tops 120 apart leave a gap of 20 and pass; an empty row between them would
    // make it 140 and fail.
    EXPECT_LT(shots[0].y - (shots[1].y + shots[1].height), shots[0].height);
    for (const Rect& r : shots) EXPECT_LT(share(out, r, 0xffffff, 30), 0.5f) << "a control is drawn there";
    // Hidden before the second half, so that the completion picture is not taken with this panel
    // still up.
    level.bullet_end->setActive(false);

    useShots(*level.session, 1);
    level.checklevelcomplition();
    dropPieces(runtime->app(), level.completionlevelcheckcount(), dropped);
    // Runs one frame at a time and stops as soon as the panel is active, after 300 frames at the
    // latest; the assertion below then tells the two endings apart.
    for (int k = 0; k < 300 && !level.levelCompletionPanal->activeSelf(); ++k) frames(1);
    ASSERT_TRUE(level.levelCompletionPanal->activeSelf());
    const Picture done = frames(40);
    keep(done, "topple-complete");
    const std::vector<Rect> ways = controlsApart("Canvas/LevelCompletionPanal/", 5);
    for (const Rect& r : ways) EXPECT_LT(share(done, r, 0xffffff, 30), 0.5f) << "a control is drawn there";
}

TEST_P(FlowsWindowTest, TheReplayBarStandsClearOfTheTopBarTheStageCardAndTheHint) {
    open("MainScene", 0);
    if (IsSkipped() || HasFatalFailure()) return;
    // Were the card hidden, finding the bar clear of it would prove nothing.
    ASSERT_TRUE(manager::instance->stageCard->activeSelf()) << "the card shows as play begins";
    // The bar is built straight into the running level and given a sample status text, so no
    // replay has to be recorded or played.
    ReplayBar::build(runtime->app().activeScene(), "Space pause  Right step  Up/Down speed  Esc back").text =
        "REPLAY  frame 120 / 480  1x";
    const Picture p = frames(2);
    keep(p, "topple-replay-bar");
    const nlohmann::json ui = UISystem::layoutReport();
    std::vector<Rect> hud, bar;
    for (const auto& t : ui["texts"]) {
        const std::string path = t["path"].get<std::string>();
        (path.rfind("ReplayCanvas/", 0) == 0 ? bar : hud).push_back(rectOf(t["rect"]));
    }
    for (const auto& c : ui["controls"]) hud.push_back(rectOf(c["rect"]));
    ASSERT_EQ(bar.size(), 2u);
    const Rect band =
        SceneManager::find("ReplayCanvas/ReplayBand")->getComponent<RectTransform>()->screenRect();
    EXPECT_TRUE(inside(band, window()));
    if (!ui["banner"].is_null()) {
        EXPECT_FALSE(overlap(band, rectOf(ui["banner"])));
    }
    for (const Rect& r : hud) EXPECT_FALSE(overlap(band, r)) << r.x << "," << r.y;
    for (const Rect& r : bar) EXPECT_TRUE(inside(r, band));
    // The card and the top bar are measured as whole panels too, since the list above holds just
    // the texts and controls of the report.
    for (const char* path : {"Canvas/StageCard", "Canvas/TopBar"}) {
        const Rect r = SceneManager::find(path)->getComponent<RectTransform>()->screenRect();
        EXPECT_FALSE(overlap(band, r)) << path;
    }
    // The tolerance is wide enough for a band that is dark but not black: a grey of 60 per channel
    // sums to 180 and counts, one of 70 sums to 210 and does not.
    EXPECT_GT(share(p, band, 0x000000, 200), 0.5f) << "the dark band is drawn";
}

// What a scene object covers on screen: its colliders' boxes through the main camera.
std::vector<Rect> onScreen(const std::vector<std::string>& roots) {
    std::vector<Rect> out;
    const Camera& camera = *Camera::main();
    for (const std::string& name : roots) {
        GameObject* root = SceneManager::find(name);
        if (!root) {
            // A missing object fails the test, but the remaining names are still measured.
            ADD_FAILURE() << name;
            continue;
        }
        std::vector<const GameObject*> objects{root};
        // The list grows while it is walked, so that all descendants are reached. Indexing is
        // needed here, because push_back may move the storage and invalidate iterators.
        for (std::size_t k = 0; k < objects.size(); ++k)
            for (const Transform* child : objects[k]->transform().children())
                objects.push_back(&child->gameObject());
        for (const GameObject* o : objects) {
            const Collider* c = o->getComponent<Collider>();
            Vector3 lo, hi;
            if (c) {
                lo = c->bounds().min, hi = c->bounds().max;
            } else if (o->getComponent<MeshRenderer>()) {
                // A unit box scaled to its size, as the scenes' decorations are.
                const Vector3 half = o->transform().localScale() * 0.5f;
                // Holds for objects that are not rotated and whose parents are not scaled: a size
                // of 2 at position 5 spans 4 to 6.
                lo = o->transform().position() - half, hi = o->transform().position() + half;
            } else {
                continue;
            }
            // Two opposite corners are projected. Either may land further left or lower, hence the
            // minimum and the absolute difference.
            const Vector3 a = camera.worldToScreenPoint(lo), b = camera.worldToScreenPoint(hi);
            out.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
        }
    }
    return out;
}

TEST_P(FlowsWindowTest, TheExtrasWordsCoverNothingOfTheirScenes) {
    struct Case {
        const char* scene;
        std::vector<std::string> things;
    };
    for (const Case& c :
         {Case{"RangeScene", {"Mount", "Launcher", "Crate0", "Crate1", "Crate2", "BuildingSite"}},
          Case{"CupScene", {"Cup", "Tee", "Ball"}}}) {
        SCOPED_TRACE(c.scene);
        // The window is closed before the runtime it draws is destroyed, and both are gone before
        // open() starts the next scene.
        runner.close();
        runtime.reset();
        open(c.scene);
        if (IsSkipped() || HasFatalFailure()) return;
        const Picture p = frames(10);
        keep(p, std::string("topple-") + c.scene);
        const std::vector<Rect> things = onScreen(c.things);
        // An object outside the window could not be covered by any words in it, so the check below
        // would pass without testing anything.
        for (const Rect& t : things) EXPECT_TRUE(overlap(t, window())) << "in the picture";
        const nlohmann::json ui = UISystem::layoutReport();
        for (const auto& text : ui["texts"]) {
            const Rect r = rectOf(text["rect"]);
            for (const Rect& t : things) EXPECT_FALSE(overlap(r, t)) << text["path"] << " over the scene";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlowsWindowTest, ::testing::Values(Size{600, 1000}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // Gives each size a readable suffix in the test's name, such as
                             // 1280x720, in place of a bare index.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace topple::test
