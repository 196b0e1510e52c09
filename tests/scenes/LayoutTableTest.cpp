// Every screen at every window shape, read from the run report's "ui" section: controls apart,
// inside the window and above the banner, texts uncovered, and a tap on a control reaching it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/manager.h"
#include "menus/ExtrasMenu.h"
#include "menus/SettingsScreen.h"
#include "menus/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/MenuRun.h"

namespace topple {
namespace {

using platform::Rect;
using platform::Vector2;

UiManager& home() {
    return *platform::SceneManager::find("Main Camera")->getComponent<UiManager>();
}
manager& level() {
    return *manager::instance;
}
SettingsScreen& settingsScreen() {
    return *platform::SceneManager::findObjectOfType<SettingsScreen>();
}
void show(platform::GameObject* panel) {
    ASSERT_TRUE(panel);
    panel->setActive(true);
}

struct Case {
    std::string screen;
    Vector2 size;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.screen << " at " << c.size.x << "x" << c.size.y;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.screen + "_" + std::to_string(static_cast<int>(info.param.size.x)) + "x" +
                       std::to_string(static_cast<int>(info.param.size.y));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

const char* sceneOf(const std::string& screen) {
    if (screen.rfind("Home", 0) == 0 || screen == "Leaderboard" || screen == "Achievements" ||
        screen == "Rating")
        return "HomeSene";
    if (screen == "StageList") return "LevelsScene";
    if (screen == "Policy") return "PolicyScene";
    if (screen == "Extras") return ExtrasMenu::extrasScene;
    if (screen == "ArcRange") return ExtrasMenu::rangeScene;
    if (screen == "CupToss") return ExtrasMenu::cupScene;
    return "MainScene";
}

// Each screen to look at, brought to that state once its scene has run a while.
const std::map<std::string, std::function<void(test::MenuRun&)>>& screens() {
    static const std::map<std::string, std::function<void(test::MenuRun&)>> all = {
        {"Home", [](test::MenuRun&) {}},
        {"Leaderboard", [](test::MenuRun&) { home().showRanking(); }},
        {"Achievements", [](test::MenuRun&) { home().showAchievements(); }},
        {"Rating", [](test::MenuRun&) { home().requestFunction(); }},
        {"StageList", [](test::MenuRun&) {}},
        {"Policy", [](test::MenuRun&) {}},
        {"Extras", [](test::MenuRun&) {}},
        {"ArcRange", [](test::MenuRun&) {}},
        {"CupToss", [](test::MenuRun&) {}},
        {"Level", [](test::MenuRun&) {}},
        {"Paused", [](test::MenuRun&) { level().OpenSetttingPanal(); }},
        {"HomeSettings", [](test::MenuRun&) { settingsScreen().open(); }},
        {"PausedSettings",
         [](test::MenuRun&) {
             level().OpenSetttingPanal();
             settingsScreen().open();
         }},
        {"OutOfShots",
         [](test::MenuRun&) {
             show(level().bullet_end);
             show(level().wash_video);
         }},
        {"Complete", [](test::MenuRun& run) { run.completeStage(1); }},
        {"Finished", [](test::MenuRun&) { show(level().gameFinished); }},
        {"Unplayable", [](test::MenuRun&) { show(level().unplayablePanel); }},
        {"Video",
         [](test::MenuRun& run) {
             auto* ads = run.app().system<platform::AdService>();
             ASSERT_TRUE(ads);
             ads->clickBanner();
         }},
    };
    return all;
}

Rect rectOf(const nlohmann::json& r) {
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}
float area(const Rect& r) {
    return r.width * r.height;
}
bool inside(const Rect& r, const Rect& window) {
    constexpr float slack = 0.5f;  // rounding of the canvas scale
    return r.x >= window.x - slack && r.y >= window.y - slack && r.x + r.width <= window.width + slack &&
           r.y + r.height <= window.height + slack;
}
bool under(const std::string& path, const std::string& ancestor) {
    return path == ancestor || path.rfind(ancestor + "/", 0) == 0;
}

// What a finger at `p` meets: the path of the top-most control that takes the pointer, or "".
std::string hitAt(Vector2 p) {
    const platform::GameObject* hit = platform::UISystem::raycast(p);
    return hit ? hit->path() : std::string();
}

class LayoutTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutTableTest, ControlsApartInsideAboveTheBannerAndReachableTextsUncovered) {
    const Case& c = GetParam();
    test::MenuRun run(sceneOf(c.screen), {{"currentlevel", 57}, {"PlayLevel", 12}}, {}, c.size);
    run.runUntilGameTime(2.5);  // signed in, banner loaded, the stage card gone
    screens().at(c.screen)(run);
    for (int k = 0; k < 90; ++k) run.app().runFrame();

    const nlohmann::json ui = run.app().report()["ui"];
    ASSERT_EQ(ui["size"], nlohmann::json({c.size.x, c.size.y}));
    const Rect window{0, 0, c.size.x, c.size.y};
    const bool bannerKept = !ui["banner"].is_null();
    const Rect banner = bannerKept ? rectOf(ui["banner"]) : Rect{};
    EXPECT_TRUE(bannerKept) << "the banner's place is kept from its request on";
    // A full-screen cover (a panel's shade, a service's screen, the video) takes every tap
    // meant for what is drawn before it: only what is drawn after the top-most one must be
    // clear, reachable and uncovered. A cover fills the window, or all of it above the banner.
    const float bannerTop = bannerKept ? banner.y + banner.height : 0.0f;
    auto fills = [&](const Rect& r) {
        return r.x <= 0.5f && r.x + r.width >= window.width - 0.5f &&
               r.y + r.height >= window.height - 0.5f && r.y <= bannerTop + 0.5f;
    };
    const std::vector<platform::UIDrawItem> drawn = platform::UISystem::collect();
    int modal = -1;
    for (size_t k = 0; k < drawn.size(); ++k)
        if (drawn[k].graphic->raycastTarget && !drawn[k].object->getComponent<platform::Button>() &&
            fills(drawn[k].clip ? drawn[k].rect.intersect(*drawn[k].clip) : drawn[k].rect))
            modal = static_cast<int>(k);
    // The ad service's canvas (order 1000) holds the banner; a cover on it or above hides it too.
    const bool bannerCovered = modal >= 0 && drawn[static_cast<size_t>(modal)].canvas->sortingOrder >= 1000;
    // A control without a picture of its own (a stage cell's button over its face) hides nothing.
    auto draws = [](const std::string& path) {
        const platform::GameObject* o = platform::SceneManager::find(path);
        return o && o->getComponent<platform::Graphic>();
    };

    struct Control {
        std::string path;
        Rect rect;
        int order;
    };
    std::vector<Control> front;
    for (const auto& control : ui["controls"]) {
        const std::string path = control["path"];
        const Rect r = rectOf(control["rect"]);
        if (!control["interactable"].get<bool>() || control["order"].get<int>() < modal) continue;
        SCOPED_TRACE(path);
        EXPECT_TRUE(inside(r, window)) << "outside the window: " << control["rect"];
        // Big enough for a finger or a pointer: some 7 mm on a desktop screen, at the least. A
        // scroll view's cell may be cut by its edge.
        if (path.find("Scroll View") == std::string::npos) {
            EXPECT_GE(std::min(r.width, r.height), 28.0f) << "too small to hit: " << control["rect"];
        }
        const std::string hit = hitAt(r.center());
        EXPECT_TRUE(under(hit, path)) << "a tap at its centre reaches '" << hit << "'";
        const bool ownBanner = under(path, "AdService/Banner");
        if (bannerKept && !ownBanner && !bannerCovered) {
            EXPECT_GE(r.y, banner.y + banner.height - 0.5f) << "under the banner: " << control["rect"];
        }
        front.push_back({path, r, control["order"].get<int>()});
    }
    EXPECT_FALSE(front.empty());
    for (size_t a = 0; a < front.size(); ++a)
        for (size_t b = a + 1; b < front.size(); ++b)
            if (!under(front[a].path, front[b].path) && !under(front[b].path, front[a].path)) {
                EXPECT_LT(area(front[a].rect.intersect(front[b].rect)), 1.0f)
                    << "'" << front[a].path << "' overlaps '" << front[b].path << "'";
            }

    for (const auto& text : ui["texts"]) {
        const std::string path = text["path"];
        const Rect r = rectOf(text["rect"]);
        if (text["order"].get<int>() < modal) continue;
        SCOPED_TRACE(path + ": " + text["text"].get<std::string>());
        EXPECT_TRUE(inside(r, window)) << "outside the window: " << text["rect"];
        for (const Control& k : front)
            if (k.order > text["order"].get<int>() && !under(path, k.path) && draws(k.path)) {
                EXPECT_LT(area(r.intersect(k.rect)), 1.0f) << "covered by '" << k.path << "'";
            }
    }
}

std::vector<Case> cases() {
    const Vector2 sizes[] = {{400, 700},   {600, 1000},  {1280, 720}, {1920, 1080},
                             {2560, 1080}, {3840, 2160}, {1000, 1000}};
    std::vector<Case> out;
    for (const auto& [screen, open] : screens())
        for (const Vector2 size : sizes) out.push_back({screen, size});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, LayoutTableTest, ::testing::ValuesIn(cases()), caseName);

// The banner's room is kept from the first frame, so nothing moves when the ad arrives (about a
// second in) or when the sign-in adds the two service controls.
TEST(LayoutStillnessTest, TheHomeScreensControlsStayWhereTheyAreFromFrame5ToFrame120) {
    for (const Vector2 size : {Vector2(600, 1000), Vector2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        test::MenuRun run("Boot", {}, {}, size);  // the frame of the boot scene is frame 1
        auto controls = [&] {
            std::map<std::string, nlohmann::json> out;
            const nlohmann::json report = run.app().report();
            for (const auto& c : report["ui"]["controls"]) out[c["path"].get<std::string>()] = c["rect"];
            return out;
        };
        while (platform::Time::frameCount() < 5) run.app().runFrame();
        ASSERT_EQ(run.scenes().back(), "HomeSene");
        const auto early = controls();
        EXPECT_TRUE(early.count("Canvas/PlayButton"));
        while (platform::Time::frameCount() < 120) run.app().runFrame();
        const auto late = controls();
        EXPECT_TRUE(late.count("AdService/Banner")) << "the banner has arrived";
        for (const auto& [path, rect] : early) {
            ASSERT_TRUE(late.count(path)) << path;
            EXPECT_EQ(late.at(path), rect) << path;
        }
    }
}

// The sign-in notice stays a couple of seconds and across scene loads: it must leave the Back
// controls of the screens a player may open in that time in sight. (It may lie over the top of
// the stage list's scrolling cells, which it lets taps through to.)
TEST(LayoutStillnessTest, TheSignInNoticeCoversNoControlOfTheScreensOpenedWhileItShows) {
    const std::vector<std::string> ways[] = {
        {"Canvas/StagesButton"}, {"Canvas/ExtrasButton"}, {"Canvas/ExtrasButton", "Canvas/RangeButton"}};
    for (const Vector2 size : {Vector2(600, 1000), Vector2(400, 700), Vector2(1280, 720)})
        for (const auto& taps : ways) {
            SCOPED_TRACE(taps.back() + " at " + std::to_string(static_cast<int>(size.x)));
            test::MenuRun run("HomeSene", {}, {}, size);
            while (!platform::SceneManager::find("ServiceNotice/Bar") && platform::Time::timeAsDouble() < 5)
                run.app().runFrame();
            for (const std::string& path : taps) run.tap(path);
            run.app().runFrame();
            const platform::GameObject* bar = platform::SceneManager::find("ServiceNotice/Bar");
            ASSERT_TRUE(bar) << "the notice is still up";
            const Rect notice = test::MenuRun::screenRect(*bar);
            const nlohmann::json report = run.app().report();
            int controls = 0;
            for (const auto& c : report["ui"]["controls"]) {
                const std::string path = c["path"];
                if (path.rfind("Canvas/", 0) != 0 || path.find("Scroll View") != std::string::npos) continue;
                ++controls;
                EXPECT_LT(area(notice.intersect(rectOf(c["rect"]))), 1.0f) << path;
            }
            EXPECT_GT(controls, 0);
        }
}

}  // namespace
}  // namespace topple
