// Layout of the stage editor ("EditorScene"): the sheet of buildings at the top, the ground strip
// with the cannon at its left, the stage's settings and actions, the proof's bar, "My stages" and
// the import of a stage file.
#include "scenes/EditorScene.h"

#include <string>

#include "editor/StageEditor.h"
#include "editor/StageGround.h"
#include "menus/BackKey.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

namespace {
const Color ink{0.12f, 0.14f, 0.20f, 1}, grey{0.32f, 0.36f, 0.44f, 1}, paper{0.93f, 0.94f, 0.96f, 1};
}

void buildEditorScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().backgroundColor = {0.36f, 0.62f, 0.90f, 1};
    // The editor is created before any control because the title bar and the buttons below take it
    // as their target, and the pointers to labels and panels are handed to it as they are built.
    auto& editor = cameraObject.addComponent<StageEditor>();
    Transform& root = kit::canvas(scene, "Canvas").transform();
    kit::titleBar(scene, root, "Make a stage", paper, editor, "home");

    // The sheet: every building drawn small, to scale with the others, its number under it.
    const StageGround* ground = StageGround::standard();
    // Panels hang from the top centre of the canvas and are placed by their middle. The sheet
    // covers -90 to -450, the ground strip -460 to -610, and the rows of buttons start at -615, so
    // making one taller means moving what lies below it.
    GameObject& sheet = kit::panel(scene, "Sheet", root, {0.5f, 1}, {0, -270}, {580, 360}, paper);
    constexpr int columns = 9;
    for (int n = 0; n < StageGround::buildingCount; ++n) {
        // Cells are 64 wide and 58 high, measured from the sheet's middle; 290 and 180 are half
        // its size and 32 sets the first cell in from the corner. Building 13 is column 4, row 1,
        // so it lands at x = -2, y = 90.
        const float x = -290 + 32 + (n % columns) * 64.0f, y = 180 - 32 - (n / columns) * 58.0f;
        Button& pick = kit::button(scene, sheet.transform(),
                                   {.name = "Building" + std::to_string(n),
                                    .anchor = {0.5f, 0.5f},
                                    .position = {x, y},
                                    .size = {60, 56},
                                    .colour = {1, 1, 1, 1}});
        // The number is captured by value because the loop variable is gone by the time of a
        // click; the editor is captured by reference and so must outlive the button.
        pick.onClick.addListener([&editor, n] { editor.pick(n); });
        // Without a standard ground each building is drawn with the same fallback footprint, so
        // the sheet can still be built and picked from.
        const StageGround::Footprint f = ground ? ground->footprint(n) : StageGround::Footprint{4, 4, 10};
        const float scale = 0.8f;  // canvas units per metre: the tallest, 58 m, fills the cell's height
        // The footprint holds half the width, hence the doubling: a halfX of 9 gives 14.4 canvas
        // units. The floor of 3 units keeps a very narrow or low building visible. The 12 units at
        // the foot leave room for the number.
        GameObject& shape =
            kit::panel(scene, "Shape", pick.transform(), {0.5f, 0}, {0, 12 + f.height * scale * 0.5f},
                       {std::max(3.0f, f.halfX * 2 * scale), std::max(3.0f, f.height * scale * 0.8f)},
                       {0.30f, 0.62f, 0.86f, 1});
        // The shape lies over its button, so it must not take the pointer; presses are meant for
        // the button.
        shape.getComponent<Image>()->raycastTarget = false;
        kit::label(scene, pick.transform(),
                   {.name = "Number",
                    .text = std::to_string(n),
                    .anchor = {0.5f, 0},
                    .position = {0, 8},
                    .size = {60, 16},
                    .fontSize = 14,
                    .colour = ink});
    }

    // The ground, seen from the side: the cannon at the left, the buildings standing on it.
    GameObject& strip =
        kit::panel(scene, "Ground", root, {0.5f, 1}, {0, -535}, {580, 150}, {0.74f, 0.86f, 0.96f, 1});
    // The strip's bottom edge is ground level: the earth, 12 high with its middle at -6, ends
    // there, and the cannon below, 16 high with its middle at 8, stands on it.
    kit::panel(scene, "Earth", strip.transform(), {0.5f, 0}, {0, -6}, {580, 12}, {0.46f, 0.62f, 0.34f, 1})
        .getComponent<Image>()
        ->raycastTarget = false;
    // Canvas units for one unit of ground, so that groundLeft to groundRight spans the strip's
    // 580. Changing the strip's width means changing this 580 and the 290 used for the cannon.
    const float unit = 580.0f / (StageEditor::groundRight - StageEditor::groundLeft);
    // Ground position to strip position: subtracting 290 moves the origin from the left edge to
    // the middle, where the anchor is. A point at groundLeft lands at -290, one at groundRight at
    // 290.
    kit::panel(scene, "Cannon", strip.transform(), {0.5f, 0},
               {(-26.8f - StageEditor::groundLeft) * unit - 290, 8}, {18, 16}, ink)
        .getComponent<Image>()
        ->raycastTarget = false;
    editor.ground = strip.getComponent<RectTransform>();
    // One view is built for each slot the editor has, so views are reused instead of created as
    // buildings are placed. Index k refers to the same view in placedViews and placedLabels.
    for (std::size_t k = 0; k < editor.placedViews.size(); ++k) {
        GameObject& view = kit::panel(scene, "Placed" + std::to_string(k), strip.transform(), {0.5f, 0},
                                      {0, 0}, {10, 10}, grey);
        view.getComponent<Image>()->raycastTarget = false;
        editor.placedViews[k] = view.getComponent<Image>();
        // A child of the view, anchored to its top edge, so the number moves and hides with the
        // building.
        editor.placedLabels[k] = &kit::label(scene, view.transform(),
                                             {.name = "Number",
                                              .anchor = {0.5f, 1},
                                              .position = {0, 10},
                                              .size = {40, 18},
                                              .fontSize = 14,
                                              .colour = ink});
        // Hidden until a building takes the slot; the position and size given above are only
        // initial ones.
        view.setActive(false);
    }

    // Settings and actions.
    auto small = [&](const char* name, const char* caption, Vector2 at, Vector2 size, const char* method,
                     const Color& colour) {
        // The action is given by name, so the text must match a method that StageEditor offers
        // under that name; the compiler does not check it. The button is returned for the callers
        // that need to keep it or add to it.
        return &kit::button(scene, root,
                            {.name = name,
                             .caption = caption,
                             .anchor = {0.5f, 1},
                             .position = at,
                             .size = size,
                             .colour = colour,
                             .target = &editor,
                             .method = method});
    };
    const Color action{0.30f, 0.50f, 0.86f, 1};
    small("ShotsDown", "-", {-250, -640}, {50, 50}, "shotsDown", grey);
    // Created without text; the editor holds the pointer, as the number of shots changes while it
    // runs.
    editor.shotsLabel = &kit::label(
        scene, root,
        {.name = "Shots", .anchor = {0.5f, 1}, .position = {-170, -640}, .size = {110, 40}, .fontSize = 22});
    small("ShotsUp", "+", {-90, -640}, {50, 50}, "shotsUp", grey);
    // The button's own caption stays empty and a label of the same size is laid over it, which
    // gives the editor a text it can change.
    Button& background = *small("BackgroundButton", "", {40, -640}, {170, 50}, "nextBackground", grey);
    editor.backgroundLabel =
        &kit::label(scene, background.transform(), {.name = "Caption", .size = {170, 50}, .fontSize = 20});
    small("RemoveButton", "Remove", {200, -640}, {130, 50}, "removeLast", grey);
    small("TryButton", "Try it", {-200, -700}, {170, 56}, "tryIt", action);
    small("ProveButton", "Prove it", {0, -700}, {170, 56}, "proveIt", {0.85f, 0.45f, 0.18f, 1});
    // Save is the one button of these two rows whose pointer the editor keeps.
    editor.saveButton = small("SaveButton", "Save", {200, -700}, {170, 56}, "save", {0.20f, 0.68f, 0.36f, 1});
    editor.status = &kit::label(scene, root,
                                {.name = "Status",
                                 .text = "Pick buildings from the sheet, drag them on the ground",
                                 .anchor = {0.5f, 1},
                                 .position = {0, -750},
                                 .size = {580, 30},
                                 .fontSize = 18});

    // The proof's progress, over the status line while the bot plays.
    GameObject& progress = kit::panel(scene, "Proof", root, {0.5f, 1}, {0, -750}, {580, 44}, ink);
    // Within the 580-wide panel the bar runs from -280 to 160 and the Cancel button from 170 to
    // 280, so they sit side by side with a gap of 10.
    Image* barImage = kit::panel(scene, "Bar", progress.transform(), {0.5f, 0.5f}, {-60, 0}, {440, 26},
                                 {0.85f, 0.45f, 0.18f, 1})
                          .getComponent<Image>();
    barImage->raycastTarget = false;
    // The filled type makes the fill amount decide how much of the width is drawn, from 0 for
    // nothing to 1 for the whole bar.
    barImage->type = Image::Type::Filled;
    barImage->fillMethod = Image::FillMethod::Horizontal;
    barImage->setFillAmount(0);
    editor.progressBar = barImage;
    kit::button(scene, progress.transform(),
                {.name = "CancelButton",
                 .caption = "Cancel",
                 .anchor = {0.5f, 0.5f},
                 .position = {225, 0},
                 .size = {110, 40},
                 .colour = grey,
                 .target = &editor,
                 .method = "cancelProof"});
    editor.progressPanel = &progress;
    // Shares its place with the status line, so it has to start hidden or it would cover the
    // opening hint.
    progress.setActive(false);

    // My stages.
    kit::label(scene, root,
               {.name = "MyStagesTitle",
                .text = "My stages",
                .anchor = {0.5f, 1},
                .position = {-200, -790},
                .size = {180, 30},
                .fontSize = 20});
    for (int k = 0; k < StageEditor::listed; ++k) {
        // Rows are 24 apart and 22 high, which leaves a gap of 2: row 2 is at -864. The label ends
        // at x = 150 and the Play button begins at 190.
        const float y = -816.0f - k * 24.0f;
        editor.listLabels[static_cast<std::size_t>(k)] = &kit::label(scene, root,
                                                                     {.name = "MyStage" + std::to_string(k),
                                                                      .anchor = {0.5f, 1},
                                                                      .position = {-60, y},
                                                                      .size = {420, 22},
                                                                      .fontSize = 16,
                                                                      .alignment = TextAnchor::MiddleLeft});
        Button& play = kit::button(scene, root,
                                   {.name = "PlayMyStage" + std::to_string(k),
                                    .caption = "Play",
                                    .anchor = {0.5f, 1},
                                    .position = {230, y},
                                    .size = {80, 22},
                                    .colour = action});
        // Passes the row, not a stage number; k is also the index of the row's label and button in
        // the editor's arrays.
        play.onClick.addListener([&editor, k] { editor.playSaved(k); });
        editor.listButtons[static_cast<std::size_t>(k)] = &play.gameObject();
    }
    // Ends at -803, just above the first row, whose Play button starts at -805 in the same
    // columns.
    small("ImportButton", "Import", {200, -786}, {150, 34}, "openImport", grey);

    // The import: a path typed into the field, or a file dropped anywhere on the window.
    GameObject& import = kit::panel(scene, "Import", root, {0.5f, 0.5f}, {0, 0}, {560, 250}, paper);
    kit::label(scene, import.transform(),
               {.name = "Title",
                .text = "Import a stage file",
                .anchor = {0.5f, 1},
                .position = {0, -30},
                .size = {520, 36},
                .fontSize = 24,
                .colour = ink});
    GameObject& field =
        kit::panel(scene, "Field", import.transform(), {0.5f, 1}, {0, -90}, {520, 44}, {1, 1, 1, 1});
    // The field is a plain label on a white panel, not an input control, and the lone underscore
    // is what it shows before a path is entered.
    editor.importPath = &kit::label(scene, field.transform(),
                                    {.name = "Path",
                                     .text = "_",
                                     .size = {500, 40},
                                     .fontSize = 18,
                                     .colour = ink,
                                     .alignment = TextAnchor::MiddleLeft});
    kit::label(scene, import.transform(),
               {.name = "Hint",
                .text = "Type the file's path, or drop the file on the window",
                .anchor = {0.5f, 1},
                .position = {0, -140},
                .size = {520, 28},
                .fontSize = 16,
                .colour = grey});
    // Like the helper above, but the parent is the import panel and the anchor its bottom edge, so
    // these buttons move and hide with the panel.
    const auto importControl = [&](const char* name, const char* caption, float x, const char* method,
                                   const Color& colour) {
        kit::button(scene, import.transform(),
                    {.name = name,
                     .caption = caption,
                     .anchor = {0.5f, 0},
                     .position = {x, 44},
                     .size = {170, 52},
                     .colour = colour,
                     .target = &editor,
                     .method = method});
    };
    importControl("ImportFileButton", "Import", -100, "confirmImport", action);
    importControl("CancelImportButton", "Cancel", 100, "closeImport", grey);
    // The editor needs this pointer to show the panel again, since it is switched off straight
    // after.
    editor.importPanel = &import;
    import.setActive(false);

    // Escape closes the import or stops a proof, else goes home as the title bar's Back does.
    auto& back = cameraObject.addComponent<BackKey>();
    // The action for when neither layer below is open.
    back.target = &editor;
    back.method = "home";
    // Each layer pairs a panel with the call that closes it. Both go through the editor's own
    // methods, the same ones the Cancel buttons name, so the key and the buttons end an import or
    // a proof in the same way.
    back.layers.push_back({&import, [&editor] { editor.closeImport(); }});
    back.layers.push_back({&progress, [&editor] { editor.cancelProof(); }});
}

}  // namespace topple
