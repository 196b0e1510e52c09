// Rectangles resolve from anchors, pivot, position and size against the parent and the
// canvas, and follow the screen size through the canvas scale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {
// One row of the table: the values given to a RectTransform and a function for the expected
// rectangle. It is a function because the canvas measures differently on each screen.
struct Layout {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    bool inPanel;  // child of a panel stretched with 10/20 margins, else of the canvas
    std::function<Rect(float w, float h)> expected;  // canvas units on a w x h canvas
};

// The tolerance absorbs float rounding from the scale of sqrt(2). EXPECT lets all four numbers be
// reported when several are wrong.
void expectRect(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.width, b.width, 1e-3f) << what;
    EXPECT_NEAR(a.height, b.height, 1e-3f) << what;
}
}  // namespace

TEST(RectTransform, ResolvesAnchorsPivotAndStretchAtTwoScreenSizes) {
    const Layout layouts[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 40},
         false,
         [](float w, float h) {
             // The pivot sits on the canvas centre, so half the size is taken off each way: on
             // 600x1000 the corner is at 250, 480.
             return Rect{w / 2 - 50, h / 2 - 20, 100, 40};
         }},
        {"top left, pivot top left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {50, 30},
         false,
         [](float, float h) {
             // Y grows upwards. On a canvas 1000 high the pivot is at y = 990, and as it is the
             // top edge, the bottom lies 30 lower at 960, which is h - 40.
             return Rect{10, h - 40, 50, 30};
         }},
        {"bottom right, pivot centre",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {-60, 30},
         {100, 40},
         false,
         [](float w, float) {
             // The pivot lands at w - 60, 30; half of 100x40 less gives w - 110, 10.
             return Rect{w - 110, 10, 100, 40};
         }},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         false,
         [](float w, float h) {
             // Between separate anchors the size is added to the span they cover, so -20 narrows
             // the width to w - 20. With a centred pivot that leaves 10 on each side, and -40
             // leaves 20 above and below.
             return Rect{10, 20, w - 20, h - 40};
         }},
        {"bottom bar, stretched across",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 5},
         {0, 80},
         false,
         [](float w, float) {
             // Each axis resolves by itself: across, the anchors span the canvas and add 0;
             // upwards they coincide, so 80 is the height itself.
             return Rect{0, 5, w, 80};
         }},
        {"stretched, pivot off centre and moved",
         {0, 0},
         {1, 1},
         {0, 0},
         {7, 3},
         {-100, -100},
         false,
         [](float w, float h) {
             return Rect{7, 3, w - 100, h - 100}; /* the size change falls on the far side */
         }},
        {"in a panel, its top right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {0, 0},
         {20, 20},
         true,
         [](float w, float h) {
             // The anchor is the panel's corner at w - 10, h - 20, not the canvas's. On 600x1000
             // the square starts at 570, 960.
             return Rect{w - 10 - 20, h - 20 - 20, 20, 20};
         }},
        {"in a panel, left half",
         {0, 0},
         {0.5f, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         true,
         [](float w, float h) {
             // Half of the panel's width, not of the canvas's: on 600 units that is 580 / 2 = 290.
             return Rect{10, 20, (w - 20) / 2, h - 40};
         }},
    };
    struct ScreenSize {
        int w, h;
    };
    for (const ScreenSize screen : {ScreenSize{600, 1000}, ScreenSize{1200, 1000}}) {
        Application app(ApplicationConfig{.width = screen.w, .height = screen.h});
        GameObject& canvasObj = SceneManager::createObject("Canvas");
        auto& canvas = canvasObj.addComponent<Canvas>();
        canvas.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        canvas.referenceResolution = {600, 1000};
        canvas.matchWidthOrHeight = 0.5f;
        canvasObj.addComponent<RectTransform>();
        GameObject& panel = SceneManager::createObject("Panel", &canvasObj.transform());
        auto& panelRect = panel.addComponent<RectTransform>();
        panelRect.stretch();
        // The same numbers as the "stretched with margins" row, giving the panel the 10 and 20
        // margins that the last two rows count on.
        panelRect.sizeDelta = {-20, -40};

        // 600x1000 is the reference: one unit per pixel. Twice as wide, same height, matched
        // half way: sqrt(2) pixels per unit.
        const float scale = screen.w == 600 ? 1.0f : std::sqrt(2.0f);
        // An ASSERT, because every expected rectangle below is worked out from this scale.
        ASSERT_NEAR(canvas.scaleFactor(), scale, 1e-5f);
        // The canvas size in its own units: 1200x1000 pixels become about 848.5x707.1.
        const float w = static_cast<float>(screen.w) / scale, h = static_cast<float>(screen.h) / scale;
        for (const Layout& l : layouts) {
            GameObject& o =
                SceneManager::createObject(l.what, l.inPanel ? &panel.transform() : &canvasObj.transform());
            auto& rt = o.addComponent<RectTransform>();
            rt.anchorMin = l.anchorMin;
            rt.anchorMax = l.anchorMax;
            rt.pivot = l.pivot;
            rt.anchoredPosition = l.position;
            rt.sizeDelta = l.size;
            const Rect e = l.expected(w, h);
            const std::string what =
                std::string(l.what) + " at " + std::to_string(screen.w) + "x" + std::to_string(screen.h);
            expectRect(rt.canvasRect(), e, what);
            // The same rectangle in pixels. For the centred row on the wide screen, x is about
            // 374.26 units and 529.29 pixels.
            expectRect(rt.screenRect(), Rect{e.x * scale, e.y * scale, e.width * scale, e.height * scale},
                       what);
        }
    }
}

TEST(Canvas, ScaleFollowsWidthHeightOrAConstant) {
    struct Case {
        int w, h;
        Canvas::ScaleMode mode;
        float match;
        float expected;
    };
    // The width and height ratios to the reference are blended as powers, not averaged: 300x2000
    // gives 0.5 and 2, whose even blend is 1, where a plain average would give 1.25. In the last
    // row both ratios are 0.5, so 1.5 can only be the constant.
    const Case cases[] = {
        {600, 1000, Canvas::ScaleMode::ScaleWithScreenSize, 0, 1},
        {1200, 1000, Canvas::ScaleMode::ScaleWithScreenSize, 0, 2},    // width rules
        {1200, 1000, Canvas::ScaleMode::ScaleWithScreenSize, 1, 1},    // height rules
        {300, 2000, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, 1},  // half as wide, twice as tall
        {300, 500, Canvas::ScaleMode::ConstantPixelSize, 0, 1.5f},
    };
    for (const Case& c : cases) {
        Application app(ApplicationConfig{.width = c.w, .height = c.h});
        auto& canvas = SceneManager::createObject("Canvas").addComponent<Canvas>();
        canvas.scaleMode = c.mode;
        canvas.referenceResolution = {600, 1000};
        canvas.matchWidthOrHeight = c.match;
        // Set in every case, so the rows that scale with the screen also show that they ignore it.
        canvas.constantScaleFactor = 1.5f;
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
        // Size and scale must agree: at scale 2 a 1200 pixel screen is 600 units wide.
        EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), static_cast<float>(c.w), 1e-3f);
    }
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        float in, out;
    };
    // NaN needs a row of its own, since every ordered comparison with it is false and a simple
    // clamp can let it through.
    const Case cases[] = {{0.25f, 0.25f}, {0, 0},        {1, 1},         {-0.5f, 0},
                          {1.7f, 1},      {INFINITY, 1}, {-INFINITY, 0}, {NAN, 0}};
    Image image;
    for (const Case& c : cases) {
        // No expected result is 0.5, so a call that wrongly left the old value in place would
        // fail.
        image.setFillAmount(0.5f);
        image.setFillAmount(c.in);
        EXPECT_EQ(image.fillAmount(), c.out) << c.in;
    }
    // A completion bar stepped by 1/threshold fills up and stays full.
    image.setFillAmount(0);
    // Twelve steps of 1/9 would add up to about 1.33. Nine may miss 1 slightly through rounding,
    // but the later ones pass it and are held there, so the exact comparison is sound.
    for (int i = 0; i < 12; ++i) image.setFillAmount(image.fillAmount() + 1.0f / 9.0f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
}
