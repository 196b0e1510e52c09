// Boot: one script and nothing to see. Home: the title, the star total, play, the stage list,
// the games service's two controls (hidden until signed in), settings, rating and the policy.
// Policy: what the game keeps and where, and the way back home.
#include "scenes/MenuScenes.h"

#include <filesystem>
#include <string>

#include "menus/BackKey.h"
#include "menus/ExtrasMenu.h"
#include "menus/Menu0Script.h"
#include "menus/MenuFocus.h"
#include "menus/PolicyScript.h"
#include "menus/SettingsScreen.h"
#include "menus/UiManager.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/services/GamesServerClient.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/Button.h"
#include "progress/Constantes.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsLayout.h"

namespace topple {

using namespace platform;

// Nothing is drawn from here: the object gets no camera and no canvas, so whatever the boot scene
// does comes from the script it carries.
void buildBootScene(Scene& scene) {
    scene.createObject("Boot").addComponent<Menu0Script>();
}

// Components go on the camera object first, because each control is bound by the address of its
// target and by a method name held as a string. Renaming a bound method in `UiManager`,
// `ExtrasMenu` or `SettingsScreen` therefore means changing the string here as well. The canvas
// follows, then the overlays, which come after the plain controls so that they lie over them, and
// along the way `home` is handed pointers to the objects it has to reach later.
void buildHomeScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.backgroundColor = {0.36f, 0.62f, 0.90f, 1};
    auto& home = cameraObject.addComponent<UiManager>();
    // Made before its control is bound; its screen is laid out last, over everything else.
    auto& settings = cameraObject.addComponent<SettingsScreen>();

    // Top to bottom: title, stars, the two service controls, Play, Stages, Extras beside Settings,
    // then the policy at the foot between Quit and Rate; the top stays free for the games
    // service's notice.
    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::label(
        scene, root,
        {.name = "Title", .text = "TOPPLE", .anchor = {0.5f, 0.72f}, .size = {560, 140}, .fontSize = 110});
    kit::label(scene, root,
               {.name = "Tagline",
                .text = "Knock them down with few shots",
                .anchor = {0.5f, 0.64f},
                .size = {560, 50},
                .fontSize = 28,
                .colour = {1, 1, 1, 0.85f}});
    // Read once while the scene is built, so the label is a fixed string from then on. The plural
    // covers zero too: 0 gives "0 stars of 1200", 1 gives "1 star of 1200". The 1200 is typed in,
    // not computed, so a change to the possible total has to be made here by hand.
    const int stars = Constantes::getTotalStars();
    kit::label(scene, root,
               {.name = "StarTotal",
                .text = std::to_string(stars) + (stars == 1 ? " star" : " stars") + " of 1200",
                .anchor = {0.5f, 0.59f},
                .size = {560, 44},
                .fontSize = 30,
                .colour = {1.0f, 0.86f, 0.35f, 1}});
    // Shares its anchor with the achievements control; centres 276 apart and widths of 260 leave a
    // gap of 16 between them.
    Button& leaderboard = kit::button(scene, root,
                                      {.name = "LeaderboardButton",
                                       .caption = "Leaderboard",
                                       .anchor = {0.5f, 0.52f},
                                       .position = {-138, 0},
                                       .size = {260, 64},
                                       .colour = {0.55f, 0.36f, 0.80f, 1},
                                       .target = &home,
                                       .method = "showRanking"});
    Button& achievements = kit::button(scene, root,
                                       {.name = "AchievementsButton",
                                        .caption = "Achievements",
                                        .anchor = {0.5f, 0.52f},
                                        .position = {138, 0},
                                        .size = {260, 64},
                                        .colour = {0.90f, 0.56f, 0.16f, 1},
                                        .target = &home,
                                        .method = "showAchievements"});
    // The pointers are to the whole game objects, not the `Button` components, so switching one
    // off takes its caption away with it. They must be stored before the two lines below, which
    // hide the controls through them.
    home.bestScoreButton = &leaderboard.gameObject();
    home.achievmentButton = &achievements.gameObject();
    home.bestScoreButton->setActive(false);
    home.achievmentButton->setActive(false);
    kit::button(scene, root,
                {.name = "PlayButton",
                 .caption = "Play",
                 .anchor = {0.5f, 0.42f},
                 .size = {320, 100},
                 .colour = {0.20f, 0.68f, 0.36f, 1},
                 .target = &home,
                 .method = "goToStageSelection"});
    // Uses Play's anchor and a fixed offset down from it, as Extras and Settings do, so the group
    // keeps its spacing and moves as one when the anchor changes.
    kit::button(scene, root,
                {.name = "StagesButton",
                 .caption = "Stages",
                 .anchor = {0.5f, 0.42f},
                 .position = {0, -120},
                 .size = {320, 76},
                 .colour = {0.22f, 0.48f, 0.86f, 1},
                 .target = &home,
                 .method = "openStageList"});
    kit::button(scene, root,
                {.name = "RateButton",
                 .caption = "Rate",
                 .anchor = {1, 0.06f},
                 .position = {-82, 0},
                 .size = {120, 56},
                 .colour = {0.32f, 0.36f, 0.44f, 1},
                 .target = &home,
                 .method = "requestFunction"});
    // The menu component is created inside the argument list and lives on the camera object; the
    // button's target is the one pointer to it kept here. With Settings it forms a row as wide as
    // Play: centres 164 apart plus a width of 156 make 320, with a gap of 8 between the two.
    kit::button(scene, root,
                {.name = "ExtrasButton",
                 .caption = "Extras",
                 .anchor = {0.5f, 0.42f},
                 .position = {-82, -220},
                 .size = {156, 70},
                 .colour = {0.85f, 0.45f, 0.18f, 1},
                 .target = &cameraObject.addComponent<ExtrasMenu>(),
                 .method = "extras"});
    // The component's address is enough to bind this, although the screen it opens is not laid out
    // until `buildSettingsScreen` runs further down.
    kit::button(scene, root,
                {.name = "SettingsButton",
                 .caption = "Settings",
                 .anchor = {0.5f, 0.42f},
                 .position = {82, -220},
                 .size = {156, 70},
                 .colour = {0.16f, 0.58f, 0.62f, 1},
                 .target = &settings,
                 .method = "open"});
    kit::button(scene, root,
                {.name = "PolicyButton",
                 .caption = "Privacy policy",
                 .anchor = {0.5f, 0.06f},
                 .size = {260, 56},
                 .colour = {0.32f, 0.36f, 0.44f, 1},
                 .target = &home,
                 .method = "goToPolicy"});

    // Rate's twin on the other side: a desktop game is left by its own control too.
    kit::button(scene, root,
                {.name = "QuitButton",
                 .caption = "Quit",
                 .anchor = {0, 0.06f},
                 .position = {82, 0},
                 .size = {120, 56},
                 .colour = {0.32f, 0.36f, 0.44f, 1},
                 .target = &home,
                 .method = "askToQuit"});

    // Parent of the whole question, so one `setActive` on it shows or hides the shade, the panel
    // and both answers together.
    GameObject& question = kit::overlay(scene, "QuitQuestion", root, {0.02f, 0.03f, 0.06f, 0.6f});
    GameObject& box =
        kit::panel(scene, "Panel", question.transform(), {0.5f, 0.5f}, {0, 0}, {460, 260}, colors::white);
    kit::label(scene, box.transform(),
               {.name = "Question",
                .text = "Quit Topple?",
                .anchor = {0.5f, 1},
                .position = {0, -70},
                .size = {420, 70},
                .fontSize = 44,
                .colour = {0.12f, 0.14f, 0.20f, 1}});
    // Has the same object name as the control at the foot of the screen but a different call: that
    // one asks, this one runs `quitGame`.
    kit::button(scene, box.transform(),
                {.name = "QuitButton",
                 .caption = "Quit",
                 .anchor = {0.5f, 0},
                 .position = {-105, 70},
                 .size = {180, 76},
                 .colour = {0.80f, 0.30f, 0.26f, 1},
                 .target = &home,
                 .method = "quitGame"});
    kit::button(scene, box.transform(),
                {.name = "StayButton",
                 .caption = "Stay",
                 .anchor = {0.5f, 0},
                 .position = {105, 70},
                 .size = {180, 76},
                 .colour = {0.20f, 0.68f, 0.36f, 1},
                 .target = &home,
                 .method = "stayInGame"});
    // Hidden once its children are in place; `home` keeps the pointer so that it can reach the
    // question later.
    question.setActive(false);
    home.quitQuestion = &question;
    auto& back = cameraObject.addComponent<BackKey>();
    // The back key goes through the same `askToQuit` as the Quit control, so both ways out lead to
    // the question.
    back.target = &home;
    back.method = "askToQuit";
    cameraObject.addComponent<MenuFocus>();
    // Pairs the question with the call its Stay button makes. The lambda holds `home` by
    // reference, which is sound as long as both components live, and they share the camera object.
    back.layers.push_back({&question, [&home] { home.stayInGame(); }});
    // Needs `back` to exist already, as it is passed in, and comes after the question so that the
    // settings lie above it.
    buildSettingsScreen(scene, root, settings, &back);

    // Created last under the root, so it covers the settings screen and the question as well.
    GameObject& loading = kit::overlay(scene, "Loading", root, {0.02f, 0.03f, 0.06f, 0.6f});
    kit::label(scene, loading.transform(), {.text = "Loading...", .size = {400, 80}, .fontSize = 44});
    loading.setActive(false);
    home.loading = &loading;
    // Despite its name this is the transform of the whole home canvas. The loading overlay is a
    // child of it, so switching the canvas off would hide that too.
    home.AllLevels = &root;
}

namespace {
// Kept true to this build, and to this run: the folder named is the one the run keeps its files in.
std::string policyText() {
    // An empty path means the run has no file behind its progress, and the text then says so in
    // place of a folder. Otherwise the file name is dropped: `data/save.dat` gives `data`.
    const std::filesystem::path store = ProgressStore::current().file();
    const std::string folder = store.empty() ? std::string("none: this run keeps its data in memory only")
                                             : store.parent_path().string();
    // Picks the end of the sentence on sending data: with a client it names the exception for won
    // plays, without one it says that no network is used. It is checked when the text is built, so
    // a client has to be set up before this scene is.
    const bool server = platform::GamesServerClient::current() != nullptr;
    // The explicit `std::string` makes each `+` a string append; two bare literals or character
    // pointers cannot be added.
    return std::string("Topple keeps everything on this computer.\n\n") +
           "The banner and the videos are house adverts of Topple itself, from an ad service inside "
           "the game. Nothing about you is sent anywhere" +
           (server ? ", except your won plays, to the games server this run was started with."
                   : ": this run uses no network.") +
           "\n\nKept in the data folder: your progress and settings, the games profile "
           "(achievements, scores, your rating), the analytics lines and the replays of your "
           "plays. In this run the folder is:\n" +
           folder + "\n\nDeleting that folder removes everything the game has stored.";
}
}  // namespace

// The title bar's control and the back key both call `goParameters` on the same component, so the
// name has to be changed in both places together. `policy` is added first because both take its
// address.
void buildPolicyScene(Scene& scene) {
    const Color ink{0.12f, 0.14f, 0.20f, 1}, sky{0.36f, 0.62f, 0.90f, 1};
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().backgroundColor = sky;
    auto& policy = cameraObject.addComponent<PolicyScript>();
    auto& back = cameraObject.addComponent<BackKey>();
    back.target = &policy;
    back.method = "goParameters";
    cameraObject.addComponent<MenuFocus>();

    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::titleBar(scene, root, "Privacy", colors::white, policy, "goParameters");
    GameObject& page = kit::panel(scene, "Page", root, {0.5f, 1}, {0, -400}, {580, 600}, colors::white);
    // The text box is 50 narrower and 40 shorter than the page, which leaves a margin. Font size
    // and box are fixed while the folder's path varies in length, so longer policy wording has to
    // be tried with a long path.
    kit::label(scene, page.transform(),
               {.name = "Text",
                .text = policyText(),
                .size = {530, 560},
                .fontSize = 23,
                .colour = ink,
                .alignment = TextAnchor::UpperLeft});
}

}  // namespace topple
