// Boot: one script and nothing to see. Home: the title, play, the stage list and the policy.
// Policy: what the game keeps and where, and the way back home.
#include "scenes/MenuScenes.h"

#include "menus/HomeScreen.h"
#include "menus/Menu0Script.h"
#include "menus/PolicyScript.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

void buildBootScene(Scene& scene) {
    scene.createObject("Boot").addComponent<Menu0Script>();
}

void buildHomeScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.backgroundColor = {0.36f, 0.62f, 0.90f, 1};
    auto& home = cameraObject.addComponent<HomeScreen>();

    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::label(scene, "Title", root, {0.5f, 0.72f}, {0, 0}, {560, 140}, "TOPPLE", 110, colors::white);
    kit::label(scene, "Tagline", root, {0.5f, 0.64f}, {0, 0}, {560, 50}, "Knock them down with few shots", 28,
               {1, 1, 1, 0.85f});
    kit::button(scene, "PlayButton", root, {0.5f, 0.42f}, {0, 0}, {320, 100}, "Play",
                {0.20f, 0.68f, 0.36f, 1}, home, "play");
    kit::button(scene, "StagesButton", root, {0.5f, 0.42f}, {0, -120}, {320, 76}, "Stages",
                {0.22f, 0.48f, 0.86f, 1}, home, "stages");
    kit::button(scene, "PolicyButton", root, {0.5f, 0.06f}, {0, 0}, {260, 56}, "Privacy policy",
                {0.32f, 0.36f, 0.44f, 1}, home, "policy");
}

namespace {
// Kept true to this build: every service is a local file, and the ad helper is a stand-in.
constexpr const char* policyText =
    "Topple keeps everything on this device.\n\n"
    "Your progress, settings, achievements and leaderboard score are stored only in files in the "
    "game's data folder, normally:\n~/.local/share/topple\n\n"
    "The analytics log and the games service are local files in that folder too. Nothing is sent "
    "over a network.\n\n"
    "The ad helper in this version shows no ads and collects nothing.\n\n"
    "Deleting the data folder removes everything the game has stored.";
}  // namespace

void buildPolicyScene(Scene& scene) {
    const Color ink{0.12f, 0.14f, 0.20f, 1}, sky{0.36f, 0.62f, 0.90f, 1};
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().backgroundColor = sky;
    auto& policy = cameraObject.addComponent<PolicyScript>();

    Transform& root = kit::canvas(scene, "Canvas").transform();
    GameObject& bar = kit::panel(scene, "TopBar", root, {0.5f, 1}, {0, -46}, {580, 72}, colors::white);
    kit::label(scene, "Title", bar.transform(), {0.5f, 0.5f}, {0, 0}, {300, 60}, "Privacy", 38, ink);
    kit::button(scene, "BackButton", bar.transform(), {0.5f, 0.5f}, {-226, 0}, {112, 54}, "Back",
                {0.32f, 0.36f, 0.44f, 1}, policy, "goParameters");
    GameObject& page = kit::panel(scene, "Page", root, {0.5f, 1}, {0, -360}, {580, 520}, colors::white);
    kit::label(scene, "Text", page.transform(), {0.5f, 0.5f}, {0, 0}, {520, 460}, policyText, 27, ink,
               TextAnchor::UpperLeft);
}

}  // namespace topple
