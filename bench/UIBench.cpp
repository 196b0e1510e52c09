// Cost of the interface pass (layout, hit testing, draw list) over the stage list's 400
// buttons in a scrolling grid, with the pointer moving over it, and of one hit test alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

using namespace platform;

namespace {
// A canvas with a scroll view whose content is a 5-column grid of `cells` buttons with labels.
void buildStageList(int cells) {
    GameObject& canvas = SceneManager::createObject("Canvas");
    auto& c = canvas.addComponent<Canvas>();
    c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {600, 1000};
    canvas.addComponent<RectTransform>();
    GameObject& view = SceneManager::createObject("Scroll", &canvas.transform());
    view.addComponent<RectTransform>().stretch();
    view.addComponent<Image>();
    auto& scroll = view.addComponent<ScrollRect>();
    GameObject& content = SceneManager::createObject("Content", &view.transform());
    auto& rt = content.addComponent<RectTransform>();
    // Both anchors sit on the view's top edge, one at each side, and the pivot is top centre. With
    // a zero sizeDelta the content is as wide as the view and hangs from its top, so added rows
    // extend it downwards.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 0};
    auto& grid = content.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Five cells of 100 and four gaps of 10 take 540 of the 600 reference units across. 400 cells
    // make 80 rows, 80 * 100 + 79 * 10 = 8790 units tall against a reference height of 1000, so
    // most of the grid lies outside the view.
    grid.constraintCount = 5;
    grid.fitContent = true;
    scroll.content = &rt;
    for (int i = 0; i < cells; ++i) {
        GameObject& cell = SceneManager::createObject("stage" + std::to_string(i), &content.transform());
        cell.addComponent<RectTransform>();
        cell.addComponent<Image>();
        cell.addComponent<Button>();
        GameObject& label = SceneManager::createObject("label", &cell.transform());
        label.addComponent<RectTransform>().stretch();
        // The label covers its whole cell, so it is kept out of hit testing and the pointer
        // reaches the button beneath. Labels count from 1, names from 0: "stage0" shows "1".
        label.addComponent<Text>(std::to_string(i + 1)).raycastTarget = false;
    }
}

void interfaceFrame(benchmark::State& state) {
    Log::setEcho(false);
    Application app;
    auto& input = app.addSystem(std::make_unique<InputSystem>());
    app.addSystem(std::make_unique<UISystem>());
    buildStageList(static_cast<int>(state.range(0)));
    float y = 0;
    for (auto _ : state) {
        // Climbs by 7 from 0 to 994, then restarts at 0, so the pointer is at a new height each
        // frame and repeats after 143 frames.
        y = y > 990 ? 0 : y + 7;
        input.pushPointer(300, y);
        app.runFrame();
    }
}
BENCHMARK(interfaceFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void hitTest(benchmark::State& state) {
    Log::setEcho(false);
    Application app;
    app.addSystem(std::make_unique<UISystem>());
    buildStageList(400);
    // One frame lays the grid out before timing starts, so the loop measures the raycast alone
    // against placed rectangles.
    app.runFrame();
    for (auto _ : state) benchmark::DoNotOptimize(UISystem::raycast({300, 500}));
}
BENCHMARK(hitTest)->Unit(benchmark::kMicrosecond);
}  // namespace
