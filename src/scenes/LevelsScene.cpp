// Layout of the stage list at the 600 x 1000 portrait reference: four cells a row, 100 rows,
// in a viewport under the title bar. Colours follow the level scene's heads-up display.
#include "scenes/LevelsScene.h"

#include <string>

#include "menus/BackKey.h"
#include "menus/MenuFocus.h"
#include "menus/levelsScript.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "progress/Constantes.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

namespace {
const Color ink{0.12f, 0.14f, 0.20f, 1}, paper{1, 1, 1, 1}, gold{1.0f, 0.80f, 0.18f, 1};
const Color slot{0.84f, 0.86f, 0.90f, 1}, sky{0.36f, 0.62f, 0.90f, 1};
constexpr Vector2 cellSize{128, 136};

// Star places in a cell's bottom row: the middle one larger and raised, as on the completion panel.
struct StarPlace {
    const char* name;
    Vector2 position;
    float size;
};
constexpr StarPlace starPlaces[3] = {
    {"stars1", {-36, 0}, 32}, {"stars2", {0, 6}, 40}, {"stars3", {36, 0}, 32}};

// The cell template: face (slots, "number", lock, stars) and the button over it. It waits
// inactive at the scene's root; levelsScript copies it once per stage.
GameObject& buildCellTemplate(Scene& scene) {
    GameObject& cell = scene.createObject("LevelCell");
    kit::rect(cell, {0.5f, 0.5f}, {0, 0}, cellSize);

    GameObject& face = scene.createObject("Face", &cell.transform());
    face.addComponent<RectTransform>().stretch();
    face.addComponent<Image>().color = paper;
    Transform& f = face.transform();

    // Empty star places, so a cell shows how many stars are still to earn.
    GameObject& slots = scene.createObject("Slots", &f);
    kit::rect(slots, {0.5f, 0}, {0, 32}, {116, 44});
    for (const StarPlace& p : starPlaces)
        kit::star(scene, "slot", slots.transform(), p.position, p.size, slot);

    kit::label(scene, f,
               {.name = "number",
                .text = "1",
                .anchor = {0.5f, 1},
                .position = {0, -46},
                .size = {120, 64},
                .fontSize = 46,
                .colour = ink});

    // The lock dims the whole face and puts a padlock where the stars would be.
    GameObject& lock = kit::overlay(scene, "Lock", f, {0.10f, 0.13f, 0.22f, 0.55f});
    lock.getComponent<Image>()->raycastTarget = false;
    GameObject& padlock = kit::panel(scene, "Padlock", lock.transform(), {0.5f, 0.5f}, {0, -34}, {34, 44},
                                     {0.96f, 0.97f, 0.99f, 1});
    padlock.getComponent<Image>()->sprite = "padlock";
    padlock.getComponent<Image>()->raycastTarget = false;

    GameObject& stars = scene.createObject("Stars", &f);
    kit::rect(stars, {0.5f, 0}, {0, 32}, {116, 44});
    for (const StarPlace& p : starPlaces)
        kit::star(scene, p.name, stars.transform(), p.position, p.size, gold);

    GameObject& buttonObject = scene.createObject("Button", &cell.transform());
    buttonObject.addComponent<RectTransform>().stretch();
    buttonObject.addComponent<Button>();

    cell.setActive(false);
    return cell;
}
}  // namespace

void buildLevelsScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().backgroundColor = sky;

    Transform& root = kit::canvas(scene, "Canvas").transform();

    // The list: a viewport of fixed height (its anchors meet, so the scroll step measures it
    // whole) and the content growing downwards from its top edge. It hangs from under the top
    // bar and ends high enough that the banner at the bottom of the screen covers no cell.
    GameObject& view = kit::panel(scene, "Scroll View", root, {0.5f, 1}, {0, -500}, {580, 800},
                                  {0.10f, 0.22f, 0.42f, 0.35f});
    auto& scroll = view.addComponent<ScrollRect>();
    GameObject& viewport = scene.createObject("Viewport", &view.transform());
    auto& viewportRect = kit::rect(viewport, {0.5f, 0.5f}, {0, 0}, {580, 800});
    GameObject& content = scene.createObject("Content", &viewport.transform());
    auto& contentRect = kit::rect(content, {0.5f, 1}, {0, 0}, {580, 0});
    contentRect.pivot = {0.5f, 1};
    auto& grid = content.addComponent<GridLayoutGroup>();
    grid.cellSize = cellSize;
    grid.spacing = {14, 14};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 4;
    grid.padding.left = grid.padding.right = 13;
    grid.padding.top = grid.padding.bottom = 14;
    grid.fitContent = true;
    scroll.viewport = &viewportRect;
    scroll.content = &contentRect;
    scroll.vertical = true;
    scroll.horizontal = false;
    // A wheel notch moves the list one row, as a list of this many rows wants.
    scroll.scrollSensitivity = cellSize.y + 14;

    auto& levels = content.addComponent<levelsScript>();
    levels.scrollRect = &scroll;
    levels.scrollViewGameObject = &view;
    levels.contentPanel = &contentRect;
    auto& back = content.addComponent<BackKey>();
    back.target = &levels;
    back.method = "goBackToMainScript";
    content.addComponent<MenuFocus>();

    // Title bar, with the back control on its left.
    GameObject& bar = kit::titleBar(scene, root, "Stages", paper, levels, "goBackToMainScript");
    // The stars earned so far, read as the list opens.
    kit::star(scene, "StarIcon", bar.transform(), {180, 0}, 34, gold);
    kit::label(scene, bar.transform(),
               {.name = "TotalStars",
                .text = std::to_string(Constantes::getTotalStars()),
                .position = {232, 0},
                .size = {70, 40},
                .colour = ink,
                .alignment = TextAnchor::MiddleLeft});

    // Loading cover, on top of everything, shown once a stage is chosen.
    GameObject& loading = kit::overlay(scene, "Loading", root, {0.08f, 0.10f, 0.16f, 1});
    kit::label(scene, loading.transform(), {.text = "Loading...", .size = {400, 80}, .fontSize = 40});
    loading.setActive(false);
    levels.loading = &loading;

    platform::Text& note = kit::label(scene, root,
                                      {.name = "LockedNote",
                                       .anchor = {0.5f, 0},
                                       .position = {0, 40},
                                       .size = {560, 44},
                                       .fontSize = 26,
                                       .colour = ink});
    note.gameObject().setActive(false);
    levels.lockedNote = &note;

    levels.prefabLevel = &buildCellTemplate(scene);
}

}  // namespace topple
