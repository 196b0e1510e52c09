// Scripted input files and the event feed, as game code sees them frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/ScriptTargets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/RunProgram.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// What an update saw of the input in one frame.
struct Seen {
    // Window pixels with the origin at the bottom left: the button in the bottom right corner is
    // clicked at (550, 20), and a lower world point gives a smaller y.
    Vector2 pointer;
    // The held values are the state the frame ends up in, while down and up are that frame's
    // edges. A tap within one frame therefore reads as down and up with held false.
    bool held, down, up, wDown, wHeld;
};

// Samples the input from inside update, as a game component would, and files it under the frame
// number so a test can run many frames first and check them afterwards.
class Probe : public Cloneable<Probe> {
  public:
    void update() override {
        // The values must follow the member order of Seen. W is asked for once by enum and once by
        // name, so both lookups are exercised.
        frames[Time::frameCount()] = {Input::mousePosition(),       Input::getMouseButton(0),
                                      Input::getMouseButtonDown(0), Input::getMouseButtonUp(0),
                                      Input::getKeyDown(Key::W),    Input::getKey("W")};
    }
    // Lookups with at() throw for a frame in which update did not run, so a missing frame fails
    // the test instead of reading as idle input.
    std::map<long, Seen> frames;
};

class InputScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        // Builds the scene that start() asks for by name. It captures the fixture to set probe and
        // to let the button write to clickFrames.
        SceneManager::registerScene("InputScene", [this](Scene& s) {
            GameObject& camObj = s.createObject("Main Camera");
            camObj.setTag("MainCamera");
            auto& cam = camObj.addComponent<Camera>();
            cam.setOrthographic(true);
            // Half the view height is 50 units and the window is 1000 pixels high, so one world
            // unit covers 10 pixels. The aim expectations rest on this.
            cam.orthographicSize = 50;
            camObj.transform().setPosition({0, 0, -100});
            probe = &s.createObject("probe").addComponent<Probe>();

            GameObject& canvas = s.createObject("Canvas");
            canvas.addComponent<Canvas>();
            canvas.addComponent<RectTransform>();
            GameObject& ok = s.createObject("Ok", &canvas.transform());
            auto& rt = ok.addComponent<RectTransform>();
            // With anchor and pivot both in that corner, the 100 x 40 control covers x 500 to 600
            // and y 0 to 40, which puts its centre at (550, 20).
            rt.anchorMin = rt.anchorMax = {1, 0};  // bottom right corner
            rt.pivot = {1, 0};
            rt.sizeDelta = {100, 40};
            ok.addComponent<Image>();
            // Stores the frame number of each click, so a test can check when clicks arrived as
            // well as how many.
            ok.addComponent<Button>().onClick.addListener(
                [this] { clickFrames.push_back(Time::frameCount()); });
        });
        input = &app.addSystem(std::make_unique<InputSystem>());
        ScriptTargets::connect(*input);
        app.addSystem(std::make_unique<UISystem>());
        // A fatal failure here makes googletest skip the test body, which would otherwise use a
        // null probe.
        ASSERT_TRUE(app.start("InputScene"));
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is handed to loadScript.
    fs::path writeFile(const std::string& name, const std::string& text) const {
        const fs::path file = dir.path() / name;
        std::ofstream(file) << text;
        return file;
    }
    // Declared before app, hence destroyed after it.
    topple::test::TempDir dir;
    Application app{ApplicationConfig{.width = 600, .height = 1000}};
    // Non-owning pointers, null until SetUp has added the system and started the scene.
    InputSystem* input = nullptr;
    Probe* probe = nullptr;
    std::vector<long> clickFrames;
};
}  // namespace

TEST_F(InputScriptTest, EntriesPlayAtTheirFrameOrRealTimeWithEveryAction) {
    // Mixes entries timed by frame with one timed by "t", and includes a blank line, which must be
    // accepted.
    const fs::path file = writeFile("all.jsonl",
                                    "{\"frame\": 2, \"pointer\": [100, 200]}\n"
                                    "\n"
                                    "{\"frame\": 3, \"press\": true}\n"
                                    "{\"t\": 0.1, \"release\": true}\n"
                                    "{\"frame\": 8, \"aim\": [20, -10, 30]}\n"
                                    "{\"frame\": 10, \"click\": \"Canvas/Ok\"}\n"
                                    "{\"frame\": 12, \"key\": \"w\"}\n");
    ASSERT_TRUE(input->loadScript(file));
    // At double scale 0.1 s of game time would pass after 3 frames, but the release is expected in
    // frame 6, with the button still held in frame 5.
    Time::setTimeScale(2.0f);  // "t" counts real time, not game time
    // Two frames beyond the last entry, so the key's release in frame 13 is recorded too.
    app.runFrames(14);
    const auto& f = probe->frames;

    EXPECT_EQ(f.at(1).pointer, Vector2(0, 0));
    EXPECT_EQ(f.at(2).pointer, Vector2(100, 200));
    EXPECT_TRUE(f.at(3).down && f.at(3).held);
    EXPECT_TRUE(f.at(5).held && !f.at(5).down && !f.at(5).up);
    EXPECT_TRUE(f.at(6).up && !f.at(6).held);  // 6 frames of 1/60 s = 0.1 s of real time

    // aim: the pointer over the world point through the main camera (50 units half height, 600x1000)
    EXPECT_NEAR(f.at(8).pointer.x, 300 + 20 * 10, 1e-3);
    // 100 pixels below the middle of the window, so 400. The point's depth of 30 plays no part in
    // an orthographic view.
    EXPECT_NEAR(f.at(8).pointer.y, 500 - 10 * 10, 1e-3);

    // click: over the control's centre, down and up there; the game sees the release too
    EXPECT_EQ(f.at(10).pointer, Vector2(550, 20));
    EXPECT_TRUE(f.at(10).down && f.at(10).up && !f.at(10).held);
    // The press in frame 3 and its release happen at (100, 200), outside the button, so they add
    // no click here.
    EXPECT_EQ(clickFrames, std::vector<long>{10});

    // a key taps for one frame
    EXPECT_TRUE(f.at(12).wDown && f.at(12).wHeld);
    EXPECT_TRUE(!f.at(13).wDown && !f.at(13).wHeld);
    EXPECT_EQ(input->pendingScriptEntries(), 0u);
    EXPECT_FALSE(Log::contains("input file", LogLevel::Error));
}

TEST_F(InputScriptTest, PushedButtonGoesDownAndUpForExactlyOneFrame) {
    // Events pushed between frames are seen by the next runFrame, so this press belongs to frame
    // 1.
    input->pushPointer(10, 20);
    input->pushButton(true);
    app.runFrame();           // 1
    app.runFrame();           // 2: still held
    input->pushButton(true);  // a second press while held is no new press
    app.runFrame();           // 3
    input->pushButton(false);
    app.runFrame();  // 4
    app.runFrame();  // 5
    input->pushButton(true);
    input->pushButton(false);  // a tap shorter than a frame
    app.runFrame();            // 6
    input->pushButton(false);  // a release while up is nothing
    app.runFrame();            // 7
    const auto& f = probe->frames;
    // Packs held, down and up in that order, so one comparison checks the whole state of a frame.
    auto row = [&](long n) { return std::vector<bool>{f.at(n).held, f.at(n).down, f.at(n).up}; };
    EXPECT_EQ(row(1), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(row(2), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(row(3), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(row(4), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(row(5), (std::vector<bool>{false, false, false}));
    // Both edges survive although the button is already up again when the frame reads it.
    EXPECT_EQ(row(6), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(row(7), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(f.at(1).pointer, Vector2(10, 20));
}

TEST_F(InputScriptTest, KeysByNameAndEnumFromTheWindowFeed) {
    input->pushKey("Escape", true);
    input->pushKey("Left Shift", true);  // SDL's spelling
    input->pushKey("Keypad 7", true);    // not a key the game knows: ignored
    app.runFrame();
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::getKey(Key::LeftShift));
    EXPECT_TRUE(Input::anyKeyDown());
    // Pressed by name above and released by enum here: both feeds must act on the same key state.
    input->pushKey(Key::Escape, false);
    input->pushKey("F11", true);
    app.runFrame();
    EXPECT_FALSE(Input::getKey("Escape"));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    // The query is in lower case while the key was pushed as "F11", so the match must ignore case.
    EXPECT_TRUE(Input::getKeyDown("f11"));
    EXPECT_FALSE(Input::getKeyDown("NoSuchKey"));
    EXPECT_FALSE(Input::getKeyDown("NoSuchKey"));
    // Counts matching lines of any level. SetUp cleared the log, so they come from the two queries
    // above.
    int reports = 0;
    for (const auto& l : Log::lines()) reports += l.text.find("NoSuchKey") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);  // asked every frame, reported once
}

// What a text field and a drop target read: the frame's own, gone the next frame, and no part of
// a recording (no play of a stage depends on them).
TEST_F(InputScriptTest, TypedTextAndDroppedFilesLastOneFrameAndStayOutOfRecordings) {
    input->startRecording();
    input->pushText("ab");
    // One character in two UTF-8 bytes. Pushes within a frame are joined in order, and the bytes
    // must come through unchanged.
    input->pushText("\xc3\xa9");
    input->pushDrop("/somewhere/stage.json");
    app.runFrame();
    EXPECT_EQ(Input::typedText(), "ab\xc3\xa9");
    EXPECT_EQ(Input::droppedFiles(), std::vector<std::string>{"/somewhere/stage.json"});
    app.runFrame();
    EXPECT_TRUE(Input::typedText().empty());
    EXPECT_TRUE(Input::droppedFiles().empty());
    for (const auto& frame : input->stopRecording().frames) EXPECT_TRUE(frame.events.empty());
}

TEST_F(InputScriptTest, MalformedFileIsOneErrorLineNamingFileLineAndFaultAndPlaysNothing) {
    // A faulty script line, and the part of the error message that must describe it.
    struct Case {
        std::string line;
        std::string fault;
    };
    const Case cases[] = {
        {"{\"frame\": 1, \"press\": true", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {"{\"press\": true}", "exactly one of \"frame\" and \"t\""},
        {"{\"frame\": 1, \"t\": 2, \"press\": true}", "exactly one of \"frame\" and \"t\""},
        {"{\"frame\": -1, \"press\": true}", "\"frame\" must be a whole number"},
        {"{\"frame\": 1.5, \"press\": true}", "\"frame\" must be a whole number"},
        {"{\"t\": \"soon\", \"press\": true}", "\"t\" must be a number"},
        {"{\"frame\": 1}", "needs exactly one action"},
        {"{\"frame\": 1, \"press\": true, \"release\": true}", "needs exactly one action"},
        {"{\"frame\": 1, \"pointer\": [1]}", "\"pointer\" must be an array of 2 numbers"},
        {"{\"frame\": 1, \"pointer\": [1, \"a\"]}", "\"pointer\" must be an array of 2 numbers"},
        {"{\"frame\": 1, \"pointer\": [1e80, 2]}", "\"pointer\" must be an array of 2 numbers"},
        {"{\"frame\": 1, \"aim\": [1, 2]}", "\"aim\" must be an array of 3 numbers"},
        {"{\"frame\": 1, \"press\": false}", "\"press\" must be true"},
        {"{\"frame\": 1, \"click\": 3}", "\"click\" must be an object path"},
        {"{\"frame\": 1, \"key\": \"Hyper\"}", "unknown key 'Hyper'"},
        {"{\"frame\": 1, \"jump\": true}", "unknown field 'jump'"},
        {"{\"frame\": 1, \"text\": 5}", "\"text\" must be a string"},
        {"{\"frame\": 1, \"drop\": \"\"}", "\"drop\" must be the path of the file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Log::clear();
        const fs::path file = writeFile(
            "bad" + std::to_string(n++) + ".jsonl",
            "{\"frame\": 1, \"pointer\": [5, 5]}\n" + c.line + "\n{\"frame\": 1, \"press\": true}\n");
        EXPECT_FALSE(input->loadScript(file)) << c.line;
        // Fatal, because the checks below index the first log line, which must exist.
        ASSERT_EQ(Log::lines().size(), 1u) << c.line;
        const std::string text = Log::lines()[0].text;
        EXPECT_EQ(Log::lines()[0].level, LogLevel::Error);
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("line 2: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    }
    Log::clear();
    EXPECT_FALSE(input->loadScript(dir.path() / "topple-no-such-input.jsonl"));
    EXPECT_TRUE(Log::contains("topple-no-such-input.jsonl", LogLevel::Error));
    // Beyond the size limit the file is refused unread; a 100 MB script once took 740 MB.
    Log::clear();
    // Built from whole valid lines until just past the limit, so size is the one reason left to
    // refuse it.
    std::string huge;
    while (huge.size() <= platform::InputScript::maxFileBytes) huge += "{\"frame\": 1, \"press\": true}\n";
    EXPECT_FALSE(input->loadScript(writeFile("huge.jsonl", huge)));
    EXPECT_TRUE(Log::contains("more than a script may hold", LogLevel::Error));

    // The run goes on, without any of those entries.
    EXPECT_EQ(input->pendingScriptEntries(), 0u);
    // Frame 1 is where the valid neighbours would have played, moving the pointer to (5, 5) and
    // pressing the button.
    app.runFrames(2);
    EXPECT_EQ(probe->frames.at(1).pointer, Vector2(0, 0));
    EXPECT_FALSE(probe->frames.at(1).down);
}

TEST_F(InputScriptTest, ClickOnAMissingOrNonUiObjectIsAnErrorLineAndTheRunGoesOn) {
    const fs::path file = writeFile("click.jsonl",
                                    "{\"frame\": 1, \"click\": \"Canvas/Nope\"}\n"
                                    "{\"frame\": 1, \"click\": \"probe\"}\n"
                                    "{\"frame\": 2, \"click\": \"Canvas/Ok\"}\n");
    // Loading succeeds because the targets are looked up when an entry plays. The errors still
    // give the script line they came from.
    ASSERT_TRUE(input->loadScript(file));
    app.runFrames(3);
    EXPECT_TRUE(Log::contains("line 1: click: no active object at 'Canvas/Nope'", LogLevel::Error));
    EXPECT_TRUE(Log::contains("line 2: click: 'probe' is not a UI control", LogLevel::Error));
    EXPECT_EQ(clickFrames, std::vector<long>{2});
}

// Aiming a script at a world point puts the pointer where the camera's ray through it meets that point.
TEST_F(InputScriptTest, AimPutsThePointerOverTheWorldPointThroughEitherProjection) {
    const Vector3 points[] = {{0, 0, 0}, {20, -10, 30}, {-26.8f, 1, -27.9f}, {35, 60, 5}};
    Camera& cam = *Camera::main();
    cam.transform().setPosition({5, 20, -120});
    // Tilting the camera makes a point's depth affect where it appears, so mistakes hidden by a
    // straight view show up.
    cam.transform().setRotation(eulerDegrees({10, 8, 0}));
    for (const bool ortho : {true, false}) {
        cam.setOrthographic(ortho);
        std::string script;
        // Entries use absolute frame numbers, so the second pass has to continue after the frames
        // already run: 1 to 4 for the first projection, 5 to 8 for the second.
        const long first = Time::frameCount() + 1;
        for (std::size_t i = 0; i < std::size(points); ++i)
            script += "{\"frame\": " + std::to_string(first + static_cast<long>(i)) + ", \"aim\": [" +
                      std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ", " +
                      std::to_string(points[i].z) + "]}\n";
        ASSERT_TRUE(input->loadScript(writeFile(ortho ? "aim-ortho.jsonl" : "aim-persp.jsonl", script)));
        app.runFrames(static_cast<int>(std::size(points)));
        for (std::size_t i = 0; i < std::size(points); ++i) {
            const Vector2 pointer = probe->frames.at(first + static_cast<long>(i)).pointer;
            const Ray ray = cam.screenPointToRay(pointer);
            const Vector3 p = points[i];
            // Projects the point onto the ray to find the nearest spot on it; this needs a
            // direction of unit length. What remains between the two is the aiming error in world
            // units.
            const Vector3 closest = ray.pointAt(glm::dot(p - ray.origin, ray.direction));
            EXPECT_LT(glm::length(closest - p), 0.01f) << (ortho ? "ortho " : "perspective ") << i;
        }
    }
}
