// Every scene the game registers builds headless without an error line, and a scene whose control
// is bound to a method its component does not register is refused with one line naming scene,
// control and method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "scenes/GameRuntime.h"
#include "scenes/SceneKit.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {

std::vector<std::string> errorLines() {
    std::vector<std::string> errors;
    for (const LogLine& line : Log::lines())
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    return errors;
}

RunOptions optionsFor(const TempDir& dir, const std::string& scene) {
    RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = scene;
    return options;
}

// A component with one bound method, for the refusal.
class Target : public Cloneable<Target> {
  public:
    Target() { registerMethod("press", &Target::press); }
    void press() { ++presses; }
    int presses = 0;
};

TEST(SceneBuildTest, EveryRegisteredSceneBuildsHeadlessWithNoErrorLine) {
    std::vector<std::string> names;
    {
        TempDir dir;
        GameRuntime runtime(optionsFor(dir, ""));
        names = SceneManager::sceneNames();
    }
    ASSERT_GE(names.size(), 8u) << "the game's scenes were not registered";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        GameRuntime runtime(optionsFor(dir, name));
        ASSERT_TRUE(runtime.start());
        runtime.app().runFrames(3);  // its start and first frames (the boot scene moves on at once)
        const std::vector<std::string> errors = errorLines();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST(SceneBuildTest, AControlBoundToAnUnregisteredMethodRefusesTheSceneInOneLine) {
    Application app;
    SceneManager::registerScene("Controls", [](Scene& scene) {
        GameObject& holder = scene.createObject("Holder");
        Target& target = holder.addComponent<Target>();
        GameObject& canvas = scene.createObject("Canvas");
        kit::button(scene, canvas.transform(), {.name = "Good", .target = &target, .method = "press"});
        kit::button(scene, canvas.transform(), {.name = "Bad", .target = &target, .method = "pres"});
    });
    EXPECT_FALSE(app.start("Controls"));
    const std::vector<std::string> errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Controls"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Canvas/Bad"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'pres'"), std::string::npos) << errors[0];
    // The control that is bound works as bound.
    app.activeScene().find("Canvas/Good")->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(app.activeScene().find("Holder")->getComponent<Target>()->presses, 1);
}

}  // namespace
}  // namespace topple::test
