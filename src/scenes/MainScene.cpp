// Layout of the level scene. World units are metres; the play plane is z = -127.9, the cannon
// stands at its left, the buildings to its right, the backgrounds just behind them.
#include "scenes/MainScene.h"

#include <memory>
#include <string>

#include "bot/planner/ShotHint.h"
#include "destruction/DifficultyCurve.h"
#include "destruction/ImpactRelay.h"
#include "destruction/RelayAim.h"
#include "destruction/ShotFeedback.h"
#include "destruction/checkTrigger.h"
#include "destruction/completionCollision.h"
#include "destruction/countchilds.h"
#include "destruction/layerCheck.h"
#include "level/LevelSession.h"
#include "level/manager.h"
#include "menus/BackKey.h"
#include "menus/MenuFocus.h"
#include "menus/adjustCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "scenes/MainSceneHud.h"
#include "scenes/SceneKit.h"
#include "shooting/AimPreview.h"
#include "shooting/BallFire.h"
#include "shooting/BallFlight.h"
#include "shooting/KeepUpright.h"
#include "shooting/KeyAim.h"
#include "shooting/SoundManager.h"

namespace topple {

using namespace platform;

namespace {
constexpr float playPlaneZ = -127.9f;

struct Palette {
    Color sky, horizon, far, near, accent;
};
// The four backgrounds: noon hills, dusk hills, night city, desert. Soft, light tones so the
// buildings in front keep the strongest colours on screen.
const Palette backgrounds[4] = {
    {{0.52f, 0.74f, 0.93f, 1},
     {0.80f, 0.90f, 0.97f, 1},
     {0.60f, 0.76f, 0.70f, 1},
     {0.50f, 0.68f, 0.50f, 1},
     {1.0f, 0.97f, 0.82f, 1}},
    {{0.50f, 0.44f, 0.66f, 1},
     {0.98f, 0.72f, 0.52f, 1},
     {0.66f, 0.50f, 0.62f, 1},
     {0.46f, 0.36f, 0.50f, 1},
     {1.0f, 0.86f, 0.50f, 1}},
    {{0.09f, 0.12f, 0.26f, 1},
     {0.22f, 0.26f, 0.45f, 1},
     {0.10f, 0.12f, 0.22f, 1},
     {0.13f, 0.17f, 0.22f, 1},
     {0.96f, 0.94f, 0.78f, 1}},
    {{0.62f, 0.78f, 0.90f, 1},
     {0.98f, 0.88f, 0.68f, 1},
     {0.88f, 0.70f, 0.50f, 1},
     {0.80f, 0.60f, 0.40f, 1},
     {1.0f, 0.96f, 0.86f, 1}},
};

// Painted scenery: its own colour, untouched by the sun and by shadows.
GameObject& scenery(Scene& scene, const std::string& name, Transform* parent, const Vector3& at,
                    const Vector3& size, const Color& colour, MeshShape shape = MeshShape::Box) {
    GameObject& o = kit::decoration(scene, name, parent, at, size, colour, shape);
    auto& mesh = *o.getComponent<MeshRenderer>();
    mesh.material.selfLit = 1.0f;
    mesh.castShadows = false;
    return o;
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

GameObject& buildBackground(Scene& scene, int index) {
    const Palette& p = backgrounds[index];
    // A solid backdrop, so that every pointer over the sky still gives an aim point.
    GameObject& bg = kit::solidBox(scene, "Background" + std::to_string(index), nullptr,
                                   {10, 60, playPlaneZ + 22}, {420, 200, 2}, p.sky);
    bg.getComponent<MeshRenderer>()->material.selfLit = 1.0f;
    bg.getComponent<MeshRenderer>()->castShadows = false;
    Transform* t = &bg.transform();
    // Everything below is painted on the backdrop's face towards the camera (local z = -1), each
    // layer a few centimetres nearer than the one behind it; the ground line is at local y = -60.
    // The sky pales in bands towards the horizon.
    // Side by side rather than stacked, so each pixel of sky is drawn once.
    for (int k = 0; k < 4; ++k) {
        const float bottom = k == 0 ? 0.0f : 22.0f + 16.0f * (k - 1), h = k == 0 ? 22.0f : 16.0f;
        scenery(scene, "SkyBand" + std::to_string(k), t, {0, -60 + bottom + h * 0.5f, -1.05f},
                {420, h, 0.05f}, mix(p.sky, p.horizon, 0.85f - 0.2f * k));
    }
    scenery(scene, "Horizon", t, {0, -60.0f + 4.0f, -1.1f}, {420, 8, 0.05f}, p.horizon);
    // Sun or moon with a soft halo.
    const Vector3 sunAt = index == 1   ? Vector3(-14, -40, 0)
                          : index == 2 ? Vector3(-8, 4, 0)
                                       : Vector3(-24, -12, 0);
    const float sunSize = index == 2 ? 8.0f : 12.0f;
    const Color halo = index == 2 ? mix(p.sky, p.accent, 0.15f) : mix(p.horizon, p.accent, 0.45f);
    scenery(scene, "Halo", t, {sunAt.x, sunAt.y, -1.2f}, Vector3(sunSize * 1.8f, sunSize * 1.8f, 0.05f), halo,
            MeshShape::Sphere);
    scenery(scene, "Sun", t, {sunAt.x, sunAt.y, -1.25f}, {sunSize, sunSize, 0.05f}, p.accent,
            MeshShape::Sphere);
    if (index == 2) {
        // Night: stars, and a skyline of towers with a few lit windows.
        for (int k = 0; k < 24; ++k) {
            const float x = -150.0f + static_cast<float>((k * 53) % 300);
            const float y = -5.0f + static_cast<float>((k * 29) % 70);
            scenery(scene, "Star" + std::to_string(k), t, {x, y, -1.15f}, {0.7f, 0.7f, 0.05f},
                    {0.85f, 0.86f, 0.95f, 1});
        }
        for (int k = 0; k < 16; ++k) {
            const float x = -165.0f + k * 22.0f;
            const float h = 16.0f + static_cast<float>((k * 37) % 23);
            const float w = 10.0f + static_cast<float>((k * 17) % 7);
            scenery(scene, "Tower" + std::to_string(k), t, {x, -60 + h * 0.5f, -1.4f}, {w, h, 0.05f}, p.far);
            // Two columns of windows, some of them lit.
            for (int row = 0; row * 4.0f + 4.0f < h - 2.0f; ++row)
                for (int col = 0; col < 2; ++col)
                    if ((k * 7 + row * 3 + col * 5) % 4 == 0)
                        scenery(scene,
                                "Window" + std::to_string(k) + "_" + std::to_string(row) + "_" +
                                    std::to_string(col),
                                t, {x + (col == 0 ? -0.22f : 0.22f) * w, -60 + h - 3.0f - row * 4.0f, -1.45f},
                                {1.6f, 1.8f, 0.05f}, {0.86f, 0.74f, 0.42f, 1});
        }
    } else {
        // Clouds in the day skies, none in the desert haze.
        if (index != 3)
            for (int k = 0; k < 4; ++k) {
                const float x = -50.0f + k * 34.0f, y = 18.0f + static_cast<float>((k * 13) % 20);
                const Color cloud = mix(p.horizon, {1, 1, 1, 1}, 0.6f);
                scenery(scene, "Cloud" + std::to_string(k), t, {x, y, -1.3f}, {22, 6, 0.05f}, cloud,
                        MeshShape::Sphere);
                scenery(scene, "CloudTop" + std::to_string(k), t, {x + 3, y + 2.5f, -1.31f}, {12, 6, 0.05f},
                        cloud, MeshShape::Sphere);
            }
        // Far hills (dunes in the desert), wide and low.
        for (int k = 0; k < 9; ++k) {
            const float x = -160.0f + k * 40.0f;
            const float h = 12.0f + static_cast<float>((k * 37 + index * 11) % 13);
            scenery(scene, "Hill" + std::to_string(k), t, {x, -60, -1.4f},
                    {index == 3 ? 90.0f : 60.0f, h * 2, 0.05f}, p.far, MeshShape::Sphere);
        }
    }
    // Sand in the desert and darker grass at night, laid over the shared ground (the road stays on top).
    if (index == 2 || index == 3) {
        GameObject& cover =
            kit::decoration(scene, "GroundCover", t, {0, -60.0f + 0.02f, -22.0f}, {500, 0.04f, 120},
                            index == 3 ? Color{0.86f, 0.74f, 0.52f, 1} : Color{0.24f, 0.36f, 0.27f, 1});
        cover.getComponent<MeshRenderer>()->castShadows = false;
    }
    for (int k = 0; k < 7; ++k)
        scenery(scene, "Near" + std::to_string(k), t, {-140.0f + k * 48.0f, -60, -1.6f}, {70, 14, 0.05f},
                p.near, MeshShape::Sphere);
    bg.setActive(false);
    return bg;
}

GameObject& buildBallTemplate(Scene& scene, LevelSession& session) {
    GameObject& ball = scene.createObject("Ball");
    ball.setTag("ballhit");
    ball.setLayer(GameObject::ignoreRaycastLayer);  // the aim ray passes through flying balls
    // Balls fly through rubble the ground has already counted. A counted piece can come to rest
    // standing in the line of fire or right at the muzzle, and then every ball would burst on it
    // without the shot flag, breaking nothing: the cannon would be jammed for the rest of the stage.
    Physics::ignoreLayerCollision(GameObject::ignoreRaycastLayer, completionCollision::rubbleLayer);
    auto& body = ball.addComponent<Rigidbody>();
    body.setMass(60.0f);
    // The trigger sphere holds the whole solid box, corners included: the ball stops at its
    // first touch of a piece, and a box reaching past the sphere at its corners would burst
    // the ball on sloped roofs and edges without the shot flag, so the impact relay would do
    // nothing for that shot.
    ball.addComponent<SphereCollider>(1.75f).setTrigger(true);
    ball.addComponent<BoxCollider>(Vector3(2.0f));
    auto& mesh = ball.addComponent<MeshRenderer>();
    mesh.setSphere(1.0f);
    mesh.material.colour = {0.16f, 0.16f, 0.18f, 1};
    mesh.material.roughness = 0.3f;
    // Its record of what it meets first hears each contact before the burst acts on it.
    ball.addComponent<BallFlight>().session = &session;
    ball.addComponent<checkTrigger>().session = &session;
    scene.createObject("Trail", &ball.transform());
    const struct {
        const char* name;
        Color colour;
        int count;
        float speed, lifetime, size;
    } effects[5] = {
        // Sized for a view about a hundred metres across, where a metre is some six pixels.
        {"Fire", {1.0f, 0.55f, 0.15f, 1}, 40, 9, 0.6f, 1.3f},
        {"Smoke", {0.55f, 0.55f, 0.57f, 1}, 30, 4, 1.4f, 2.2f},
        {"Dust", {0.82f, 0.74f, 0.60f, 1}, 40, 6, 1.1f, 1.4f},
        {"Sparks", {1.0f, 0.92f, 0.5f, 1}, 50, 16, 0.45f, 0.5f},
        {"Debris", {0.35f, 0.30f, 0.26f, 1}, 25, 11, 1.4f, 0.9f},
    };
    for (const auto& e : effects) {
        GameObject& child = scene.createObject(e.name, &ball.transform());
        auto& ps = child.addComponent<ParticleSystem>();
        ps.colour = e.colour;
        ps.count = e.count;
        ps.speed = e.speed;
        ps.lifetime = e.lifetime;
        ps.size = e.size;
    }
    ball.setActive(false);
    return ball;
}

GameObject& buildCannon(Scene& scene) {
    GameObject& cannon = scene.createObject("Canon");
    cannon.transform().setPosition({-26.8f, 1.0f, playPlaneZ});
    cannon.transform().setLocalScale(Vector3(0.8f));
    // The barrel lies along the cannon's up axis: BallFire turns the forward axis 80 below the
    // launch direction, which leaves up pointing along the shot.
    const Color iron{0.22f, 0.24f, 0.27f, 1}, brass{0.78f, 0.62f, 0.30f, 1}, wood{0.45f, 0.30f, 0.18f, 1};
    kit::decoration(scene, "Turret", &cannon.transform(), {0, 0, 0}, Vector3(3.2f), iron, MeshShape::Sphere);
    kit::decoration(scene, "Barrel", &cannon.transform(), {0, 2.6f, 0}, {1.8f, 5.2f, 1.8f}, iron,
                    MeshShape::Cylinder);
    kit::decoration(scene, "Muzzle ring", &cannon.transform(), {0, 5.0f, 0}, {2.3f, 0.6f, 2.3f}, brass,
                    MeshShape::Cylinder);
    GameObject& muzzle = scene.createObject("ShootPoint", &cannon.transform());
    muzzle.transform().setLocalPosition({0, 5.6f, 0});
    // The carriage stays upright while the barrel turns; its column reaches down to the ground
    // when the cannon stands high, and hides in the ground otherwise.
    GameObject& stand = scene.createObject("Stand", &cannon.transform());
    stand.addComponent<KeepUpright>();
    kit::decoration(scene, "Carriage", &stand.transform(), {0, -1.6f, 0}, {5.0f, 1.6f, 3.4f}, wood);
    kit::decoration(scene, "Wheel L", &stand.transform(), {0, -2.0f, 2.0f}, {3.0f, 0.5f, 3.0f}, wood,
                    MeshShape::Cylinder);
    kit::decoration(scene, "Column", &stand.transform(), {0, -15.0f, 0}, {3.6f, 25.0f, 3.6f},
                    {0.55f, 0.52f, 0.48f, 1});
    return cannon;
}

}  // namespace

void buildMainScene(Scene& scene) {
    // One play of the stage: the scene owns it, and every component that shares it gets it here.
    std::shared_ptr<LevelSession>& play = scene.values().get<std::shared_ptr<LevelSession>>();
    play = std::make_shared<LevelSession>();
    LevelSession& session = *play;

    // The play plane stays crisp; only the backdrop, 22 m behind it, takes a little haze.
    RenderSettings& look = RenderSettings::current();
    look = RenderSettings{};
    look.fogStart = 150.0f;
    look.fogDistance = 60.0f;
    look.fogStrength = 0.25f;
    look.ambientIntensity = 0.7f;

    // Camera: orthographic, a little above and to the left of the play plane, looking down at it.
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographic(true);
    camera.orthographicSize = 58.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 600.0f;
    camera.backgroundColor = {0.55f, 0.76f, 0.95f, 1};
    const Quaternion view = eulerDegrees({9.0f, 10.0f, 0.0f});
    const Vector3 lookAt(4.5f, 32.0f, playPlaneZ);
    cameraObject.transform().setPositionAndRotation(lookAt - view * Vector3(0, 0, 150.0f), view);
    cameraObject.addComponent<LevelManager>();
    cameraObject.addComponent<adjustCamera>();
    auto& feedback = cameraObject.addComponent<ShotFeedback>();
    feedback.camera = &camera;
    feedback.source = &cameraObject.addComponent<AudioSource>();
    feedback.starClip = AudioClip("star");
    auto& level = cameraObject.addComponent<manager>();
    level.session = &session;
    // Each template's root publishes its piece count when a copy is made.
    level.prepareTemplate = [](GameObject& model) {
        if (!model.getComponent<countchilds>()) model.addComponent<countchilds>();
    };
    // In play: no panel over the stage (the pause, the ones that end a play).
    auto inPlay = [&level] {
        for (platform::GameObject* over : {level.Settingpanal, level.levelCompletionPanal, level.bullet_end,
                                           level.gameFinished, level.unplayablePanel, level.Loading})
            if (over && over->activeInHierarchy()) return false;
        return true;
    };
    // Escape pauses the play and resumes it; over the panels that end a play it does nothing.
    cameraObject.addComponent<BackKey>().action = [&level, inPlay] {
        if (level.Settingpanal && level.Settingpanal->activeSelf())
            level.CloseSetttingPanal();
        else if (inPlay())
            level.OpenSetttingPanal();
    };
    // The arrows aim while the stage is in play, and walk the panel's controls when one is open.
    auto& keyAim = cameraObject.addComponent<KeyAim>();
    keyAim.playing = inPlay;
    keyAim.askHint = [] {
        if (auto* hint = platform::SceneManager::findObjectOfType<ShotHint>()) hint->showHint();
    };
    cameraObject.addComponent<MenuFocus>().enabledWhen = [inPlay] { return !inPlay(); };

    // Ground: solid, records the pieces that reach it.
    GameObject& ground = kit::solidBox(scene, "Ground", nullptr, {10, -20, playPlaneZ}, {500, 40, 120},
                                       {0.46f, 0.62f, 0.34f, 1});
    ground.addComponent<completionCollision>().session = &session;
    kit::decoration(scene, "Road", &ground.transform(), {0, 20.05f, -18}, {500, 0.1f, 14},
                    {0.52f, 0.50f, 0.47f, 1});

    for (int k = 0; k < 4; ++k) level.Totalgrounds[static_cast<size_t>(k)] = &buildBackground(scene, k);

    // Anchors of the one- to four-building layouts, at ground level on the play plane.
    GameObject& anchors = scene.createObject("Buildings");
    auto anchor = [&](const char* name, float x) {
        GameObject& a = scene.createObject(name, &anchors.transform());
        a.transform().setPosition({x, 0, playPlaneZ});
        return &a.transform();
    };
    level.buildingParent = anchor("buildingParent", 12);
    level.buildingParent2_1 = anchor("buildingParent2_1", 2);
    level.buildingParent2_2 = anchor("buildingParent2_2", 26);
    level.buildingParent3_1 = anchor("buildingParent3_1", -6);
    level.buildingParent3_2 = anchor("buildingParent3_2", 14);
    level.buildingParent3_3 = anchor("buildingParent3_3", 34);
    level.buildingParent4_1 = anchor("buildingParent4_1", -12);
    level.buildingParent4_2 = anchor("buildingParent4_2", 6);
    level.buildingParent4_3 = anchor("buildingParent4_3", 24);
    level.buildingParent4_4 = anchor("buildingParent4_4", 42);

    // A layer-31 volume over the building area for the building operations that count what it
    // holds. Balls pass it by: it reaches back over the cannon, and a ball entering it at the
    // muzzle would sound as if it had hit something.
    GameObject& volume = scene.createObject("LayerCheck");
    volume.setLayer(layerCheck::collectedLayer);
    Physics::ignoreLayerCollision(GameObject::ignoreRaycastLayer, layerCheck::collectedLayer);
    volume.transform().setPosition({15, 30, playPlaneZ});
    volume.addComponent<BoxCollider>(Vector3(90, 60, 20)).setTrigger(true);
    volume.addComponent<layerCheck>();

    // Cannon, muzzle, aim marker and ball.
    GameObject& cannonObject = buildCannon(scene);
    auto& cannon = cannonObject.addComponent<BallFire>();
    cannon.session = &session;
    cannon.shootPoint = cannonObject.transform().find("ShootPoint");
    cannon.bullerPrefabs = &buildBallTemplate(scene, session);
    // The aim marker: a bright disc, self-lit so it reads on any wall or roof it lands on.
    GameObject& marker = kit::decoration(scene, "Curser", nullptr, {0, 0, 0}, {3.2f, 0.8f, 3.2f},
                                         {1.0f, 0.22f, 0.16f, 1}, MeshShape::Cylinder);
    marker.setLayer(GameObject::ignoreRaycastLayer);
    marker.getComponent<MeshRenderer>()->castShadows = false;
    marker.getComponent<MeshRenderer>()->material.selfLit = 0.7f;
    marker.setActive(false);  // shown once the pointer first meets a surface
    cannon.curser = &marker;
    // The path shown while aiming: small bright dots and the marker where the ball would meet
    // something first, on the ignored layer like the aim marker so the aim's ray passes them.
    GameObject& previewObject = scene.createObject("AimPreview");
    auto& preview = previewObject.addComponent<AimPreview>();
    auto previewPart = [&](const std::string& name, float size, const Color& colour) {
        GameObject& o = kit::decoration(scene, name, &previewObject.transform(), {0, 0, 0}, Vector3(size),
                                        colour, MeshShape::Sphere);
        o.setLayer(GameObject::ignoreRaycastLayer);
        auto& mesh = *o.getComponent<MeshRenderer>();
        mesh.castShadows = false;
        mesh.material.selfLit = 0.8f;
        o.setActive(false);
        return &o;
    };
    for (int k = 0; k < AimPreview::maxDots; ++k)
        preview.dots.push_back(previewPart("Dot" + std::to_string(k), 0.7f, {1.0f, 1.0f, 1.0f, 1}));
    preview.endMarker = previewPart("PathEnd", 2.2f, {1.0f, 0.95f, 0.55f, 1});
    preview.reach = BallPath::reachOf(*cannon.bullerPrefabs);
    cannon.preview = &preview;
    level.canon = &cannonObject;
    level.cannon = &cannon;

    // Sounds.
    GameObject& soundObject = scene.createObject("SoundManager");
    soundObject.addComponent<AudioSource>();
    auto& sounds = soundObject.addComponent<SoundManager>();
    sounds.ballfire = AudioClip("fire");
    sounds.hitbuild = AudioClip("buildinghit");
    for (int k = 0; k < 4; ++k)
        sounds.hitAudio[static_cast<size_t>(k)] = AudioClip("hit" + std::to_string(k + 1));
    for (int k = 0; k < 3; ++k)
        sounds.ballhitAudio[static_cast<size_t>(k)] = AudioClip("ballhit" + std::to_string(k + 1));

    // The impact relay follows the newest strike: from where the ball burst it looks at the piece
    // the ball touched, so its chunk ray meets the building that was struck, grazed or not.
    GameObject& relayObject = scene.createObject("ImpactRelay");
    relayObject.addComponent<RelayAim>().muzzle = cannon.shootPoint;
    auto& relay = relayObject.addComponent<ImpactRelay>();
    relay.session = &session;
    relay.ShootMode = ImpactRelay::Mode::ExplodeRaycast;
    // The blast throws every freed chunk clear at the same speed, whatever it weighs, so no
    // loosened block stays wedged in the way; its size and speed follow the stage
    // (DifficultyCurve), these being the first stage's.
    relay.ExplosionMode = platform::ForceMode::VelocityChange;
    relay.ExplosionForce = 3.0f;
    relay.ExplosionRadius = 8.0f;
    auto& curve = relayObject.addComponent<DifficultyCurve>();
    curve.relay = &relay;
    curve.session = &session;
    relay.HUDColorNormal = {1, 1, 1, 0.0f};
    relay.HUDColorRaycast = {1, 1, 1, 0.0f};

    hud::buildHud(scene, level, relay);
}

}  // namespace topple
