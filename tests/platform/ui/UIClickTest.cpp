// Pointer hit testing: a press and release over the same top-most interactable button clicks
// it once; what lies under it, or under a blocking control, is not clicked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/ScriptTargets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/PixelControl.h"
#include "support/RunProgram.h"

using namespace platform;
using topple::testing::pixelControl;

namespace {
// Builds small canvases of named buttons, drives them with pointer input a frame at a time and
// compares the names collected here with the clicks expected. Button listeners and Controller's
// methods append to this one list as they run, so it shows call order too; SetUp empties it
// because it outlives each test. The input system is added before the interface system, so a
// pushed pointer is handled in the same frame. Later tests cover bound methods, scripted clicks by
// path and the draw lists.
std::vector<std::string> clicks;

// A stand-in for a scene's controller: public operations registered by name for bindings.
class Controller : public Cloneable<Controller> {
  public:
    // Bindings find methods through these names, so a name not registered here, such as 'gobak',
    // cannot be bound.
    Controller() {
        registerMethod("goback", &Controller::goback);
        registerMethod("restartlevel", &Controller::restartlevel);
    }
    void goback() { clicks.push_back("controller.goback"); }
    void restartlevel() { clicks.push_back("controller.restartlevel"); }
};

GameObject& canvas(const std::string& name, int order) {
    GameObject& o = SceneManager::createObject(name);
    o.addComponent<Canvas>().sortingOrder = order;
    o.addComponent<RectTransform>();
    return o;
}

// The rectangle is in pixels from the parent's lower left corner: {10, 10, 20, 20} in a button at
// 50, 50 covers 60 to 80 on screen. The listener keeps its own copy of the name, as it runs after
// this call returns.
Button& button(GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = pixelControl(parent, name, r);
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    b.onClick.addListener([name] { clicks.push_back(name); });
    return b;
}

class UIClickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clicks.clear();
        Log::clear();
        input = &app.addSystem(std::make_unique<InputSystem>());
        ScriptTargets::connect(*input);
        ui = &app.addSystem(std::make_unique<UISystem>());
    }
    // Press at one point and release at another, a frame apart.
    void tap(Vector2 at) { drag(at, at); }
    // The second position goes in together with the release, so the release is judged at `to`,
    // with no frame in between that only moves.
    void drag(Vector2 from, Vector2 to) {
        input->pushPointer(from.x, from.y);
        input->pushButton(true);
        app.runFrame();
        input->pushPointer(to.x, to.y);
        input->pushButton(false);
        app.runFrame();
    }
    Application app{ApplicationConfig{.width = 600, .height = 1000}};
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
};
}  // namespace

TEST_F(UIClickTest, ClickReachesTheTopMostInteractableButtonOnly) {
    // Created first but sorted above: the sort order decides before the hierarchy.
    GameObject& top = canvas("Top", 5);
    button(top, "top", {0, 0, 40, 40});
    GameObject& base = canvas("Base", 0);
    button(base, "under", {0, 0, 300, 300});
    Button& over = button(base, "over", {50, 50, 200, 200});  // a later sibling: on top of "under"
    button(over.gameObject(), "inner", {10, 10, 20, 20});     // a child: on top of its parent
    GameObject& cover = pixelControl(base, "cover", {250, 250, 100, 100});
    cover.addComponent<Image>();  // blocks what is under it
    GameObject& glass = pixelControl(base, "glass", {0, 200, 40, 40});
    glass.addComponent<Image>().raycastTarget = false;  // does not
    Button& off = button(base, "off", {200, 0, 100, 40});
    off.interactable = false;
    auto& label = pixelControl(over.gameObject(), "label", {100, 100, 50, 20}).addComponent<Text>("Play");
    (void)label;  // a label on a button clicks the button

    struct Case {
        Vector2 at;
        std::vector<std::string> clicked;
        std::string top;  // what the hit test finds there: the click's control or one on it
    };
    // At 65, 65 three buttons overlap and the innermost wins. 290, 290 is under the cover's
    // corner. 260, 20 is over 'off', which neither clicks nor passes the click to 'under', while
    // 'glass' at 10, 210 lets it through. At 170, 160 the label is hit but the button holding it
    // is clicked.
    const Case cases[] = {
        {{20, 20}, {"top"}, "top"},      {{120, 120}, {"over"}, "over"},  {{65, 65}, {"inner"}, "inner"},
        {{20, 250}, {"under"}, "under"}, {{10, 210}, {"under"}, "under"}, {{290, 290}, {}, "cover"},
        {{260, 20}, {}, "off"},          {{170, 160}, {"over"}, "label"}, {{500, 500}, {}, ""},
    };
    for (const Case& c : cases) {
        clicks.clear();
        tap(c.at);
        EXPECT_EQ(clicks, c.clicked) << "at " << c.at.x << "," << c.at.y;
        // Asks for the control at the point with no press involved; null where there is none, as
        // at 500, 500.
        const GameObject* top = UISystem::raycast(c.at);
        EXPECT_EQ(top ? top->name() : "", c.top) << "at " << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(off.clickCount(), 0);
}

TEST_F(UIClickTest, PressAndReleaseMustBeOverTheSameButton) {
    GameObject& base = canvas("Base", 0);
    button(base, "a", {0, 0, 100, 100});
    button(base, "b", {200, 0, 100, 100});
    // Pressed on one button and released on the other, neither gets the click; the next drag ends
    // over nothing.
    drag({50, 50}, {250, 50});
    drag({250, 50}, {500, 500});
    EXPECT_TRUE(clicks.empty());
    drag({10, 10}, {90, 90});  // moving within the button still clicks
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}

TEST_F(UIClickTest, HoverPressAndPointerOverUiFollowThePointer) {
    GameObject& base = canvas("Base", 0);
    Button& a = button(base, "a", {0, 0, 100, 100});
    input->pushPointer(50, 50);
    app.runFrame();
    EXPECT_TRUE(a.hovered());
    EXPECT_FALSE(a.pressed());
    EXPECT_TRUE(UISystem::pointerOverUI());
    // The pointer has not moved, so the press lands on the button it already hovers over.
    input->pushButton(true);
    app.runFrame();
    EXPECT_TRUE(a.pressed());
    EXPECT_EQ(a.tint(), a.colors.pressed);
    // Leaving with the button still held drops both the hover and the pressed state, and the
    // release out there clicks nothing.
    input->pushPointer(400, 400);
    app.runFrame();
    EXPECT_FALSE(a.hovered());
    EXPECT_FALSE(a.pressed());
    EXPECT_FALSE(UISystem::pointerOverUI());
    input->pushButton(false);
    app.runFrame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UIClickTest, BindingsCallComponentMethodsByNameAndSurviveTheirTargetGoing) {
    GameObject& base = canvas("Base", 0);
    auto& controller = SceneManager::createObject("Main Camera").addComponent<Controller>();
    Button& back = button(base, "back", {0, 0, 100, 100});
    // The name is checked when binding: an unknown one returns false, logs an error and adds no
    // call, so the tap below records just two.
    EXPECT_TRUE(back.onClick.bind(controller, "goback"));
    EXPECT_FALSE(back.onClick.bind(controller, "gobak"));
    EXPECT_TRUE(Log::contains("no method 'gobak'", LogLevel::Error));
    tap({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"back", "controller.goback"}));

    clicks.clear();
    // The binding stays on the button after its component is destroyed. A click then logs an error
    // for it, and the button's own listener still runs.
    SceneManager::destroy(controller.gameObject());
    app.runFrame();
    tap({50, 50});
    EXPECT_EQ(clicks, std::vector<std::string>{"back"});
    EXPECT_TRUE(Log::contains("the component bound to 'goback' is gone", LogLevel::Error));
}

TEST_F(UIClickTest, ScriptedClickByObjectPathClicksAsAFingerWould) {
    SceneManager::registerScene("Menu", [](Scene&) {
        GameObject& base = canvas("Canvas", 0);
        GameObject& panel = pixelControl(base, "Panel", {100, 100, 400, 400});
        button(panel, "Restart", {10, 10, 120, 60});
        button(panel, "Hidden", {200, 200, 100, 100});
        button(panel, "Lid", {200, 200, 100, 100});  // lies over "Hidden"
    });
    ASSERT_TRUE(app.start("Menu"));
    topple::test::TempDir dir;
    const auto file = dir.path() / "click.jsonl";
    // The temporary stream is closed at the end of this statement, so both lines are written out
    // before loadScript reads them.
    std::ofstream(file) << "{\"frame\": 2, \"click\": \"Canvas/Panel/Restart\"}\n"
                           "{\"frame\": 4, \"click\": \"Canvas/Panel/Hidden\"}\n";
    ASSERT_TRUE(input->loadScript(file));
    bool releaseSeen = false;
    // Three frames cover the click due at frame 2 and its release, but not the one due at frame 4.
    // The release is looked for after each frame so that it is not missed.
    for (int i = 0; i < 3; ++i) {
        app.runFrame();
        releaseSeen = releaseSeen || Input::getMouseButtonUp(0);
    }
    EXPECT_EQ(clicks, std::vector<std::string>{"Restart"});
    EXPECT_TRUE(releaseSeen);  // the game sees the release as well
    // A scripted click aims at a place on screen: 'Lid' has the same rectangle as 'Hidden' and is
    // the later sibling, so it takes the click, and the log tells.
    app.runFrames(2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Restart", "Lid"}));
    EXPECT_TRUE(Log::contains("click: 'Canvas/Panel/Lid' is on top of 'Canvas/Panel/Hidden'"));
}

TEST_F(UIClickTest, DrawListRunsBackToFrontByCanvasOrderThenHierarchy) {
    GameObject& high = canvas("High", 2);
    button(high, "h", {0, 0, 10, 10});
    GameObject& low = canvas("Low", 1);
    Button& parent = button(low, "p", {0, 0, 10, 10});
    pixelControl(parent.gameObject(), "t", {0, 0, 10, 10}).addComponent<Text>("x");
    button(low, "q", {0, 0, 10, 10});
    pixelControl(low, "inactive", {0, 0, 10, 10}).addComponent<Image>();
    SceneManager::find("inactive")->setActive(false);
    app.runFrame();
    std::vector<std::string> order;
    for (const auto& item : ui->drawList()) order.push_back(item.object->name());
    // 'h' was created first but its canvas has the higher order, so it comes last. A parent
    // precedes its child, and the child the parent's next sibling. The inactive image is left out.
    EXPECT_EQ(order, (std::vector<std::string>{"p", "t", "q", "h"}));
    EXPECT_EQ(ui->drawList().front().rect, (Rect{0, 0, 10, 10}));
}

namespace {
// Draws a tinted crosshair in the interface pass while `show` is set, restoring the tint.
class Crosshair : public Cloneable<Crosshair> {
  public:
    void onInterface() override {
        if (!show) return;
        // The colour is shared state: without the restore, later draws would turn red too.
        const Color previous = ImmediateGui::color();
        ImmediateGui::setColor({1, 0, 0, 1});
        // Centred on the 600 x 1000 screen: 284 + 16 = 300 and 484 + 16 = 500.
        ImmediateGui::drawTexture({284, 484, 32, 32}, "crosshair");
        ImmediateGui::setColor(previous);
    }
    bool show = true;
};
}  // namespace

TEST_F(UIClickTest, ImmediateDrawsLastOneFrameWithTheirTint) {
    auto& crosshair = SceneManager::createObject("relay").addComponent<Crosshair>();
    app.runFrame();
    ASSERT_EQ(ImmediateGui::drawList().size(), 1u);
    EXPECT_EQ(ImmediateGui::drawList()[0].texture, "crosshair");
    EXPECT_EQ(ImmediateGui::drawList()[0].rect, (Rect{284, 484, 32, 32}));
    // The entry keeps the colour set at the time of the draw, though the shared colour is white
    // again by now.
    EXPECT_EQ(ImmediateGui::drawList()[0].tint, Color(1, 0, 0, 1));
    EXPECT_EQ(ImmediateGui::color(), colors::white);
    crosshair.show = false;
    app.runFrame();
    EXPECT_TRUE(ImmediateGui::drawList().empty());
}
