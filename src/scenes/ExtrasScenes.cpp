// The extra launchers' scenes, laid out in code the way an editor would.
//
// The arc range is seen from the side through an orthographic camera whose plane holds the
// launcher: the launcher aims at the pointer's point on that plane (depth 0), so the range, the
// targets and the building stand in that plane too, and the camera's clip range reaches behind
// and before it. The cup toss is flat: a 2D world in the x-y plane at z = 0, the camera looking
// along +z.
#include "scenes/ExtrasScenes.h"

#include <string>

#include "extras/Ball.h"
#include "extras/Cup.h"
#include "extras/CupLanding.h"
#include "extras/DragLauncher.h"
#include "extras/RangeCamera.h"
#include "extras/TeeReturn.h"
#include "extras/Trajectory.h"
#include "extras/projectilem.h"
#include "menus/BackKey.h"
#include "menus/ExtrasMenu.h"
#include "menus/MenuFocus.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/fracture/LifeTimer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

namespace {
// ink is for text on the light backgrounds of the two play scenes, grey for the buttons that lead
// out of a scene.
const Color ink{0.12f, 0.14f, 0.20f, 1}, grey{0.32f, 0.36f, 0.44f, 1};

// Only the tag and the sky are set here. Projection, clip range and position are left to the
// caller, and the three scene builders also hang their ExtrasMenu on the returned camera's object.
Camera& mainCamera(Scene& scene, const Color& sky) {
    GameObject& o = scene.createObject("Main Camera");
    o.setTag("MainCamera");
    auto& camera = o.addComponent<Camera>();
    camera.backgroundColor = sky;
    return camera;
}

// The way back: to the list of extras and to the home screen (by default through the menu; a
// scene whose own component leads home names it).
void backControls(Scene& scene, Transform& root, ExtrasMenu& menu, Component* home = nullptr,
                  const std::string& homeMethod = "home") {
    // Target and method belong together: the default "home" is meant for the menu, so a caller
    // that passes its own component must also pass the name of that component's method. The
    // offsets point inward from the top corners, hence +80 here and -80 for the other button.
    kit::button(scene, root,
                {.name = "HomeButton",
                 .caption = "Home",
                 .anchor = {0, 1},
                 .position = {80, -44},
                 .size = {140, 60},
                 .colour = grey,
                 .target = home ? home : &menu,
                 .method = homeMethod});
    kit::button(scene, root,
                {.name = "ExtrasButton",
                 .caption = "Extras",
                 .anchor = {1, 1},
                 .position = {-80, -44},
                 .size = {140, 60},
                 .colour = grey,
                 .target = &menu,
                 .method = "extras"});
}
}  // namespace

void buildExtrasScene(Scene& scene) {
    Camera& camera = mainCamera(scene, {0.36f, 0.62f, 0.90f, 1});
    auto& menu = camera.gameObject().addComponent<ExtrasMenu>();
    camera.gameObject().addComponent<MenuFocus>();
    auto& back = camera.gameObject().addComponent<BackKey>();
    back.target = &menu;
    back.method = "home";
    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::label(
        scene, root,
        {.name = "Title", .text = "Extras", .anchor = {0.5f, 0.8f}, .size = {560, 100}, .fontSize = 72});
    const struct {
        const char* name;
        const char* caption;
        const char* about;
        const char* method;
        float y;
        Color colour;
    } entries[] = {
        {"RangeButton",
         "Arc range",
         "Lob shells at a building, the arc drawn",
         "range",
         0.58f,
         {0.85f, 0.45f, 0.18f, 1}},
        {"CupButton",
         "Cup toss",
         "Drag back and let go: land the ball in the cup",
         "cup",
         0.38f,
         {0.20f, 0.68f, 0.36f, 1}},
        {"EditorButton",
         "Make a stage",
         "Place buildings, prove it with the bot, keep it",
         "editor",
         0.2f,
         {0.30f, 0.50f, 0.86f, 1}},
    };
    for (const auto& e : entries) {
        kit::button(scene, root,
                    {.name = e.name,
                     .caption = e.caption,
                     .anchor = {0.5f, e.y},
                     .size = {360, 96},
                     .colour = e.colour,
                     .target = &menu,
                     .method = e.method});
        kit::label(scene, root,
                   {.name = std::string(e.name) + "About",
                    .text = e.about,
                    .anchor = {0.5f, e.y},
                    .position = {0, -72},
                    .size = {560, 40},
                    .fontSize = 24,
                    .colour = {1, 1, 1, 0.9f}});
    }
    kit::button(scene, root,
                {.name = "BackButton",
                 .caption = "Back",
                 .anchor = {0.5f, 0.06f},
                 .size = {260, 64},
                 .colour = grey,
                 .target = &menu,
                 .method = "home"});
}

void buildRangeScene(Scene& scene) {
    RenderSettings& look = RenderSettings::current();
    look = RenderSettings{};
    look.fogStrength = 0;  // the clip range reaches behind the camera's plane: no haze by depth
    look.shadowDistance = 40.0f;

    // The play plane turns a little away from the viewer, so the building shows a side.
    const Quaternion view = eulerDegrees({0, -14.0f, 0});
    const Vector3 right = view * Vector3(1, 0, 0);
    const Vector3 launcherAt(-12.0f, 1.2f, 0);
    auto onPlane = [&](float u, float y) { return launcherAt + right * u + Vector3(0, y - launcherAt.y, 0); };

    Camera& camera = mainCamera(scene, {0.52f, 0.74f, 0.94f, 1});
    camera.setOrthographic(true);
    camera.orthographicSize = 20.0f;
    camera.nearClipPlane = -80.0f;
    camera.farClipPlane = 120.0f;
    camera.transform().setPositionAndRotation(onPlane(10.5f, 16.0f), view);
    auto& framing = camera.gameObject().addComponent<RangeCamera>();
    auto& menu = camera.gameObject().addComponent<ExtrasMenu>();
    camera.gameObject().addComponent<MenuFocus>();
    auto& back = camera.gameObject().addComponent<BackKey>();
    back.target = &menu;
    back.method = "extras";

    kit::solidBox(scene, "Ground", nullptr, {0, -2, 0}, {400, 4, 60}, {0.46f, 0.62f, 0.34f, 1});
    kit::decoration(scene, "Lane", nullptr, onPlane(10, 0.02f), {70, 0.05f, 6}, {0.55f, 0.52f, 0.46f, 1})
        .transform()
        .setRotation(view);

    // The launcher: a squat mount with a barrel that turns along the launch velocity.
    kit::decoration(scene, "Mount", nullptr, launcherAt - Vector3(0, 0.6f, 0), {2.4f, 1.2f, 2.4f},
                    {0.30f, 0.30f, 0.34f, 1}, MeshShape::Cylinder);
    GameObject& launcher = scene.createObject("Launcher");
    launcher.transform().setPosition(launcherAt);
    kit::decoration(scene, "Barrel", &launcher.transform(), {0, 0, 0.9f}, {0.7f, 0.7f, 2.2f},
                    {0.20f, 0.22f, 0.26f, 1});
    GameObject& muzzle = scene.createObject("ShootPoint");
    muzzle.transform().setPosition(launcherAt);
    // The cursor marks where shots leave from; the launcher only keeps it switched on.
    GameObject& cursor = kit::decoration(scene, "Cursor", nullptr, launcherAt + Vector3(0, 0, 0),
                                         {3.2f, 0.08f, 3.2f}, {1.0f, 0.85f, 0.2f, 1}, MeshShape::Cylinder);
    cursor.setActive(false);

    GameObject& arc = scene.createObject("Arc");
    auto& line = arc.addComponent<LineRenderer>();
    line.width = 0.35f;
    line.colour = {1.0f, 0.95f, 0.35f, 1};

    // The shell: heavy enough to break what it lands on, gone a while after.
    GameObject& shell = scene.createObject("Shell");
    shell.setActive(false);
    auto& body = shell.addComponent<Rigidbody>();
    body.setMass(40.0f);
    shell.addComponent<SphereCollider>(0.6f);
    auto& shellMesh = shell.addComponent<MeshRenderer>();
    shellMesh.setSphere(0.6f);
    shellMesh.material.colour = {0.15f, 0.15f, 0.17f, 1};
    shell.addComponent<LifeTimer>(14.0f);
    shell.setLayer(GameObject::ignoreRaycastLayer);  // not solid to the preview's contact probes

    // The launcher aims through a still twin of the camera, never drawn, that keeps the standing
    // view while the drawn one widens after a shell.
    GameObject& aimView = scene.createObject("AimView");
    auto& aimCamera = aimView.addComponent<Camera>();
    aimCamera.setOrthographic(true);
    aimCamera.orthographicSize = camera.orthographicSize;
    aimCamera.nearClipPlane = camera.nearClipPlane;
    aimCamera.farClipPlane = camera.farClipPlane;
    aimCamera.transform().setPositionAndRotation(camera.transform().position(), view);
    aimCamera.setEnabled(false);
    framing.aim = &aimCamera;

    auto& launch = launcher.addComponent<projectilem>();
    launch.cam = &aimCamera;
    launch.projectile = &body;
    launch.cursor = &cursor;
    launch.shootPoint = &muzzle.transform();
    launch.lineVisual = &line;
    launch.lineSegment = 48;  // the whole flight, smooth enough to read as a curve

    // Targets: a stack of crates near, a small building of the game's own further on.
    for (int k = 0; k < 3; ++k) {
        GameObject& crate =
            kit::solidBox(scene, "Crate" + std::to_string(k), nullptr,
                          onPlane(7.0f + (k == 2 ? 0.8f : k * 1.7f), 0.8f + (k == 2 ? 1.6f : 0)),
                          Vector3(1.6f), {0.72f, 0.52f, 0.30f, 1});
        crate.transform().setRotation(view);
        crate.addComponent<Rigidbody>().setMass(8.0f);
        framing.keep.push_back(&crate);
    }
    GameObject& site = scene.createObject("BuildingSite");
    site.transform().setPositionAndRotation(onPlane(18.0f, 0), view);
    if (GameObject* model = Resources::load("Buildings/2"))
        SceneManager::instantiate(*model, &site.transform());
    // The view holds the launcher with a strip of ground under it, the crates and the building.
    framing.keep.push_back(&site);
    framing.keepPoints = {onPlane(-2.0f, -1.0f), onPlane(-2.0f, 2.5f)};

    Transform& root = kit::canvas(scene, "Canvas").transform();
    backControls(scene, root, menu);
    kit::label(scene, root,
               {.name = "Title",
                .text = "Arc range",
                .anchor = {0.5f, 1},
                .position = {0, -44},
                .size = {300, 60},
                .fontSize = 36,
                .colour = ink});
    // In the sky the camera keeps free above the scene, under the title row.
    kit::label(scene, root,
               {.name = "Hint",
                .text = "Point just beside the launcher: further out throws further. Press to fire.",
                .anchor = {0.5f, 1},
                .position = {0, -122},
                .size = {560, 70},
                .fontSize = 24,
                .colour = ink});
}

void buildCupScene(Scene& scene) {
    RenderSettings& look = RenderSettings::current();
    look = RenderSettings{};
    look.shadows = false;
    look.fogStrength = 0;

    Camera& camera = mainCamera(scene, {0.96f, 0.86f, 0.66f, 1});
    camera.setOrthographic(true);
    camera.orthographicSize = 8.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 40.0f;
    // A little low, so the floor and a ball resting on it stand clear of the banner's strip.
    camera.transform().setPosition({0, -1.5f, -10});
    auto& menu = camera.gameObject().addComponent<ExtrasMenu>();
    camera.gameObject().addComponent<MenuFocus>();
    auto& back = camera.gameObject().addComponent<BackKey>();
    back.target = &menu;
    back.method = "extras";

    const Color wall{0.42f, 0.30f, 0.22f, 1};
    auto solid2D = [&](const std::string& name, Transform* parent, const Vector2& at, const Vector2& size,
                       const Color& colour) -> GameObject& {
        GameObject& o = kit::decoration(scene, name, parent, {at, 0}, {size, 1}, colour);
        o.addComponent<BoxCollider2D>(size);
        return o;
    };
    solid2D("Floor", nullptr, {0, -7.5f}, {30, 1}, {0.36f, 0.50f, 0.30f, 1});
    // The walls stand on the floor and reach the ceiling: nothing of them shows under the floor.
    solid2D("LeftWall", nullptr, {-5.3f, 0.5f}, {1, 16}, wall);
    solid2D("RightWall", nullptr, {5.3f, 0.5f}, {1, 16}, wall);
    solid2D("Ceiling", nullptr, {0, 8.5f}, {30, 1}, wall);
    solid2D("Tee", nullptr, {-3.2f, -5.0f}, {1.6f, 0.3f}, {0.30f, 0.32f, 0.38f, 1});

    // The cup: two walls and a base on a post, with a trigger at the bottom that notices a landing.
    GameObject& cup = scene.createObject("Cup");
    cup.transform().setPosition({2.6f, 1.0f, 0});
    cup.addComponent<Cup>();
    const Color cupColour{0.85f, 0.20f, 0.22f, 1};
    solid2D("CupLeft", &cup.transform(), {-0.95f, 0.7f}, {0.2f, 1.6f}, cupColour);
    solid2D("CupRight", &cup.transform(), {0.95f, 0.7f}, {0.2f, 1.6f}, cupColour);
    solid2D("CupBase", &cup.transform(), {0, -0.05f}, {2.1f, 0.2f}, cupColour);
    kit::decoration(scene, "Post", &cup.transform(), {0, -4.0f, 0.3f}, {0.3f, 7.8f, 0.3f},
                    {0.5f, 0.5f, 0.55f, 1});
    GameObject& inside = scene.createObject("CupInside", &cup.transform());
    inside.transform().setLocalPosition({0, 0.45f, 0});
    inside.addComponent<BoxCollider2D>(Vector2(1.6f, 0.6f)).setTrigger(true);
    auto& landing = inside.addComponent<CupLanding>();

    // The ball: held on the tee until the first throw.
    GameObject& ballObject = scene.createObject("Ball");
    ballObject.transform().setPosition({-3.2f, -4.55f, 0});
    auto& rb = ballObject.addComponent<Rigidbody2D>();
    rb.setMass(1.0f);
    auto& circle = ballObject.addComponent<CircleCollider2D>(0.3f);
    circle.setBounciness(0.3f);
    auto& ballMesh = ballObject.addComponent<MeshRenderer>();
    ballMesh.setSphere(0.3f);
    ballMesh.material.colour = {0.95f, 0.95f, 0.97f, 1};
    auto& ball = ballObject.addComponent<Ball>();
    auto& comeBack = ballObject.addComponent<TeeReturn>();
    comeBack.ball = &ball;
    comeBack.tee = ballObject.transform().position();
    comeBack.floorY = -6.2f;  // the floor's top is at -7; a ball on it is half a ball above
    // The cup's inside, a ball's width round its trigger: a ball resting there has landed.
    comeBack.keepMin = Vector2(cup.transform().position()) + Vector2(-0.85f, -0.1f);
    comeBack.keepMax = Vector2(cup.transform().position()) + Vector2(0.85f, 1.6f);

    GameObject& dots = scene.createObject("Dots");
    GameObject& dot = kit::decoration(scene, "Dot", nullptr, {0, 0, 0}, Vector3(0.5f),
                                      {0.20f, 0.22f, 0.30f, 1}, MeshShape::Sphere);
    dot.setActive(false);
    GameObject& preview = scene.createObject("Trajectory");
    auto& trajectory = preview.addComponent<Trajectory>();
    trajectory.dotsNumber = 18;
    trajectory.dotsParent = &dots;
    trajectory.dotPrefab = &dot;
    trajectory.dotSpacing = 0.07f;
    trajectory.dotMinScale = 0.15f;
    trajectory.dotMaxScale = 0.6f;

    GameObject& managerObject = scene.createObject("GameManager");
    auto& manager = managerObject.addComponent<DragLauncher>();
    manager.ball = &ball;
    manager.trajectory = &trajectory;
    manager.pushForce = 4.0f;

    Transform& root = kit::canvas(scene, "Canvas").transform();
    backControls(scene, root, menu, &ball, "goToMain");
    landing.score = &kit::label(scene, root,
                                {.name = "Score",
                                 .text = "In the cup: 0",
                                 .anchor = {0.5f, 1},
                                 .position = {0, -44},
                                 .size = {260, 60},
                                 .fontSize = 32,
                                 .colour = ink});
    GameObject& banner = kit::panel(scene, "Banner", root, {0.5f, 0.72f}, {0, 0}, {360, 90}, {1, 1, 1, 0.9f});
    kit::label(
        scene, banner.transform(),
        {.name = "Text", .text = "In the cup!", .size = {340, 80}, .fontSize = 48, .colour = cupColour});
    banner.setActive(false);
    landing.banner = &banner;
    // In the empty space over the cup, clear of the pole, the walls' tops and the banner.
    kit::label(scene, root,
               {.name = "Hint",
                .text = "Press anywhere, drag back and let go",
                .anchor = {0.5f, 1},
                .position = {0, -112},
                .size = {440, 50},
                .fontSize = 26,
                .colour = ink});
}

}  // namespace topple
