// A stage list as the game builds it: a grid of buttons in a scroll view, laid out by the
// interface pass, clipped to the viewport, scrolled by dragging, the wheel or code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace platform;

namespace {
// Drives a grid of 400 buttons in a scroll view through whole application frames and checks what
// is laid out, drawn, hit and clicked. SetUp builds the scene and runs one frame, which lays the
// grid out before a test reads it. The press, move and release helpers queue input and then run a
// frame, so what a test reads next reflects that input. The buttons append their stage number to
// clicked, which keeps growing through a test. Coordinates have y upwards from the bottom left.
// Two further tests build their own application to check the other layouts.
class ScrollListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Input is added before the interface, so what a helper queues reaches the buttons within
        // the same frame. The application owns both systems.
        input = &app.addSystem(std::make_unique<InputSystem>());
        ui = &app.addSystem(std::make_unique<UISystem>());
        GameObject& canvas = SceneManager::createObject("Canvas");
        canvas.addComponent<Canvas>();
        canvas.addComponent<RectTransform>();
        GameObject& view = SceneManager::createObject("Scroll", &canvas.transform());
        auto& viewRect = view.addComponent<RectTransform>();
        // Stretched over the canvas, so sizeDelta adds to its size: 1000 - 200 = 800 high, with
        // 100 left above and below.
        viewRect.stretch();
        viewRect.anchoredPosition = {0, 0};
        viewRect.sizeDelta = {0, -200};  // 600 x 800, from y 100 to 900
        view.addComponent<Image>();
        scroll = &view.addComponent<ScrollRect>();
        GameObject& content = SceneManager::createObject("Content", &view.transform());
        auto& contentRect = content.addComponent<RectTransform>();
        // Anchored and pivoted on the view's top edge, so the content grows downwards when the
        // grid sets its height.
        contentRect.anchorMin = {0, 1};
        contentRect.anchorMax = {1, 1};
        contentRect.pivot = {0.5f, 1};
        contentRect.sizeDelta = {0, 0};
        grid = &content.addComponent<GridLayoutGroup>();
        grid->cellSize = {100, 100};
        grid->spacing = {10, 10};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 5;
        // The content ends flush with its last row, 10 + 80 * 100 + 79 * 10 = 8800 high. Less the
        // viewport's 800 that leaves 8000 to scroll, the divisor behind the normalised positions
        // below.
        grid->padding.left = grid->padding.top = 10;
        grid->fitContent = true;
        scroll->content = &contentRect;
        for (int i = 0; i < 400; ++i) {
            GameObject& cell = SceneManager::createObject("stage" + std::to_string(i), &content.transform());
            cell.addComponent<RectTransform>();
            cell.addComponent<Image>();
            cell.addComponent<Button>().onClick.addListener([this, i] { clicked.push_back(i); });
        }
        app.runFrame();  // lays the grid out
    }
    // The pointer is queued before the button, so the press lands at p and not where the pointer
    // was before.
    void press(Vector2 p) {
        input->pushPointer(p.x, p.y);
        input->pushButton(true);
        app.runFrame();
    }
    void move(Vector2 p) {
        input->pushPointer(p.x, p.y);
        app.runFrame();
    }
    void release() {
        input->pushButton(false);
        app.runFrame();
    }
    // Gives the whole rectangle, not the part the viewport shows. i must be from 0 to 399, the
    // stages SetUp creates.
    Rect cell(int i) const {
        return SceneManager::find("stage" + std::to_string(i))->getComponent<RectTransform>()->screenRect();
    }

    Application app{ApplicationConfig{.width = 600, .height = 1000}};
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    ScrollRect* scroll = nullptr;
    GridLayoutGroup* grid = nullptr;
    std::vector<int> clicked;
};
}  // namespace

// Position 1 is the top of the list. Cells repeat every 110 units: stage 0 has y = 900 - 10 - 100
// = 790, and stage 7 has x = 10 + 2 * 110 = 230 and y = 790 - 110 = 680.
TEST_F(ScrollListTest, GridLaysOutRowsFromTheTopAndTheContentFitsThem) {
    EXPECT_EQ(grid->columns(), 5);
    EXPECT_EQ(grid->rows(), 80);
    EXPECT_FLOAT_EQ(scroll->content->canvasRect().height, 10 + 80 * 100 + 79 * 10);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_EQ(cell(0), (Rect{10, 790, 100, 100}));
    EXPECT_EQ(cell(7), (Rect{230, 680, 100, 100}));  // second row, third column
}

// Stage 35 spans y 20 to 120, and the viewport cuts it at 100. A press at y 50 is inside its
// rectangle but below the cut, so it must not click; y 110 is in the strip that shows.
TEST_F(ScrollListTest, ControlsOutsideTheViewportAreClippedFromDrawingAndHits) {
    // Stage 35 (row 8) reaches below the viewport's bottom edge at y = 100.
    ASSERT_LT(cell(35).y, 100.0f);
    press({60, 50});
    release();
    EXPECT_TRUE(clicked.empty());
    press({60, 110});
    release();
    EXPECT_EQ(clicked, std::vector<int>{35});
    // The hit test that tells the game the pointer is over a control clips alike.
    EXPECT_EQ(UISystem::raycast({60, 50}), nullptr);
    EXPECT_EQ(UISystem::raycast({60, 110}), SceneManager::find("stage35"));
    EXPECT_EQ(UISystem::raycast({5, 110}), SceneManager::find("Scroll")) << "the padding shows the view";
    for (const auto& item : ui->drawList()) {
        if (item.object->name() == "stage35") {
            EXPECT_EQ(item.clip, (Rect{0, 100, 600, 800}));
        }
    }
}

// Compares the cells in the draw list with those whose rectangles meet the viewport, at both ends
// of the list. Equal vectors also mean the same order and no cell listed twice.
TEST_F(ScrollListTest, OnlyTheCellsThatReachTheViewportAreListedWhereverTheListIsScrolled) {
    const Rect viewport{0, 100, 600, 800};
    const auto listed = [&] {
        std::vector<int> out;
        for (const auto& item : ui->drawList())
            if (item.object->name().rfind("stage", 0) == 0)
                out.push_back(std::stoi(item.object->name().substr(5)));
        return out;
    };
    const auto meeting = [&] {
        std::vector<int> out;
        for (int i = 0; i < 400; ++i) {
            const Rect r = cell(i);
            // Touching edges count as meeting. At the top of the list row 7 spans 20 to 120 and is
            // in, while row 8 spans -90 to 10 and is out.
            if (r.y <= viewport.y + viewport.height && r.y + r.height >= viewport.y) out.push_back(i);
        }
        return out;
    };
    EXPECT_EQ(listed(), meeting());
    EXPECT_EQ(listed().size(), 40u) << "eight rows of five";
    // Position 0 is the end of the list, with the content 8000 units higher. The frame after it
    // brings the draw list up to date before the comparison.
    scroll->setVerticalNormalizedPosition(0);
    app.runFrame();
    EXPECT_EQ(listed(), meeting());
    EXPECT_EQ(listed().back(), 399);
    // The cells scrolled into view catch the pointer; the first ones, now far above, are gone.
    const Vector2 last = cell(399).center();
    press(last);
    release();
    EXPECT_EQ(clicked, std::vector<int>{399});
    EXPECT_EQ(UISystem::raycast(last), SceneManager::find("stage399"));
}

// Once a press has become a drag it must not click, even if the pointer returns to where it went
// down. The travel then cancels out and the list is back at the top.
TEST_F(ScrollListTest, DraggingScrollsAndDoesNotClick) {
    press({60, 840});
    move({60, 870});
    move({60, 840});  // back over the same button: still a drag, not a click
    release();
    EXPECT_TRUE(clicked.empty());
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

    press({300, 500});
    move({300, 650});
    move({300, 800});
    release();
    // The content follows the pointer one to one: 300 units up out of 8000 gives 0.9625.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 300.0f / 8000.0f, 1e-5f);
    EXPECT_TRUE(clicked.empty());

    press({300, 500});
    // 400 units down with 300 left to the top would give 1.0125, so the position has to be held at
    // 1.
    move({300, 100});  // dragging down past the top stops at the top
    release();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollListTest, WheelAndCodeMoveTheContentWithinItsRange) {
    // The pointer is put over the list first; two wheel steps then move it 60 units, 30 a step.
    input->pushPointer(300, 500);
    input->pushScroll(0, -2);  // towards the user: further down the list
    app.runFrame();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 60.0f / 8000.0f, 1e-5f);

    scroll->setVerticalNormalizedPosition(0);
    app.runFrame();
    // Row 79, column 4: x = 10 + 4 * 110 = 450 and y = 790 - 79 * 110 + 8000 = 100, flush with the
    // viewport's bottom edge.
    EXPECT_EQ(cell(399), (Rect{450, 100, 100, 100}));
    press({500, 150});
    release();
    EXPECT_EQ(clicked, std::vector<int>{399});
    // Values out of range are clamped, and the setter takes effect at once: no frame runs before
    // the position is read back.
    scroll->setVerticalNormalizedPosition(-3);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
}

// Children keep their heights but get the panel's width less its padding, 300 - 10 - 10 = 280, in
// place of their own 50. The padding reads left, right, top, bottom.
TEST(LayoutGroup, VerticalStacksChildrenAtTheirHeightsAcrossTheWidth) {
    Application app(ApplicationConfig{.width = 600, .height = 1000});
    app.addSystem(std::make_unique<UISystem>());
    GameObject& canvas = SceneManager::createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    GameObject& panel = SceneManager::createObject("Panel", &canvas.transform());
    auto& panelRect = panel.addComponent<RectTransform>();
    panelRect.sizeDelta = {300, 500};  // centred: x 150..450, y 250..750
    auto& stack = panel.addComponent<VerticalLayoutGroup>();
    stack.spacing = 5;
    stack.padding = {10, 10, 20, 0};
    std::vector<RectTransform*> rows;
    for (float h : {40.0f, 60.0f, 30.0f}) {
        auto& r = SceneManager::createObject("row", &panel.transform()).addComponent<RectTransform>();
        r.sizeDelta = {50, h};
        rows.push_back(&r);
    }
    // The hidden row must cost neither its 60 units nor a second gap of 5, so the third row lands
    // at 690 - 5 - 30 = 655.
    rows[1]->gameObject().setActive(false);  // inactive children take no room
    app.runFrame();
    EXPECT_EQ(rows[0]->screenRect(), (Rect{160, 750 - 20 - 40, 280, 40}));
    EXPECT_EQ(rows[2]->screenRect(), (Rect{160, 750 - 20 - 40 - 5 - 30, 280, 30}));
}

TEST(LayoutGroup, HorizontalLinesUpAndFlexibleGridFillsTheWidth) {
    Application app(ApplicationConfig{.width = 600, .height = 1000});
    app.addSystem(std::make_unique<UISystem>());
    GameObject& canvas = SceneManager::createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    // Anchors and pivot at the bottom left put the panel's corner on the canvas origin, so screen
    // positions read as offsets inside the panel.
    auto panel = [&](const char* name, Vector2 size) -> GameObject& {
        GameObject& o = SceneManager::createObject(name, &canvas.transform());
        auto& r = o.addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.sizeDelta = size;
        return o;
    };
    GameObject& bar = panel("Bar", {400, 50});
    auto& line = bar.addComponent<HorizontalLayoutGroup>();
    line.spacing = 4;
    line.padding = {6, 0, 5, 5};
    // The bar shrinks from the 400 it was made with to its contents, 110 wide. Its height stays
    // 50, which leaves the items 50 - 5 - 5 = 40.
    line.fitContent = true;
    std::vector<RectTransform*> items;
    for (float w : {30.0f, 70.0f}) {
        auto& r = SceneManager::createObject("item", &bar.transform()).addComponent<RectTransform>();
        r.sizeDelta = {w, 10};
        items.push_back(&r);
    }
    GameObject& cells = panel("Cells", {600, 300});
    // With no constraint set, the column count comes from the width: 590 are left after the
    // padding, five cells need 540 and six would need 650.
    auto& grid = cells.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.padding.left = 10;
    for (int i = 0; i < 7; ++i)
        SceneManager::createObject("cell", &cells.transform()).addComponent<RectTransform>();
    app.runFrame();
    EXPECT_EQ(items[0]->screenRect(), (Rect{6, 5, 30, 40}));
    EXPECT_EQ(items[1]->screenRect(), (Rect{40, 5, 70, 40}));
    EXPECT_FLOAT_EQ(bar.getComponent<RectTransform>()->canvasRect().width, 6 + 30 + 4 + 70);
    EXPECT_EQ(grid.columns(), 5);  // (600 - 10 + 10) / 110
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(cells.transform().child(6)->gameObject().getComponent<RectTransform>()->screenRect(),
              (Rect{120, 90, 100, 100}));
}

// Each case drags four steps of 60, lets go and runs frames until the velocity is exactly zero.
// The 240 units are 0.03 of the range, so the fling from 0.8 is let go at 0.77.
TEST_F(ScrollListTest, ALetGoDragCarriesOnSlowingAndStopsAtAnEndOrWhenHeld) {
    const struct {
        const char* name;
        float start;     // normalised position before the drag
        float step;      // pointer travel a frame (up: further down the list)
        int still;       // frames the pointer rests before it is let go
        bool carriesOn;  // the list moves after the release
        float endsAt;    // where it stops; < 0: anywhere short of the ends
    } cases[] = {
        {"a fling", 0.8f, 60, 0, true, -1},
        {"a drag held still first", 0.8f, 60, 30, false, -1},
        {"a fling at the top", 0.995f, -60, 0, true, 1.0f},
        {"a fling at the bottom", 0.005f, 60, 0, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setVerticalNormalizedPosition(c.start);
        app.runFrame();
        press({300, 500});
        for (int k = 1; k <= 4; ++k) move({300, 500 + c.step * static_cast<float>(k)});
        // Resting the pointer for 30 frames must use up the drag's speed, so that letting go adds
        // no movement.
        for (int k = 0; k < c.still; ++k) move({300, 500 + c.step * 4});
        release();
        const float letGo = scroll->verticalNormalizedPosition();
        app.runFrame();
        // The flings at the ends start 40 units away from them, so the drag itself reaches the end
        // and nothing is left to move after the release.
        EXPECT_EQ(scroll->verticalNormalizedPosition() != letGo, c.carriesOn && c.endsAt < 0);
        // The limit of 600 frames turns a list that does not settle into a failed check instead of
        // an endless loop.
        for (int k = 0; k < 600 && scroll->velocity != Vector2(0.0f); ++k) app.runFrame();
        EXPECT_EQ(scroll->velocity, Vector2(0.0f)) << "it comes to rest";
        const float rest = scroll->verticalNormalizedPosition();
        if (c.endsAt >= 0) {
            EXPECT_FLOAT_EQ(rest, c.endsAt);
        } else if (c.carriesOn) {
            // On past where it was let go, the way the drag went, well short of the end.
            EXPECT_LT(rest, letGo - 0.01f);
            EXPECT_GT(rest, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(rest, letGo);
        }
        app.runFrame();
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), rest);
    }
    // A press on a list still moving stops it where it is.
    scroll->setVerticalNormalizedPosition(0.8f);
    press({300, 500});
    for (int k = 1; k <= 4; ++k) move({300, 500 + 60.0f * static_cast<float>(k)});
    release();
    app.runFrame();
    press({300, 300});
    // press has already run a frame, so this is where the list was caught; one more frame with the
    // button down must not move it.
    const float held = scroll->verticalNormalizedPosition();
    app.runFrame();
    EXPECT_EQ(scroll->velocity, Vector2(0.0f));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), held);
    release();
}
